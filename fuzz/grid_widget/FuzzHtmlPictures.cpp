// The pictures cell markup may name, from markup and picture bytes that anyone may have written.
// The input is: one byte of drawing mode, one byte giving the length of a picture reference (as
// UTF-8, e.g. "idx:3", "res://x.png", "lsys:a.pdf", "file://..."), the reference, and the
// bytes of a picture file that the markup names as "file://" picture and as background. Loaded
// pictures stay within their bounds, and drawing them keeps the engine's results sane.
#include "FakeCanvas.h"
#include "FuzzCheck.h"
#include "HtmlPictures.h"
#include "ImageList.h"
#include "MiniHtml.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Fuzz::Check;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 512 * 1024)
        return 0;
    static QTemporaryDir dir;
    static const QString picturePath = dir.filePath(QStringLiteral("picture"));
    static ImageList images = [] {
        ImageList list(16, 16);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::green);
        list.add(image);
        list.add(image);
        return list;
    }();
    const uint8_t mode = data[0];
    const size_t referenceLength = std::min<size_t>(data[1], size - 2);
    const QString reference = QString::fromUtf8(
        QByteArrayView(reinterpret_cast<const char*>(data + 2), qsizetype(referenceLength)));
    Fuzz::WriteFile(picturePath,
                    QByteArrayView(reinterpret_cast<const char*>(data + 2 + referenceLength),
                                   qint64(size - 2 - referenceLength)));
    // The same name with new bytes: the cache would give the old picture.
    HtmlPictures::ClearCache();
    const QImage picture = HtmlPictures::LoadLocalPicture(picturePath);
    Check(picture.isNull() ||
          (picture.width() <= HtmlPictures::MaxSide && picture.height() <= HtmlPictures::MaxSide));

    const QString text = QStringLiteral("<BODY background=\"file://%1\">a <IMG src=\"file://%1\" "
                                        "align=\"top\"> b <A href=\"x\"><IMG src=\"%2\" "
                                        "align=\"middle\"></A> c")
                             .arg(picturePath, reference);
    HtmlDrawParams params;
    params.rect = {0, 0, 40 + (mode & 0x0f) * 40, 400};
    params.images = (mode & 0x10) ? &images : nullptr;
    params.checkAnchor = mode & 0x20;
    params.measureOnly = mode & 0x40;
    params.print = mode & 0x80;
    params.resolutionFactor = params.print ? 2.5 : 0;
    params.point = QPoint(20, 10);
    FakeCanvas canvas;
    canvas.setRecording(false);
    HtmlDrawResult result;
    DrawHTMLText(canvas, text, params, result);
    Check(result.ySize > 0 && result.xSize >= 0);
    // No picture is wider than its bound, even scaled for printing.
    const int widest = 3 * int(HtmlPictures::MaxSide * 2.5 + 1) + 1000;
    Check(result.xSize <= widest);
    return 0;
}
