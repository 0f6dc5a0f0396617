// The canvas of printing, in tenths of a millimetre (the unit of PrintSettings). Fonts are
// sized in that unit, so it measures without a device and the pass that counts the pages
// agrees with the pass that prints them; it draws only when it has a painter (whose one scale
// transform maps the unit onto the printer's resolution).
#pragma once

#include "Canvas.h"
#include "ExtGridOptions.h"

#include <QFont>
#include <QFontMetrics>
#include <optional>

class QPainter;

// A screen pixel on paper: the screen's 96 dots an inch in tenths of a millimetre.
inline constexpr double kScreenDpi = 96.0;
inline constexpr double kUnitsPerScreenPixel = 254.0 / kScreenDpi;

// A font whose size is its character height in print units, from a size in points, times scale.
QFont PrintFont(const QFont& base, double scale);

Qt::PenStyle QtPenStyle(TPenStyle style);

class PrintCanvas : public TCanvas {
public:
    // painter: nullptr to measure only.
    explicit PrintCanvas(QPainter* painter);

    int textWidth(const QString& text) override { return m_metrics->horizontalAdvance(text); }
    int textHeight(const QString&) override { return m_metrics->height(); }
    void textOut(int x, int y, const QString& text) override;
    void fillRect(const TRect& rect) override;
    void line(int x1, int y1, int x2, int y2) override;
    void polygon(const QPolygon& points) override;
    // An image at its screen size on paper.
    void drawImage(int x, int y, const QImage& image) override;
    void stretchImage(const TRect& target, const QImage& image) override;
    void tileImage(const TRect& rect, const QImage& image) override { stretchImage(rect, image); }
    void setPenStyle(Qt::PenStyle style) { m_style = style; }
    QPainter* painter() const { return m_painter; }

protected:
    void fontChanged() override { m_metrics.emplace(font().font); }

private:
    QPainter* m_painter;
    std::optional<QFontMetrics> m_metrics;
    Qt::PenStyle m_style = Qt::SolidLine;
};
