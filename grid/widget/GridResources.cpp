#include "GridResources.h"

#include <QPixmap>
#include <algorithm>

// The resource file is compiled into a static library: it must be registered by hand.
static void InitGridResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(GridResources);
        return true;
    }();
    (void)done;
}

namespace GridResources {

QImage CursorImage(int id) {
    InitGridResources();
    return QImage(QStringLiteral(":/grid/cursor%1.png").arg(id));
}

QCursor Cursor(int id) {
    const QImage image = CursorImage(id);
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    // Panning cursors point from their centre; selection cursors from their arrow's tip.
    QPoint hotSpot(16, 16);
    if (id == SelectRow)
        hotSpot = QPoint(24, 16);
    else if (id == SelectColumn)
        hotSpot = QPoint(16, 24);
    else if (id == SelectAll)
        hotSpot = QPoint(22, 22);
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

QImage Bitmap(const QString& name) {
    InitGridResources();
    for (QChar c : name)
        if (!c.isLetterOrNumber())
            return QImage();
    return QImage(QStringLiteral(":/grid/%1.png").arg(name));
}

int PanCursorId(int dx, int dy) {
    static const int ids[3][3] = {
        {PanUpLeft, PanUp, PanUpRight},
        {PanLeft, PanNone, PanRight},
        {PanDownLeft, PanDown, PanDownRight},
    };
    return ids[std::clamp(dy, -1, 1) + 1][std::clamp(dx, -1, 1) + 1];
}

} // namespace GridResources
