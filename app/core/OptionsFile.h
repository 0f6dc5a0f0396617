// The options file "Conf/Sistema.ini": the switches of the system rules and the DNS server of the
// options window, "Name=Value" lines in section "Sistema". A save rewrites only those values and
// keeps every other line of the file as it was.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace OptionsFile {

// The options file is a few hundred bytes; anything far larger is not ours to parse whole.
inline constexpr qint64 kMaxOptionsFileBytes = 256 * 1024;

// The stored values, in the order they are written.
enum StoredKey {
    KeyAssuntoBranco,
    KeyDomiDifereEmail,
    KeyEmiEDestiBranco,
    KeyEmiEmBranco,
    KeyEmiIgualDesti,
    KeyEmiRespParaDifere,
    KeyTama,
    KeyEip,
    KeySpammer,
    KeyCount
};

// The file's lines without their line ends; empty when it is missing, unreadable or too large.
QList<QByteArray> ReadOptionLines(const QString& path);
// The same on the file's bytes.
QList<QByteArray> SplitOptionLines(const QByteArray& bytes);

// The values of our keys in section "Sistema"; as in every INI file, section and key names
// ignore case, the first of repeated keys counts and quotes around a value are dropped.
std::array<std::optional<QByteArray>, KeyCount> ReadStoredValues(const QList<QByteArray>& lines);

// "true", "1", "yes" and "false", "0", "no" in any letter case; nothing for other values.
std::optional<bool> ParseBool(const QByteArray& value);

// The file with our section's values replaced in place, missing ones added at the end of the
// section (or a new section at the end of the file); every other line is kept as it was.
QByteArray WithStoredValues(const QList<QByteArray>& lines,
                            const std::array<QByteArray, KeyCount>& values);

// "True" or "False", as the file writes a switch.
QByteArray BoolText(bool value);

} // namespace OptionsFile
