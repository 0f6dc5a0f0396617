// Draws Qor's icon: a letter on a blue tile, with a red stop mark over its lower right corner
// (unwanted mail kept out). Writes one PNG per size into a folder:
//   qor-icon FOLDER [SIZE...]   (16 22 24 32 48 64 128 256 when no size is given)
// The files are named "<size>.png". Run by hand after changing the drawing (target
// qor-update-icons); the results are committed under desktop/icons.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    // The tile.
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(0x2f, 0x7d, 0xd1));
    tile.setColorAt(1, QColor(0x1a, 0x4f, 0x96));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // The envelope.
    const QRectF letter(40, 64, 176, 124);
    p.setBrush(QColor(0xfb, 0xfb, 0xf8));
    p.drawRoundedRect(letter, 12, 12);
    QPainterPath flap;
    flap.moveTo(letter.left() + 8, letter.top() + 8);
    flap.lineTo(letter.center().x(), letter.top() + 74);
    flap.lineTo(letter.right() - 8, letter.top() + 8);
    QPen fold(QColor(0x1a, 0x4f, 0x96), size < 32 ? 16 : 11);
    fold.setJoinStyle(Qt::RoundJoin);
    fold.setCapStyle(Qt::RoundCap);
    p.setPen(fold);
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);

    // The stop mark: a red disc with a white bar, ringed by the tile's blue.
    const QPointF centre(184, 184);
    p.setPen(QPen(QColor(0x1a, 0x4f, 0x96), 12));
    p.setBrush(QColor(0xd9, 0x30, 0x25));
    p.drawEllipse(centre, 52, 52);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(centre.x() - 32, centre.y() - 10, 64, 20), 6, 6);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: qor-icon FOLDER [SIZE...]\n");
        return 2;
    }
    QList<int> sizes;
    for (const QString& text : args.mid(1))
        sizes << text.toInt();
    if (sizes.isEmpty())
        sizes = {16, 22, 24, 32, 48, 64, 128, 256};
    QDir().mkpath(args.first());
    for (int size : sizes) {
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "qor-icon: no icon of size %d\n", size);
            return 2;
        }
        const QString file = QDir(args.first()).filePath(QString::number(size) + ".png");
        if (!DrawIcon(size).save(file)) {
            std::fprintf(stderr, "qor-icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
