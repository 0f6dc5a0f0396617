// Scrambling of stored account passwords, and the escaping that lets a scrambled password travel
// through the account file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

// The key every caller passes when scrambling account passwords.
inline constexpr std::uint16_t kPasswordKey = 28406;

// Byte-wise scrambling: each output byte is the input byte xor the key's high byte, and the key
// advances with the scrambled byte. Output has the input's length and may hold any byte value.
QByteArray Encrypt(QByteArrayView clear, std::uint16_t key);
QByteArray Decrypt(QByteArrayView scrambled, std::uint16_t key);

// The same on text: characters are the Windows-1252 bytes of the data files, so a scrambled
// text holds one character per byte and round-trips through them unchanged.
QString Encrypt(QStringView clear, std::uint16_t key);
QString Decrypt(QStringView scrambled, std::uint16_t key);

// A scrambled password can hold the two bytes that the account file cannot carry, CR and
// backspace. Such a value is stored as hexadecimal, and the hidden flag cell beside it ("T"/"F")
// gets the marker "H" appended; every other value is stored as it is. Both forms are read, so
// files that escaped more (every control byte) still load. A flag that ends with the marker
// already is escaped the same way, so that it reads back as it was.
struct StoredPasswordCells {
    QString password; // the scrambled-password cell as written to the file
    QString flag;     // the flag cell as written to the file
};

inline constexpr QChar kHexPasswordMarker = u'H';

StoredPasswordCells EncodeStoredPassword(const QString& scrambled, const QString& flag);

struct LoadedPasswordCells {
    QString scrambled; // the scrambled password, byte for byte as Encrypt produced it
    QString flag;      // the flag without the marker
};

LoadedPasswordCells DecodeStoredPassword(const QString& passwordCell, const QString& flagCell);
