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
    };

    // The text in the font on the device, shaped now or earlier; nullptr for a text left to
    // QPainter::drawText: one with control characters (tabs) or right-to-left scripts, which
    // drawText lays out its own way.
    const Shaped* shaped(const QFont& font, QPaintDevice* device, const QString& text);

private:
    static constexpr qsizetype kMaxTexts = 20000;

    QFont m_font; // the texts below are shaped in this font, at these dots per inch
    int m_dpiX = 0, m_dpiY = 0;
    QHash<QString, Shaped> m_texts;
};
