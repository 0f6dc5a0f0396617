/*
 * Lays out and draws cell markup, a small HTML-like tag set, line by line. Layout::run walks the
 * text. For each line, a measuring pass finds where the line ends, how wide and tall it is, and
 * its subscript, superscript and image offsets. Then, unless the call only measures, a second pass
 * over the same characters draws them at the aligned position, or only tests the hit point when
 * checkAnchor is set. Each pass keeps its own PassState, so tag effects carry from line to line
 * alike in both, while LineMetrics carries a measured line into its second pass. The size, the
 * text and the link under the point go to HtmlDrawResult.
 */
#include "MiniHtml.h"

#include "HtmlPictures.h"
#include "ImageList.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace {

// Indent, in pixels, added for each list level.
constexpr int kListStep = 12;

bool StartsWithCi(QStringView s, QStringView prefix) {
    return s.startsWith(prefix, Qt::CaseInsensitive);
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Reads an integer the way the old run-time library did: blanks, a sign, then decimal digits
// or hexadecimal after "$" or "0x"; the digits before the first other character count.
// Saturates instead of overflowing.
long long ParseLeadingInt(QStringView s, bool* whole = nullptr) {
    // Examples: "12px" gives 12 with whole false, "$1F" gives 31, and "-" gives 0.
    qsizetype i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    long long value = 0;
    qsizetype digits = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            break;
        ++digits;
        // Digits past INT_MAX are still counted but no longer added, so the value stays far inside
        // long long before the final cap.
        if (value < INT_MAX)
            value = value * base + d;
    }
    // whole needs at least one digit and nothing after the digits: "0x" alone gives 0 with whole
    // false.
    if (whole)
        *whole = digits > 0 && i == s.size();
    value = std::min<long long>(value, INT_MAX);
    return negative ? -value : value;
}

// The value of name="value" in the tag text after its first `skip` characters; empty when the
// attribute is missing or its value is not in double quotes.
QString Attribute(QStringView tag, qsizetype skip, QStringView name) {
    // Example: in <FONT color="#FF0000">, skip 4 and name " color" give #FF0000.
    if (skip >= tag.size())
        return QString();
    const QStringView body = tag.mid(skip);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = body.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        qsizetype i = at + name.size();
        while (i < body.size() && IsBlank(body[i]))
            ++i;
        // A match not followed by "=" is passed over and the search goes on one character later; a
        // match followed by "=" but no opening quote ends the search empty.
        if (i < body.size() && body[i] == u'=') {
            ++i;
            while (i < body.size() && IsBlank(body[i]))
                ++i;
            if (i < body.size() && body[i] == u'"') {
                const qsizetype close = body.indexOf(u'"', i + 1);
                return close < 0 ? QString() : body.mid(i + 1, close - i - 1).toString();
            }
            return QString();
        }
        from = at + 1;
    }
}

// A value holding "cl" is looked up lower-cased (an unknown name gives black), and a "#" with six
// hex digits after it then wins. "clRed" gives red, "#00FF00" gives green, and "red" gives no
// colour.
std::optional<TColor> ParseTagColor(const QString& value) {
    std::optional<TColor> color;
    if (value.contains(QStringLiteral("cl"), Qt::CaseInsensitive))
        color = HTMLColorByName(value.toLower());
    if (value.contains(u'#')) {
        if (auto hex = HTMLHexColor(value.mid(value.indexOf(u'#'))))
            color = hex;
    }
    return color;
}

// State that runs from line to line; the measuring and the drawing passes each keep one.
struct PassState {
    // The font in force, which each tag changes and applyFont hands to the canvas.
    CanvasFont font;
    // Fonts saved by each open <R> tag, restored in turn by </R>.
    std::vector<CanvasFont> rotations;
    int linkCount = 0;
    int listLevel = 0;
    // True between <A> and </A>: pieces and images are then tested against the hit point.
    bool anchor = false;
    QString anchorTarget;
    // Set by <SHAD>: text gets a grey copy offset by one pixel.
    bool shadow = false;
};

// One line, shared by its two passes.
struct LineMetrics {
    int width = 0;
    int height = 0;
    // Height of "gh" in the font at the line's start: the least height of the line and the band
    // used for hits.
    int ghHeight = 0;
    // Subscript and superscript shifts: a quarter of the tallest such piece, added to the line's
    // height.
    int subOffset = 0;
    int supOffset = 0;
    // How far the text is raised from the line's bottom to line up with a top or middle aligned
    // image.
    int imageOffset = 0;
    // Where the measuring pass stopped; the drawing pass stops there too.
    qsizetype end = 0;
    // A "<" without ">" was met, so nothing more is laid out.
    bool dropRest = false;
    // The drawing pass found the point's x over link text or a linked image.
    bool hit = false;
};

// Longest run of text measured as one piece; a longer word is taken in pieces of this size.
constexpr qsizetype kMaxPieceLength = 512;

class Layout {
public:
    Layout(TCanvas& canvas, const QString& text, const HtmlDrawParams& params,
           HtmlDrawResult& result)
        : m_canvas(canvas), m_p(params), m_r(result) {
        // Hash tags become visible text unless the text is literal; an alignment outside 0 to 2 is
        // clamped, so 5 means centre.
        m_text = m_p.literal ? text : showHashTags(text);
        m_alignment = std::clamp(m_p.alignment, 0, 2);
    }

    bool run();

private:
    enum class Pass { Measure, Second };

    void pass(Pass kind, qsizetype start, qsizetype end, const TRect& lineRect, PassState& st,
              LineMetrics& m);
    // Handles the tag text [pos, gt]; may end the line or find it full.
    void tag(Pass kind, QStringView tag, PassState& st, LineMetrics& m, const TRect& lineRect);
    void openTag(Pass kind, QStringView tag, PassState& st, LineMetrics& m, const TRect& lineRect);
    void closeTag(Pass kind, QStringView tag, PassState& st);
    void image(Pass kind, QStringView tag, PassState& st, LineMetrics& m, const TRect& lineRect);
    void listItem(Pass kind, PassState& st, const TRect& lineRect);
    void applyFont(const PassState& st) { m_canvas.setFont(st.font); }
    // With checkAnchor, the second pass walks each line only to find the link under the point and
    // draws nothing.
    bool painting(Pass kind) const { return kind == Pass::Second && !m_p.checkAnchor; }
    // Characters that end a word: a blank, a tag and, in literal text, a line break.
    bool isPieceEnd(QChar c) const {
        return c == u' ' || (m_p.literal ? (c == u'\r' || c == u'\n') : c == u'<');
    }
    int ghHeight() { return m_canvas.textHeight(QStringLiteral("gh")); }

    static QString showHashTags(const QString& text);

    TCanvas& m_canvas;
    const HtmlDrawParams& m_p;
    HtmlDrawResult& m_r;
    QString m_text;

    CanvasFont m_entryFont;
    // The caller's brush, restored at the end; with blink off, <BLINK> also uses it as the text
    // colour.
    TColor m_entryBrush = clNone;
    // Brush that </FONT> restores; <BODY bgcolor> sets it as well.
    TColor m_savedFontBrush = clNone;
    // Brush that </P> restores.
    TColor m_savedParagraphBrush = clNone;
    int m_alignment = 0; // 0 left, 1 right, 2 centre
    // Set by <P bgcolor> in a second pass: each later line's band is filled until </P>.
    bool m_paragraphBackground = false;

    // Per pass.
    int m_lineWidth = 0;
    int m_x = 0;
    int m_pieceBottom = 0;
    bool m_subscript = false;
    bool m_superscript = false;
    bool m_lineEnded = false;
    bool m_lineFull = false;
    bool m_listItemOnLine = false;
    int m_tagHeight = 0; // the line height as a tag leaves it
};

// "<#...>" shows as "#...": the "<" goes and so does the first ">" after it.
QString Layout::showHashTags(const QString& text) {
    // Example: "a<#b>c" gives "a#bc". Each "<#" swallows one later ">", and any other ">" is kept.
    if (!text.contains(QStringLiteral("<#")))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype pendingCloses = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'<' && i + 1 < text.size() && text[i + 1] == u'#') {
            ++pendingCloses;
            continue;
        }
        if (c == u'>' && pendingCloses > 0) {
            --pendingCloses;
            continue;
        }
        out += c;
    }
    return out;
}

bool Layout::run() {
    m_entryFont = m_canvas.font();
    m_entryBrush = m_canvas.brushColor();
    // Text is drawn with no brush unless a tag sets one; the caller's font and brush are put back
    // at the end.
    m_canvas.setBrushColor(clNone);
    // Both passes start from the same state and apply every tag once, so at each line's start
    // their states agree.
    PassState measure{m_entryFont, {}, 0, 0, false, QString(), false};
    PassState draw = measure;
    m_r = HtmlDrawResult();

    // The text area starts one pixel inside the rectangle's left edge.
    const TRect area{m_p.rect.left + 1, m_p.rect.top, m_p.rect.right, m_p.rect.bottom};
    int top = m_p.rect.top;
    bool hit = false;
    qsizetype pos = 0;
    const qsizetype length = m_text.size();

    while (pos < length) {
        LineMetrics m;
        const TRect lineRect{area.left, top, area.right, area.bottom};
        pass(Pass::Measure, pos, length, lineRect, measure, m);
        const int lineHeight = m.height + m.subOffset + m.supOffset;

        if (!m_p.measureOnly) {
            // Right alignment sets the line against the right edge, and centre splits the spare
            // width: an area from 1 to 101 and a 40-pixel line give left 1 + (100 - 40) / 2 = 31.
            TRect drawRect{area.left, top, area.right, top + lineHeight};
            if (m_alignment == 1)
                drawRect.left = area.right - m.width;
            else if (m_alignment == 2)
                drawRect.left = area.left + (area.right - area.left - m.width) / 2;
            // The second pass stops at m.end, where measuring stopped, and reuses the offsets in
            // m.
            pass(Pass::Second, pos, m.end, drawRect, draw, m);
            const int bandBottom = drawRect.bottom - m.imageOffset;
            // The hit needs the point's y inside the ghHeight band above the line's bottom, raised
            // by any image offset.
            if (m.hit && m_p.point.y() > bandBottom - m.ghHeight && m_p.point.y() < bandBottom)
                hit = true;
        }
        top += lineHeight;
        m_r.ySize += lineHeight;
        // A line that took nothing would repeat for ever; it cannot happen, but never loop.
        if (m.dropRest || m.end <= pos)
            break;
        pos = m.end;
        // Drawing stops once a next line, taken as tall as this one, would pass the bottom; a
        // measuring call lays out everything.
        if (!m_p.measureOnly && top + m.height > area.bottom)
            break;
    }

    m_canvas.setFont(m_entryFont);
    // Empty text still reports the height of one line in the caller's font.
    if (m_r.ySize == 0)
        m_r.ySize = ghHeight();
    m_canvas.setBrushColor(m_entryBrush);
    // Only a drawing call with checkAnchor returns true; the link text itself is in result.
    return hit && m_p.checkAnchor && !m_p.measureOnly;
}

void Layout::pass(Pass kind, qsizetype start, qsizetype end, const TRect& lineRect, PassState& st,
                  LineMetrics& m) {
    const bool measuring = kind == Pass::Measure;
    applyFont(st);
    m_lineWidth = 0;
    m_x = lineRect.left;
    m_subscript = m_superscript = false;
    m_lineEnded = m_lineFull = m_listItemOnLine = false;
    // A line is at least as tall as "gh" in the font in force at its start.
    int height = ghHeight();
    if (measuring) {
        m.ghHeight = height;
        m.subOffset = m.supOffset = m.imageOffset = 0;
    }
    // In the second pass the text bottom is raised by the subscript offset, which was added to the
    // line height, so subscripts can drop into it.
    m_pieceBottom = lineRect.bottom - (measuring ? 0 : m.subOffset);
    // A paragraph background set on an earlier line fills this line's band too.
    if (painting(kind) && m_paragraphBackground)
        m_canvas.fillRect({m_p.rect.left + 1, lineRect.top, m_p.rect.right, lineRect.top + height});

    int blankWidth = 0;
    bool previousChunk = false; // the last piece ended inside a word (never break there)
    qsizetype pos = start;
    while (pos < end && !m_lineEnded && !m_lineFull) {
        // The next piece: up to a tag, or up to and including a blank.
        qsizetype q = pos;
        qsizetype pieceEnd = end;
        bool lineBreak = false;
        bool chunk = false; // a piece of a word too long to take at once
        const bool continuesWord = previousChunk;
        for (; q < end; ++q) {
            // A piece is cut after 512 characters, but never before a low surrogate, so no pair is
            // split.
            if (q - pos >= kMaxPieceLength && !m_text[q].isLowSurrogate()) {
                pieceEnd = q;
                chunk = true;
                break;
            }
            const QChar c = m_text[q];
            if (c == u'<' && !m_p.literal) {
                pieceEnd = q;
                break;
            }
            if (c == u' ') {
                pieceEnd = q + 1;
                break;
            }
            if (m_p.literal && (c == u'\r' || c == u'\n')) {
                pieceEnd = q;
                lineBreak = true;
                break;
            }
        }
        if (pieceEnd > pos) {
            const QStringView raw = QStringView(m_text).mid(pos, pieceEnd - pos);
            // Entities are decoded only in markup, and only when the piece holds "&".
            const QString piece = m_p.literal || !raw.contains(u'&')
                                      ? raw.toString()
                                      : ReplaceHTMLEntities(raw.toString());
            const int th = m_canvas.textHeight(piece);
            const int w = m_canvas.textWidth(piece);
            // Only measuring wraps. A piece that would reach the right edge waits for the next
            // line, unless it continues a cut word or is wider than the line by itself and could
            // never fit. Example: width 100, 70 used and a 30-pixel piece: 100 <= 100, so it
            // wraps.
            if (measuring && !continuesWord && lineRect.width() <= m_lineWidth + w &&
                lineRect.width() > w) {
                // The piece waits for the next line.
                m_lineFull = true;
                break;
            }
            m_lineWidth += w;
            height = std::max(height, th);
            if (measuring) {
                // The shift is a quarter of the piece's height, the largest on the line winning:
                // 16 pixels give 4.
                if (m_subscript)
                    m.subOffset = std::max(m.subOffset, th / 4);
                if (m_superscript)
                    m.supOffset = std::max(m.supOffset, th / 4);
            }
            m_r.plainText += piece;
            // Example: a piece spanning 40 to 70 within the line and a point at dx 55 set the hit;
            // the link text is taken only if y also lies within the piece.
            if (kind == Pass::Second && st.anchor) {
                const int dx = m_p.point.x() - lineRect.left;
                if (dx >= m_lineWidth - w && dx <= m_lineWidth) {
                    m.hit = true;
                    if (m_p.point.y() > lineRect.top && m_p.point.y() < lineRect.top + th)
                        m_r.anchor = st.anchorTarget;
                }
            }
            if (painting(kind)) {
                // Superscripts rise by the line's superscript offset, subscripts drop by the
                // subscript offset, and all text rises by the image offset.
                int bottom = m_pieceBottom;
                if (m_superscript)
                    bottom -= m.supOffset;
                if (m_subscript)
                    bottom += m.subOffset;
                bottom -= m.imageOffset;
                // The grey copy, one pixel right and down, is drawn first so that the text covers
                // it; the pass's font is then restored.
                if (st.shadow) {
                    CanvasFont grey = st.font;
                    grey.color = RGBColor(128, 128, 128);
                    m_canvas.setFont(grey);
                    m_canvas.textOut(m_x + 1, bottom - th + 1, piece);
                    applyFont(st);
                }
                m_canvas.textOut(m_x, bottom - th, piece);
            }
            m_x += w;
            // The width of a trailing blank is kept so that the last one can be taken off the line
            // width at the end.
            blankWidth = piece.endsWith(u' ') ? m_canvas.textWidth(QStringLiteral(" ")) : 0;
            pos = pieceEnd;
            previousChunk = chunk;
            if (chunk && m_lineWidth > lineRect.width()) {
                // The rest of an over-wide word lies past the line's end and cannot show:
                // skip it without measuring, so that one huge word costs what its visible
                // part costs.
                while (pos < end && !isPieceEnd(m_text[pos]))
                    ++pos;
            }
        }
        if (lineBreak) {
            // CR LF is consumed as one break, and a lone CR or LF as one.
            pos = q + ((m_text[q] == u'\r' && q + 1 < end && m_text[q + 1] == u'\n') ? 2 : 1);
            m_r.plainText += u'\r';
            m_lineEnded = true;
            break;
        }
        // The piece loop stopped at a tag, which is handled whole up to the first ">".
        if (pos < end && m_text[pos] == u'<' && !m_p.literal) {
            const qsizetype gt = m_text.indexOf(u'>', pos);
            if (gt < 0) {
                // A "<" without ">" ends the text.
                m.dropRest = true;
                break;
            }
            // m_tagHeight carries the height into the tag and back, so that an image can raise the
            // line but no tag can lower it.
            const int heightBefore = height;
            m_tagHeight = height;
            tag(kind, QStringView(m_text).mid(pos, gt - pos + 1), st, m, lineRect);
            height = std::max(heightBefore, m_tagHeight);
            // A tag that found the line full, such as a second list item or an image that does not
            // fit, stays unconsumed and starts the next line.
            if (!m_lineFull)
                pos = gt + 1;
        }
    }

    // Only the last trailing blank is taken off, so "ab " measures as "ab".
    m_lineWidth -= blankWidth;
    m_r.xSize = std::max(m_r.xSize, m_lineWidth);
    // Only measuring records the line; the second pass must end where it ended.
    if (measuring) {
        m.width = m_lineWidth;
        m.height = height;
        m.end = pos;
    }
}

void Layout::tag(Pass kind, QStringView tag, PassState& st, LineMetrics& m, const TRect& lineRect) {
    if (tag.size() >= 2 && tag[1] == u'/')
        closeTag(kind, tag, st);
    else
        openTag(kind, tag, st, m, lineRect);
}

void Layout::openTag(Pass kind, QStringView tag, PassState& st, LineMetrics& m,
                     const TRect& lineRect) {
    // Opening tags are told apart by their first letter after "<", then by full name or prefix; a
    // tag shorter than three characters, such as "<>", does nothing.
    if (tag.size() < 3)
        return;
    const bool measuring = kind == Pass::Measure;
    switch (tag[1].toUpper().unicode()) {
    // A link is underlined, in the link colour unless the cell is selected, and its href becomes
    // the target reported on a hit.
    case u'A':
        ++st.linkCount;
        st.font.font.setUnderline(true);
        if (!m_p.selected)
            st.font.color = m_p.linkColor;
        st.anchorTarget = Attribute(tag, 2, u"href");
        st.anchor = true;
        break;
    case u'B':
        if (tag.compare(u"<B>", Qt::CaseInsensitive) == 0) {
            st.font.font.setBold(true);
        } else if (tag.compare(u"<BR>", Qt::CaseInsensitive) == 0) {
            m_lineEnded = true;
            m_r.plainText += u'\r';
        } else if (StartsWithCi(tag, u"<BLINK")) {
            // With blink off, blinking text takes the brush colour the caller had on entry.
            if (!m_p.blink)
                st.font.color = m_entryBrush;
        } else if (StartsWithCi(tag, u"<BODY") && !measuring) {
            // <BODY> acts only in the second pass: it tiles a background picture over the whole
            // rectangle, then fills with bgcolor, which also becomes the brush that </FONT>
            // restores.
            const QString background = Attribute(tag, 5, u"background");
            if (painting(kind) && StartsWithCi(background, u"file://")) {
                // Only a picture that loads and has an area is tiled; anything else is skipped.
                const QImage picture = HtmlPictures::LoadLocalPicture(background.mid(7));
                if (!picture.isNull())
                    m_canvas.tileImage(m_p.rect, picture);
            }
            if (auto color = ParseTagColor(Attribute(tag, 5, u"bgcolor"))) {
                m_canvas.setBrushColor(*color);
                if (painting(kind))
                    m_canvas.fillRect(m_p.rect);
                m_savedFontBrush = *color;
            }
        }
        break;
    case u'F': {
        const QString face = Attribute(tag, 4, u"face");
        if (!face.isEmpty())
            st.font.font.setFamily(face);
        // A selected cell keeps its own colours, so colour attributes are skipped.
        if (!m_p.selected) {
            // The leading blank keeps "color" from matching inside "bgcolor", because Attribute
            // takes any match followed by "=".
            if (auto color = ParseTagColor(Attribute(tag, 4, u" color")))
                st.font.color = *color;
            if (!measuring) {
                // The background applies only in the second pass, and the brush it replaces is
                // saved for </FONT>.
                if (auto color = ParseTagColor(Attribute(tag, 4, u"bgcolor"))) {
                    m_savedFontBrush = m_canvas.brushColor();
                    m_canvas.setBrushColor(*color);
                }
            }
        }
        // Sizes are points, capped at kHtmlMaxFontSize; zero, negative or unreadable sizes leave
        // the size as it is.
        const long long size = ParseLeadingInt(Attribute(tag, 4, u"size"));
        if (size > 0)
            st.font.font.setPointSize(int(std::min<long long>(size, kHtmlMaxFontSize)));
        break;
    }
    // Any tag starting with H ends the line and, when painting, rules a black line from the line's
    // left to the rectangle's right edge, one pixel below where text stands.
    case u'H':
        m_lineEnded = true;
        if (painting(kind)) {
            const int y = m_pieceBottom - m.imageOffset + 1;
            m_canvas.setPenColor(clBlack);
            m_canvas.line(lineRect.left, y, m_p.rect.right, y);
        }
        break;
    case u'I':
        if (tag.compare(u"<I>", Qt::CaseInsensitive) == 0) {
            st.font.font.setItalic(true);
        } else if (StartsWithCi(tag, u"<IND")) {
            bool whole = false;
            const long long n = ParseLeadingInt(Attribute(tag, 2, u"x"), &whole);
            if (whole && n > m_lineWidth) {
                m_lineWidth = int(std::min<long long>(n, kHtmlMaxIndent));
                m_x = lineRect.left + m_lineWidth;
            }
        } else if (StartsWithCi(tag, u"<IMG")) {
            image(kind, tag, st, m, lineRect);
        }
        break;
    // Any tag starting with L is a list item.
    case u'L':
        listItem(kind, st, lineRect);
        break;
    // The align words are checked as right, left, center, and the last one found wins: "right
    // left" gives left.
    case u'P': {
        const QString align = Attribute(tag, 2, u"align");
        if (align.contains(u"right", Qt::CaseInsensitive))
            m_alignment = 1;
        if (align.contains(u"left", Qt::CaseInsensitive))
            m_alignment = 0;
        if (align.contains(u"center", Qt::CaseInsensitive))
            m_alignment = 2;
        const QString background = Attribute(tag, 2, u"bgcolor");
        // The paragraph background applies only in the second pass. It fills the current line's
        // band at once and later bands in pass() until </P>, and an unreadable colour gives a
        // clear brush.
        if (!measuring && !background.isEmpty()) {
            m_paragraphBackground = true;
            m_savedParagraphBrush = m_canvas.brushColor();
            m_canvas.setBrushColor(ParseTagColor(background).value_or(clNone));
            if (painting(kind))
                m_canvas.fillRect(
                    {m_p.rect.left + 1, lineRect.top, m_p.rect.right, lineRect.top + m.ghHeight});
        }
        break;
    }
    case u'R': {
        // The degrees are taken modulo 360 and kept in tenths: a="450" gives angle 900. Beyond
        // kHtmlMaxRotationDepth the rotation still applies, but the font before it is not saved.
        const long long degrees = ParseLeadingInt(Attribute(tag, 2, u"a")) % 360;
        if (st.rotations.size() < size_t(kHtmlMaxRotationDepth))
            st.rotations.push_back(st.font);
        st.font.angle = int(degrees * 10);
        break;
    }
    case u'S':
        if (tag.compare(u"<S>", Qt::CaseInsensitive) == 0)
            st.font.font.setStrikeOut(true);
        else if (tag.compare(u"<SUB>", Qt::CaseInsensitive) == 0)
            m_subscript = true;
        else if (tag.compare(u"<SUP>", Qt::CaseInsensitive) == 0)
            m_superscript = true;
        else if (tag.compare(u"<SHAD>", Qt::CaseInsensitive) == 0)
            st.shadow = true;
        break;
    // <UL> adds a list level, capped at kHtmlMaxListLevel; any other tag starting with U
    // underlines.
    case u'U':
        if (tag.compare(u"<UL>", Qt::CaseInsensitive) == 0)
            st.listLevel = std::min(st.listLevel + 1, kHtmlMaxListLevel);
        else
            st.font.font.setUnderline(true);
        break;
    default:
        break;
    }
    // The canvas takes the new font at once, so the next piece is measured in it.
    applyFont(st);
}

void Layout::closeTag(Pass kind, QStringView tag, PassState& st) {
    // Closing tags are told apart by the letter after "</"; one shorter than four characters does
    // nothing.
    if (tag.size() < 4)
        return;
    const bool measuring = kind == Pass::Measure;
    switch (tag[2].toUpper().unicode()) {
    // Closing a link goes back to the entry colour, whatever colour a font tag inside the link
    // set.
    case u'A':
        st.font.font.setUnderline(false);
        if (!m_p.selected)
            st.font.color = m_entryFont.color;
        st.anchor = false;
        break;
    case u'B':
        // "</BL" ends blinking by restoring the colour; any other closing B tag ends bold.
        if (StartsWithCi(tag, u"</BL"))
            st.font.color = m_entryFont.color;
        else
            st.font.font.setBold(false);
        break;
    case u'F':
        // The entry family and size come back, in points or pixels as the entry font had them;
        // colour and brush are restored only in the second pass and only outside a selected cell.
        st.font.font.setFamily(m_entryFont.font.family());
        if (m_entryFont.font.pointSize() > 0)
            st.font.font.setPointSize(m_entryFont.font.pointSize());
        else if (m_entryFont.font.pixelSize() > 0)
            st.font.font.setPixelSize(m_entryFont.font.pixelSize());
        if (!measuring && !m_p.selected) {
            st.font.color = m_entryFont.color;
            m_canvas.setBrushColor(m_savedFontBrush);
        }
        break;
    case u'I':
        st.font.font.setItalic(false);
        break;
    case u'P':
        // </P> ends the line, and its brush and background end only in the second pass; the
        // alignment it set stays.
        m_lineEnded = true;
        if (!measuring) {
            m_canvas.setBrushColor(m_savedParagraphBrush);
            m_paragraphBackground = false;
        }
        break;
    case u'R':
        if (!st.rotations.empty()) {
            st.font = st.rotations.back();
            st.rotations.pop_back();
        }
        break;
    case u'S': {
        // The fourth character tells </SUB> and </SUP>, which both clear sub- and superscript,
        // from </SHAD>; anything else ends strike-out.
        const QChar fourth = tag.size() > 4 ? tag[4].toUpper() : QChar();
        if (fourth == u'U') {
            m_subscript = m_superscript = false;
        } else if (fourth == u'H') {
            st.shadow = false;
        } else {
            st.font.font.setStrikeOut(false);
        }
        break;
    }
    case u'U':
        // </UL> leaves a list level; at level 0, and for any other closing U tag, underline ends
        // instead.
        if (tag.compare(u"</UL>", Qt::CaseInsensitive) == 0 && st.listLevel > 0)
            --st.listLevel;
        else
            st.font.font.setUnderline(false);
        break;
    default:
        break;
    }
    applyFont(st);
}

void Layout::listItem(Pass kind, PassState& st, const TRect& lineRect) {
    if (m_listItemOnLine) {
        // Every item starts a line of its own.
        m_lineFull = true;
        return;
    }
    m_listItemOnLine = true;
    // At level 2, the line width grows by 24, the bullet goes 12 pixels in, and the text starts 24
    // pixels in.
    m_lineWidth += st.listLevel * kListStep;
    m_x += (st.listLevel - 1) * kListStep;
    if (painting(kind)) {
        // Odd levels get a bullet and even levels an "o", standing on the text bottom.
        const QString bullet = st.listLevel % 2 != 0 ? QString(QChar(0x2022)) : QStringLiteral("o");
        m_canvas.textOut(m_x, m_pieceBottom - m_canvas.textHeight(bullet), bullet);
    }
    m_x += kListStep;
    (void)lineRect;
}

void Layout::image(Pass kind, QStringView tag, PassState& st, LineMetrics& m,
                   const TRect& lineRect) {
    const QString source = Attribute(tag, 2, u"src");
    QImage picture;
    int width = 0;
    int height = 0;
    auto after = [&](QStringView marker) -> QString {
        const qsizetype at = source.indexOf(marker, 0, Qt::CaseInsensitive);
        return at < 0 ? QString() : source.mid(at + marker.size());
    };
    bool fromList = false;
    if (source.contains(u"idx:", Qt::CaseInsensitive)) {
        // An index outside the grid's image list is ignored.
        const long long index = ParseLeadingInt(after(u"idx:"));
        if (m_p.images && index >= 0 && index < m_p.images->count()) {
            picture = m_p.images->image(int(index));
            width = m_p.images->width();
            height = m_p.images->height();
            fromList = true;
        }
    }
    if (source.contains(u"ssys:", Qt::CaseInsensitive))
        picture = HtmlPictures::SystemIcon(after(u"ssys:"), false);
    if (source.contains(u"lsys:", Qt::CaseInsensitive))
        picture = HtmlPictures::SystemIcon(after(u"lsys:"), true);
    if (source.contains(u"res://", Qt::CaseInsensitive))
        picture = HtmlPictures::LoadResourcePicture(after(u"res://"));
    if (source.contains(u"file://", Qt::CaseInsensitive))
        picture = HtmlPictures::LoadLocalPicture(after(u"file://"));
    if (!fromList) {
        width = picture.isNull() ? 0 : picture.width();
        height = picture.isNull() ? 0 : picture.height();
    }

    // An image hit needs x strictly between the image's edges; unlike text, y is not checked.
    if (kind == Pass::Second && st.anchor) {
        const int dx = m_p.point.x() - lineRect.left;
        if (dx > m_lineWidth && dx < m_lineWidth + width) {
            m.hit = true;
            m_r.anchor = st.anchorTarget;
        }
    }
    // When printing, the size is scaled and rounded: 16 pixels at a factor of 4.17 give 67.
    if (m_p.print) {
        width = int(width * m_p.resolutionFactor + 0.5);
        height = int(height * m_p.resolutionFactor + 0.5);
    }
    // Measuring wraps an image as it wraps text: it moves to the next line if it would pass the
    // edge, unless it is wider than the line by itself.
    if (kind == Pass::Measure && m_lineWidth + width > lineRect.width() &&
        lineRect.width() > width) {
        m_lineFull = true;
        return;
    }
    // Printing stretches the picture to the scaled size; on screen it is drawn at its own size
    // from the line's top.
    if (painting(kind) && !picture.isNull()) {
        if (m_p.print)
            m_canvas.stretchImage({m_x, lineRect.top, m_x + width, lineRect.top + height}, picture);
        else
            m_canvas.drawImage(m_x, lineRect.top, picture);
    }
    m_lineWidth += width;
    m_x += width;
    // The line becomes at least as tall as the image.
    m_tagHeight = std::max(m_tagHeight, height);
    // align="top" raises the text by the amount the image is taller than "gh", and middle by half
    // that; otherwise the text stays at the bottom. An image of 32 and a "gh" of 16 give 16 or 8.
    if (kind == Pass::Measure && width > 0) {
        const QString align = Attribute(tag, 2, u"align");
        if (StartsWithCi(align, u"top"))
            m.imageOffset = std::max(0, height - m.ghHeight);
        else if (StartsWithCi(align, u"middle"))
            m.imageOffset = std::max(0, (height - m.ghHeight) / 2);
    }
}

} // namespace

bool DrawHTMLText(TCanvas& canvas, const QString& text, const HtmlDrawParams& params,
                  HtmlDrawResult& result) {
    // A new Layout for each call, so no state is carried from one call to the next.
    Layout layout(canvas, text, params, result);
    return layout.run();
}

// Drops everything from each "<" to the next ">", and an unclosed "<" drops the rest: "a<b>c<d"
// gives "ac". Entities stay encoded.
QString StripHTMLTags(const QString& text) {
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'<', pos);
        if (open < 0) {
            result += QStringView(text).mid(pos);
            break;
        }
        result += QStringView(text).mid(pos, open - pos);
        const qsizetype close = text.indexOf(u'>', open);
        if (close < 0)
            break;
        pos = close + 1;
    }
    return result;
}

// The name must match exactly and in lower case; an unknown name gives black, and the system names
// give numbers into the fixed colour table.
TColor HTMLColorByName(const QString& name) {
    struct Named {
        const char16_t* name;
        TColor color;
    };
    static constexpr std::array<Named, 40> kNames = {{
        {u"clred", RGBColor(255, 0, 0)},
        {u"clblack", RGBColor(0, 0, 0)},
        {u"clblue", RGBColor(0, 0, 255)},
        {u"clgreen", RGBColor(0, 128, 0)},
        {u"claqua", RGBColor(0, 255, 255)},
        {u"clyellow", RGBColor(255, 255, 0)},
        {u"clfuchsia", RGBColor(255, 0, 255)},
        {u"clwhite", RGBColor(255, 255, 255)},
        {u"clsilver", RGBColor(192, 192, 192)},
        {u"clgray", RGBColor(128, 128, 128)},
        {u"clolive", RGBColor(128, 128, 0)},
        {u"clnavy", RGBColor(0, 0, 128)},
        {u"clpurple", RGBColor(128, 0, 128)},
        {u"clteal", RGBColor(0, 128, 128)},
        {u"clmaroon", RGBColor(128, 0, 0)},
        {u"cllime", RGBColor(0, 255, 0)},
        {u"clbackground", SystemColor(1)},
        {u"clactivecaption", SystemColor(2)},
        {u"clinactivecaption", SystemColor(3)},
        {u"clmenu", SystemColor(4)},
        {u"clwindow", SystemColor(5)},
        {u"clwindowframe", SystemColor(6)},
        {u"clmenutext", SystemColor(7)},
        {u"clwindowtext", SystemColor(8)},
        {u"clcaptiontext", SystemColor(9)},
        {u"clactiveborder", SystemColor(10)},
        {u"clinactiveborder", SystemColor(11)},
        {u"clappworkspace", SystemColor(12)},
        {u"clhighlight", SystemColor(13)},
        {u"clhighlighttext", SystemColor(14)},
        {u"clbtnface", SystemColor(15)},
        {u"clbtnshadow", SystemColor(16)},
        {u"clgraytext", SystemColor(17)},
        {u"clbtntext", SystemColor(18)},
        {u"clinactivecaptiontext", SystemColor(19)},
        {u"clbtnhighlight", SystemColor(20)},
        {u"cl3ddkshadow", SystemColor(21)},
        {u"cl3dlight", SystemColor(22)},
        {u"clinfotext", SystemColor(23)},
        {u"clinfobk", SystemColor(24)},
    }};
    for (const Named& entry : kNames)
        if (name == QStringView(entry.name))
            return entry.color;
    return clBlack;
}

// Six hex digits after the first character are read as red, green and blue: "#FF8000" gives red
// 255, green 128, blue 0. Characters after the sixth digit are ignored, and a non-hex digit gives
// no colour.
std::optional<TColor> HTMLHexColor(const QString& text) {
    if (text.size() < 7)
        return std::nullopt;
    int channels[3] = {0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        const char16_t c = text[1 + i].toUpper().unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        channels[i / 2] = channels[i / 2] * 16 + digit;
    }
    return RGBColor(channels[0], channels[1], channels[2]);
}

// Decodes four entities, case-insensitively, in one left-to-right pass, so "&amp;lt;" becomes
// "&lt;", not "<"; an unknown entity stays as written.
QString ReplaceHTMLEntities(const QString& piece) {
    static constexpr std::array<std::pair<const char16_t*, char16_t>, 4> kEntities = {{
        {u"&lt;", u'<'},
        {u"&gt;", u'>'},
        {u"&amp;", u'&'},
        {u"&quot;", u'"'},
    }};
    QString out;
    out.reserve(piece.size());
    const QStringView view(piece);
    qsizetype i = 0;
    while (i < view.size()) {
        if (view[i] == u'&') {
            bool replaced = false;
            for (const auto& [name, ch] : kEntities) {
                const QStringView entity(name);
                if (view.mid(i).startsWith(entity, Qt::CaseInsensitive)) {
                    out += QChar(ch);
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        out += view[i];
        ++i;
    }
    return out;
}
