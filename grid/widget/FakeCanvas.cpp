/*
 * A canvas that draws nothing and is used where drawing has to be checked without a screen. It
 * measures text with fixed arithmetic on the font size, so widths and heights are predictable.
 * Each drawing call becomes a TCanvasOp stamped with the font, brush and pen current at the call,
 * and it is stored only while recording_ is set. texts() and drawnText() then read back the text
 * calls in the order they were made.
 */
#include "FakeCanvas.h"

namespace {

// A pixel size is converted to points at 3/4, so 16 px gives 12; a font with neither size counts
// as 10 points.
int pointSizeOf(const QFont& font) {
    if (font.pointSize() > 0)
        return font.pointSize();
    if (font.pixelSize() > 0)
        return font.pixelSize() * 3 / 4;
    return 10;
}

} // namespace

TFakeCanvas::TFakeCanvas() {
    TCanvasFont initial;
    initial.font = QFont(QStringLiteral("Fake"));
    initial.font.setPointSize(10);
    setFont(initial);
}

int TFakeCanvas::charWidth(const QFont& font) {
    // Each character is 60% of the point size, at least 1, plus 1 when bold: 10 points gives 6, or
    // 7 when bold.
    const int w = pointSizeOf(font) * 6 / 10;
    return (w < 1 ? 1 : w) + (font.bold() ? 1 : 0);
}

int TFakeCanvas::lineHeight(const QFont& font) {
    // 10 points gives a line of 16.
    return pointSizeOf(font) * 3 / 2 + 1;
}

int TFakeCanvas::textWidth(const QString& text) {
    // Every UTF-16 unit has the same width, so "abc" at 10 points is 18.
    return int(text.size()) * charWidth(font().font);
}

int TFakeCanvas::textHeight(const QString&) {
    // The text is ignored: every string is one line high.
    return lineHeight(font().font);
}

void TFakeCanvas::record(TCanvasOp op) {
    if (!recording_)
        return;
    op.font = font();
    op.brush = brushColor();
    op.pen = penColor();
    ops_.push_back(std::move(op));
}

void TFakeCanvas::textOut(int x, int y, const QString& text) {
    TCanvasOp op;
    op.kind = TCanvasOp::Text;
    op.rect = {x, y, x + textWidth(text), y + textHeight(text)};
    op.text = text;
    record(std::move(op));
}

void TFakeCanvas::fillRect(const TRect& rect) {
    // A clNone brush fills nothing and so records nothing.
    if (brushColor() == clNone)
        return;
    TCanvasOp op;
    op.kind = TCanvasOp::Fill;
    op.rect = rect;
    record(std::move(op));
}

void TFakeCanvas::line(int x1, int y1, int x2, int y2) {
    TCanvasOp op;
    op.kind = TCanvasOp::Line;
    // The rect fields hold the two end points, not a rectangle.
    op.rect = {x1, y1, x2, y2};
    record(std::move(op));
}

void TFakeCanvas::polygon(const QPolygon& points) {
    TCanvasOp op;
    op.kind = TCanvasOp::Polygon;
    // Only the polygon's bounding rectangle is kept.
    op.rect = TRect::fromQRect(points.boundingRect());
    record(std::move(op));
}

void TFakeCanvas::drawImage(int x, int y, const QImage& image) {
    TCanvasOp op;
    op.kind = TCanvasOp::Image;
    op.rect = {x, y, x + image.width(), y + image.height()};
    record(std::move(op));
}

void TFakeCanvas::stretchImage(const TRect& target, const QImage&) {
    TCanvasOp op;
    op.kind = TCanvasOp::StretchImage;
    op.rect = target;
    record(std::move(op));
}

void TFakeCanvas::tileImage(const TRect& rect, const QImage&) {
    TCanvasOp op;
    op.kind = TCanvasOp::TileImage;
    op.rect = rect;
    record(std::move(op));
}

std::vector<TCanvasOp> TFakeCanvas::texts() const {
    std::vector<TCanvasOp> result;
    for (const TCanvasOp& op : ops_)
        if (op.kind == TCanvasOp::Text)
            result.push_back(op);
    return result;
}

QString TFakeCanvas::drawnText() const {
    // The texts are joined in call order with no separator.
    QString result;
    for (const TCanvasOp& op : ops_)
        if (op.kind == TCanvasOp::Text)
            result += op.text;
    return result;
}
