// Pictures that cell markup may name. Markup comes from data anyone may have written, so a
// "file://" picture is read only from a regular local file of bounded size and dimensions, and
// what was read is kept in a small cache so that repainting does not read the disk again.
#pragma once

#include <QImage>
#include <QString>

namespace HtmlPictures {

inline constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;
inline constexpr int MaxSide = 4096;

// A picture file; a null image when the path is not a regular file, is too large or does
// not decode.
QImage LoadLocalPicture(const QString& path);
// A picture built into the program under ":/grid/"; null when there is none of that name.
QImage LoadResourcePicture(const QString& name);
// The desktop's icon for a file name or extension (16 or 32 pixels); null when the desktop
// has none to give.
QImage SystemIcon(const QString& name, bool large);
void ClearCache();

} // namespace HtmlPictures
