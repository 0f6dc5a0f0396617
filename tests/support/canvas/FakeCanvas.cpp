/*
 * Implements the canvas with arithmetic metrics instead of real fonts, and turns each drawing call
 * into a CanvasOp that record stamps with the current font, brush and pen. Tests read the ops back
 * whole, as the text ops only, or as one joined string.
 */
#include "FakeCanvas.h"

namespace {

// Pixel sizes become points at three quarters: 12 pixels give 9 points; a font with neither size
// counts as 10 points.
int PointSizeOf(const QFont& font) {
    if (font.pointSize() > 0)
        return font.pointSize();
    if (font.pixelSize() > 0)
        return font.pixelSize() * 3 / 4;
    return 10;
}

} // namespace

FakeCanvas::FakeCanvas() {
    CanvasFont initial;
    initial.font = QFont(QStringLiteral("Fake"));
    initial.font.setPointSize(10);
    setFont(initial);
}

int FakeCanvas::charWidth(const QFont& font) {
    // Integer division can give 0 (1 point gives 0), so the width is held at 1 at least.
    const int w = PointSizeOf(font) * 6 / 10;
    return (w < 1 ? 1 : w) + (font.bold() ? 1 : 0);
}

int FakeCanvas::lineHeight(const QFont& font) {
    return PointSizeOf(font) * 3 / 2 + 1;
}

int FakeCanvas::textWidth(const QString& text) {
    // Every character has the same width: "abc" in a 10-point font is 3 × 6 = 18 pixels.
    return int(text.size()) * charWidth(font().font);
}

int FakeCanvas::textHeight(const QString&) {
    return lineHeight(font().font);
}

void FakeCanvas::record(CanvasOp op) {
    if (!m_recording)
        return;
    // Font and colours are taken at the time of the call, so later changes leave earlier ops as
    // they were.
    op.font = font();
    op.brush = brushColor();
    op.pen = penColor();
    m_ops.push_back(std::move(op));
}

void FakeCanvas::textOut(int x, int y, const QString& text) {
    CanvasOp op;
    op.kind = CanvasOp::Text;
    op.rect = {x, y, x + textWidth(text), y + textHeight(text)};
    op.text = text;
    record(std::move(op));
}

void FakeCanvas::fillRect(const TRect& rect) {
    // With no brush a fill draws nothing and leaves no op.
    if (brushColor() == clNone)
        return;
    CanvasOp op;
    op.kind = CanvasOp::Fill;
    op.rect = rect;
    record(std::move(op));
}

void FakeCanvas::line(int x1, int y1, int x2, int y2) {
    CanvasOp op;
    op.kind = CanvasOp::Line;
    op.rect = {x1, y1, x2, y2};
    record(std::move(op));
}

void FakeCanvas::polygon(const QPolygon& points) {
    CanvasOp op;
    op.kind = CanvasOp::Polygon;
    // Only the bounding box of the points is kept.
    op.rect = TRect::fromQRect(points.boundingRect());
    record(std::move(op));
}

void FakeCanvas::drawImage(int x, int y, const QImage& image) {
    CanvasOp op;
    op.kind = CanvasOp::Image;
    op.rect = {x, y, x + image.width(), y + image.height()};
    record(std::move(op));
}

void FakeCanvas::stretchImage(const TRect& target, const QImage&) {
    CanvasOp op;
    op.kind = CanvasOp::StretchImage;
    op.rect = target;
    record(std::move(op));
}

void FakeCanvas::tileImage(const TRect& rect, const QImage&) {
    CanvasOp op;
    op.kind = CanvasOp::TileImage;
    op.rect = rect;
    record(std::move(op));
}

std::vector<CanvasOp> FakeCanvas::texts() const {
    std::vector<CanvasOp> result;
    for (const CanvasOp& op : m_ops)
        if (op.kind == CanvasOp::Text)
            result.push_back(op);
    return result;
}

QString FakeCanvas::drawnText() const {
    QString result;
    for (const CanvasOp& op : m_ops)
        if (op.kind == CanvasOp::Text)
            result += op.text;
    return result;
}
