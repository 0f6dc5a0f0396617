// A canvas with fixed metrics that records what is drawn on it, for tests and fuzzing.
// A character is (point size * 6 / 10) pixels wide, one more when bold; every text is
// (point size * 3 / 2 + 1) pixels high: a 10-point font gives 6 by 16.
#pragma once

#include "Canvas.h"

#include <vector>

struct CanvasOp {
    enum Kind { Text, Fill, Line, Polygon, Image, StretchImage, TileImage };
    Kind kind = Text;
    TRect rect; // text: its box; line: (x1, y1, x2, y2)
    QString text;
    CanvasFont font;
    TColor brush = clNone;
    TColor pen = clBlack;
};

class FakeCanvas : public TCanvas {
public:
    FakeCanvas();

    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;
    void textOut(int x, int y, const QString& text) override;
    void fillRect(const TRect& rect) override;
    void line(int x1, int y1, int x2, int y2) override;
    void polygon(const QPolygon& points) override;
    void drawImage(int x, int y, const QImage& image) override;
    void stretchImage(const TRect& target, const QImage& image) override;
    void tileImage(const TRect& rect, const QImage& image) override;

    static int charWidth(const QFont& font);
    static int lineHeight(const QFont& font);

    const std::vector<CanvasOp>& ops() const { return m_ops; }
    std::vector<CanvasOp> texts() const;
    // Every drawn text joined, in drawing order.
    QString drawnText() const;
    void clear() { m_ops.clear(); }
    // Recording can be switched off where only the metrics matter (fuzzing, benchmarks).
    void setRecording(bool on) { m_recording = on; }

private:
    void record(CanvasOp op);

    std::vector<CanvasOp> m_ops;
    bool m_recording = true;
};
