/*
 * Shapes a text once for each font and device resolution, then returns the stored result. Texts
 * outside the plain range give nullptr. A change of font or DPI, or a full cache, empties the
 * whole cache before the lookup. Returned pointers point into the hash, so a later call may leave
 * them no longer valid.
 */
#include "ShapedTextCache.h"

#include <QPaintDevice>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

// Left-to-right scripts up to Armenian, without control characters; right-to-left scripts
// begin with Hebrew at U+0590.
bool IsPlainText(const QString& text) {
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    return std::all_of(units, units + text.size(),
                       [](char16_t u) { return u >= 0x20 && u != 0x7F && u < 0x590; });
}

} // namespace

const ShapedTextCache::Shaped* ShapedTextCache::shaped(const QFont& font, QPaintDevice* device,
                                                       const QString& text) {
    if (!IsPlainText(text))
        return nullptr;
    // A null device gives 0 for both DPI values, and that pair is kept as its own cache state.
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    if (dpiX != m_dpiX || dpiY != m_dpiY || font != m_font || m_texts.size() >= kMaxTexts) {
        m_texts.clear();
        m_font = font;
        m_dpiX = dpiX;
        m_dpiY = dpiY;
    }
    auto it = m_texts.find(text);
    if (it != m_texts.end())
        return &*it;
    Shaped shaped;
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Giving the line every column keeps the whole text on this one line.
    if (line.isValid())
        line.setNumColumns(int(text.size()));
    layout.endLayout();
    if (line.isValid()) {
        // The advance is rounded to whole pixels.
        shaped.width = qRound(line.horizontalAdvance());
        shaped.runs = layout.glyphRuns();
    }
    return &*m_texts.insert(text, std::move(shaped));
}
