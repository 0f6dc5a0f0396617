// Texts shaped once and kept: a grid repaints the same cells again and again (a scroll, a
// blink, a selection), and shaping a text is most of what drawing it costs. Measuring a cell's
// text and drawing it then share one shaping, and a repaint of an unchanged cell shapes
// nothing. Bounded: the whole cache is dropped once it holds kMaxTexts texts.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

class QPaintDevice;

class ShapedTextCache {
public:
    struct Shaped {
        int width = 0;         // as QFontMetrics::horizontalAdvance gives it
        QList<QGlyphRun> runs; // positioned from the line's top left, baseline at the ascent
        // Everything drawing the runs may touch, from the line's top left: the glyphs' own
        // bounds and the line's box, with a margin for smoothed edges.
        QRectF reach;
    };

    // The text in the font on the device, shaped now or earlier; nullptr for a text left to
    // QPainter::drawText: one with control characters (tabs) or right-to-left scripts, which
    // drawText lays out its own way.
    const Shaped* shaped(const QFont& font, QPaintDevice* device, const QString& text);
    // The same with the device's dots per inch given (0 without a device): a painter's device
    // does not change while it paints, so its canvas asks for them once.
    const Shaped* shaped(const QFont& font, QPaintDevice* device, int dpiX, int dpiY,
                         const QString& text);

private:
    static Shaped shape(const QFont& font, QPaintDevice* device, const QString& text);

    static constexpr qsizetype kMaxTexts = 20000;

    QFont m_font; // the texts below are shaped in this font, at these dots per inch
    int m_dpiX = 0, m_dpiY = 0;
    QHash<QString, Shaped> m_texts;
    // The text asked for last and its shape: a cell's text is measured, then drawn. Dropped
    // whenever m_texts changes, which may move its entries.
    QString m_lastText;
    const Shaped* m_last = nullptr;
};
