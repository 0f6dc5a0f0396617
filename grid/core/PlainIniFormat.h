// An INI settings format that keeps every value as the text it is. Qt's own INI format turns
// "@Variant(...)" values into objects through QDataStream, where a damaged or hostile file can
// ask for gigabytes; files that only ever hold numbers and words are read with this one instead.
#pragma once

#include <QSettings>

namespace PlainIniFormat {

// The format, registered with QSettings on first use. It reads "[section]" lines and
// "key=value" lines (";" and "#" start comments) and writes the same; a file larger than
// MaxFileBytes is not read (QSettings::FormatError).
QSettings::Format Format();

inline constexpr qint64 MaxFileBytes = 4 << 20;

} // namespace PlainIniFormat
