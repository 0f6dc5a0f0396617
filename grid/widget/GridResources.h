// The grid's own cursors and bitmaps, built into the program: the panning cursors 8000 to 8008,
// the header selection cursors 8010 to 8012 and the panning origin marks "INTLI1" to "INTLI3".
#pragma once

#include <QCursor>
#include <QImage>
#include <QString>

namespace GridResources {

// Panning cursors by direction.
inline constexpr int PanNone = 8000;
inline constexpr int PanDown = 8001;
inline constexpr int PanLeft = 8002;
inline constexpr int PanRight = 8003;
inline constexpr int PanUp = 8004;
inline constexpr int PanUpRight = 8005;
inline constexpr int PanUpLeft = 8006;
inline constexpr int PanDownRight = 8007;
inline constexpr int PanDownLeft = 8008;
// Header hover cursors: over a row header, a column header, the top-left corner.
inline constexpr int SelectRow = 8010;
inline constexpr int SelectColumn = 8011;
inline constexpr int SelectAll = 8012;

// The cursor of that number; the arrow cursor for an unknown number.
QCursor Cursor(int id);
// The picture of a cursor (null for an unknown number), for tests and drawing.
QImage CursorImage(int id);
// A named bitmap ("INTLI1" ...); null when there is none of that name.
QImage Bitmap(const QString& name);
// The panning cursor for a direction, each of dx and dy -1, 0 or 1 (y grows downwards).
int PanCursorId(int dx, int dy);

} // namespace GridResources
