// The mini-HTML engine on any cell text, in every mode, drawing into the fake canvas.
// The first byte chooses the mode and the second the width; the rest is the text, as UTF-8.
#include "FakeCanvas.h"
#include "ImageList.h"
#include "MiniHtml.h"

#include <QGuiApplication>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so one application object exists for the whole fuzzing run before any input is
    // drawn.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 128 * 1024)
        return 0;
    static ImageList images = [] {
        ImageList list(16, 16);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        list.add(image);
        return list;
    }();
    const uint8_t mode = data[0];
    // The width runs from -20 to 1000 in steps of 4: byte 0 gives -20, byte 255 gives 1000.
    const int width = data[1] * 4 - 20;
    const QString text = QString::fromUtf8(
        QByteArrayView(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2)));

    HtmlDrawParams params;
    // Bit 0x20 makes the rectangle 65535 high instead of 60.
    params.rect = {3, 2, 3 + width, (mode & 0x20) ? 65535 : 60};
    params.images = (mode & 0x40) ? &images : nullptr;
    params.checkAnchor = mode & 0x01;
    params.measureOnly = mode & 0x02;
    params.selected = mode & 0x04;
    params.blink = mode & 0x08;
    params.literal = mode & 0x10;
    params.print = mode & 0x80;
    // A resolution factor is set only when printing.
    params.resolutionFactor = params.print ? 2.5 : 0;
    params.point = QPoint(width / 2, 10);

    FakeCanvas canvas;
    canvas.setRecording(false);
    const CanvasFont entryFont = canvas.font();
    HtmlDrawResult result;
    const bool hit = DrawHTMLText(canvas, text, params, result);
    // An anchor hit is allowed only when anchors are checked and the text is really drawn, not
    // just measured.
    if (hit && (!params.checkAnchor || params.measureOnly))
        abort();
    if (result.ySize <= 0 || result.xSize < 0)
        abort();
    // Drawing must leave the canvas font as it found it and the brush white.
    if (!(canvas.font().font == entryFont.font) || canvas.brushColor() != clWhite)
        abort();
    (void)StripHTMLTags(text);
    return 0;
}
