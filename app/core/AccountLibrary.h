// The account library: a separate shared library of the maker, outside the program, that hands
// over the mail accounts it knows. The program only calls it, once at start.
//
// When a file "libQorCtas.so" lies in AppDir, it is loaded and its one entry is called:
//
//     extern "C" const char* PegaContasDll(const char* argument);
//
// with the argument "meu". It returns a NUL-terminated UTF-8 text of lines (ended by LF or
// CR LF), each a three-digit code, one separator character and a value, or a null pointer for
// none. The text belongs to the library and must stay valid until the library is unloaded; the
// program copies it at once. A missing file, a file that does not load or lacks the entry gives
// no library at all, which is not the same as a library that reports no account.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

inline constexpr char kAccountLibraryFileName[] = "libQorCtas.so";
inline constexpr char kAccountLibraryEntry[] = "PegaContasDll";
inline constexpr char kAccountLibraryArgument[] = "meu";

// The most text taken from the library; anything beyond is ignored.
inline constexpr qsizetype kAccountLibraryMaxBytes = qsizetype(4) << 20;

// `PegaContasDll`: the lines the library in appDir returns for "meu" (empty lines dropped), or
// nothing when there is no usable library there. error, when given, gets the reason a library
// file that exists could not be used.
std::optional<QStringList> PegaContasDll(const QString& appDir, QString* error = nullptr);
