/*
 * Keeps one shaping per text for a single font and resolution. shaped() drops the whole hash when
 * the font or dots per inch change or when it is full, answers a repeat of the last shared string
 * from m_last without hashing, and otherwise shapes a new text once through shape(). shape() lays
 * the text out on one unwrapped QTextLine and keeps its glyph runs, its rounded advance and the
 * rectangle its glyphs can paint.
 */
#include "ShapedTextCache.h"

#include <QPaintDevice>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

// Left-to-right scripts up to Armenian, without control characters; right-to-left scripts
// begin with Hebrew at U+0590.
bool IsPlainText(const QString& text) {
    // utf16() gives the string's own UTF-16 units, and a surrogate half (U+D800 and up) fails the
    // test, so any character outside the basic plane also sends the text to drawText.
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    return std::all_of(units, units + text.size(),
                       [](char16_t u) { return u >= 0x20 && u != 0x7F && u < 0x590; });
}

} // namespace

const ShapedTextCache::Shaped* ShapedTextCache::shaped(const QFont& font, QPaintDevice* device,
                                                       const QString& text) {
    // Without a device both resolutions are 0, and the cache compares against those zeros like any
    // other values.
    return shaped(font, device, device ? device->logicalDpiX() : 0,
                  device ? device->logicalDpiY() : 0, text);
}

const ShapedTextCache::Shaped* ShapedTextCache::shaped(const QFont& font, QPaintDevice* device,
                                                       int dpiX, int dpiY, const QString& text) {
    // A full cache is cleared rather than trimmed, so it never holds more than kMaxTexts entries;
    // m_last goes with it because it points into m_texts.
    if (dpiX != m_dpiX || dpiY != m_dpiY || font != m_font || m_texts.size() >= kMaxTexts) {
        m_texts.clear();
        m_last = nullptr;
        m_font = font;
        m_dpiX = dpiX;
        m_dpiY = dpiY;
    }
    // The same string as last time (shared, not merely equal) costs no hashing.
    if (m_last && text.constData() == m_lastText.constData() && text.size() == m_lastText.size())
        return m_last;
    auto it = m_texts.find(text);
    if (it == m_texts.end()) {
        if (!IsPlainText(text))
            return nullptr;
        // Refused texts are not stored, so each call with one repeats the scan and returns nullptr
        // again.
        it = m_texts.insert(text, shape(font, device, text));
    }
    m_lastText = text;
    m_last = &*it;
    return m_last;
}

ShapedTextCache::Shaped ShapedTextCache::shape(const QFont& font, QPaintDevice* device,
                                               const QString& text) {
    Shaped shaped;
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setNumColumns(int(text.size()));
    layout.endLayout();
    if (line.isValid()) {
        shaped.width = qRound(line.horizontalAdvance());
        shaped.runs = layout.glyphRuns();
        // The reach starts as the line's box and grows by each run's rectangle and by each glyph's
        // outline bounds at its position, because accents or slanted glyphs can reach past the
        // advance and the line height.
        QRectF reach(0, 0, line.horizontalAdvance(), line.height());
        for (const QGlyphRun& run : shaped.runs) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            reach |= run.boundingRect();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
                reach |= font.boundingRect(glyphs[i]).translated(positions[i]);
        }
        constexpr qreal kSmoothing = 2; // antialiased pixels around a glyph's outline
        shaped.reach = reach.adjusted(-kSmoothing, -kSmoothing, kSmoothing, kSmoothing);
    }
    return shaped;
}
