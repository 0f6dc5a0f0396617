/*
 * Writes the grid as an HTML table, either into memory (HtmlBytes) or into a file with header and
 * footer files around it (SaveToHTML). HtmlSink collects the UTF-8 bytes and passes them to the
 * file in pieces of about a megabyte. WriteHtml walks the rows and shown columns and, for each
 * cell, asks the grid for its alignment, its colours and font, and its text. WriteCellText writes
 * a plain stored cell straight from its Windows-1252 bytes. Any other cell goes through CellHtml,
 * which turns RTF into plain text, shows a formula's display text, keeps HTML cells as markup, and
 * turns addresses into links through SafeLinkTarget.
 */
#include "ExtGridHtml.h"

#include "AtomicFile.h"
#include "Cp1252.h"
#include "ExtUtil.h"
#include "GridColor.h"
#include "RtfReader.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace ExtGridHtml {

namespace {

// Background of every fixed cell; WriteHtml builds the fixedBackground attribute from it.
constexpr TColor kActiveBorder = clSystemColor + 10;
// Length limit for the shown link text when URLFull is off; the href always keeps the full target.
constexpr qsizetype kMaxShownUrl = 255;

QString HexColor(TColor color) {
    return QLatin1Char('#') + ExtUtil::ColorToHexText(ColorToRGB(color));
}

QString Quoted(const QString& value) {
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// Escaped text with its line breaks as <br>; a plain web or mail address becomes a link
// when URLShow asks for it.
QString PlainCellHtml(const ExtGridData& grid, const QString& text) {
    // Text containing "</" is never turned into a link. The shown text loses its protocol and is
    // cut to kMaxShownUrl characters unless URLFull is set. Both the href and the shown text are
    // escaped before line breaks become <br>.
    if (grid.URLShow && !text.contains(u"</")) {
        const QString target = SafeLinkTarget(text);
        if (!target.isEmpty()) {
            QString shown = text;
            if (!grid.URLFull) {
                ExtUtil::StripUrlProtocol(shown);
                shown = shown.left(kMaxShownUrl);
            }
            return QStringLiteral("<A HREF=") + Quoted(target.toHtmlEscaped()) + QLatin1Char('>') +
                   ExtUtil::LineBreaksToHtml(shown.toHtmlEscaped()) + QStringLiteral("</A>");
        }
    }
    return ExtUtil::LineBreaksToHtml(text.toHtmlEscaped());
}

// The text a cell contributes: a password never leaves the grid, RTF gives its plain text.
QString CellHtml(ExtGridData& grid, int realCol, int row) {
    if (grid.IsPassword(realCol, row))
        return {};
    QString text = grid.Cells(realCol, row);
    // An HTML cell keeps its markup and only has its line breaks converted. RTF is reduced to
    // plain text and a formula shows its computed display text. Those two, like plain text, are
    // then escaped by PlainCellHtml.
    switch (ExtUtil::DetectTextKind(text, grid.EnableHTML)) {
    case ExtUtil::tkHtml:
        return ExtUtil::LineBreaksToHtml(text);
    case ExtUtil::tkRichText:
        text = RtfToPlainText(text);
        break;
    case ExtUtil::tkFormula:
        text = grid.GetCellDisplayText(realCol, row);
        break;
    default:
        break;
    }
    return PlainCellHtml(grid, text);
}

} // namespace

QString SafeLinkTarget(const QString& text) {
    const QString trimmed = text.trimmed();
    static const char* const kSchemes[] = {"http://", "https://", "ftp://", "mailto:"};
    for (const char* scheme : kSchemes) {
        const qsizetype at = trimmed.indexOf(QLatin1String(scheme), 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        const QString target = trimmed.mid(at);
        // A target with blanks or control characters is text, not an address.
        for (QChar c : target)
            if (c.isSpace() || c.unicode() < 0x20)
                return {};
        return target.size() > qsizetype(std::char_traits<char>::length(scheme)) ? target
                                                                                 : QString();
    }
    return {};
}

namespace {

// The export's bytes, handed to the file in large pieces as they grow. Appends copy into the
// buffer directly: a table of millions of small pieces spends its time here.
class HtmlSink {
public:
    // m_out is sized once to hold a full piece plus slack, so appends rarely grow it. m_used
    // counts the bytes that belong to the export.
    explicit HtmlSink(AtomicFileWriter* file)
        : m_file(file), m_out(size_t(kFlushAt) + 4096, '\0') {}
    void raw(std::string_view bytes) { put(bytes.data(), bytes.size()); }
    void raw(QByteArrayView bytes) { put(bytes.data(), size_t(bytes.size())); }
    void text(const QString& text) {
        if (!text.isEmpty())
            raw(QByteArrayView(text.toUtf8()));
    }
    // Flushing only at line ends keeps each written piece made of whole lines. Without a file
    // (HtmlBytes), everything stays in the buffer.
    void endLine() {
        put("\r\n", 2);
        if (m_file && m_used >= size_t(kFlushAt))
            flush();
    }
    // One character of cell text, escaped and in UTF-8; a CR is a line break.
    void escaped(char16_t c) {
        // Below 0x80, the four markup characters become entities and CR becomes <br>. Other units
        // are written as two- or three-byte UTF-8. Example: U+00E9 gives C3 A9, and U+20AC gives
        // E2 82 AC.
        if (c < 0x80) {
            switch (c) {
            case u'&':
                put("&amp;", 5);
                return;
            case u'<':
                put("&lt;", 4);
                return;
            case u'>':
                put("&gt;", 4);
                return;
            case u'"':
                put("&quot;", 6);
                return;
            case u'\r':
                put("<br>", 4);
                return;
            default: {
                const char one = char(c);
                put(&one, 1);
                return;
            }
            }
        }
        if (c < 0x800) {
            const char two[] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
            put(two, 2);
            return;
        }
        const char three[] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)),
                              char(0x80 | (c & 0x3F))};
        put(three, 3);
    }
    // Windows-1252 bytes of a stored cell: runs that need no escaping are copied whole.
    void escapedCp1252(QByteArrayView bytes) {
        // run marks where the current uncopied stretch starts. Each byte flagged in kEscapedByte
        // first flushes that stretch, then writes its own escaped form. Example: "a<b" copies "a",
        // writes "&lt;", then copies "b".
        qsizetype run = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (!kEscapedByte[b])
                continue;
            put(bytes.data() + run, size_t(i - run));
            escaped(Cp1252::ToUnicode(b));
            run = i + 1;
        }
        put(bytes.data() + run, size_t(bytes.size() - run));
    }
    bool flush() {
        // With no file, flush succeeds and keeps the bytes, so bytes() can still return them.
        const bool ok = !m_file || m_file->write(QByteArrayView(m_out.data(), qsizetype(m_used)));
        if (m_file)
            m_used = 0;
        return ok;
    }
    QByteArray bytes() const { return QByteArray(m_out.data(), qsizetype(m_used)); }

private:
    static constexpr qsizetype kFlushAt = qsizetype(1) << 20;
    // The bytes that escapedCp1252 cannot copy as they are: markup, CR and all past ASCII.
    static constexpr auto kEscapedByte = [] {
        // Every byte from 0x80 up is flagged because it needs conversion from Windows-1252 to
        // UTF-8, not only escaping.
        std::array<bool, 256> escaped{};
        for (int b = 0x80; b < 0x100; ++b)
            escaped[size_t(b)] = true;
        for (const char c : {'&', '<', '>', '"', '\r'})
            escaped[size_t(static_cast<unsigned char>(c))] = true;
        return escaped;
    }();

    void put(const char* bytes, size_t count) {
        if (count == 0)
            return; // an empty view may have no data at all
        // The buffer at least doubles when it fills, so appends stay amortised constant time.
        if (m_used + count > m_out.size())
            m_out.resize(std::max(m_out.size() * 2, m_used + count));
        std::memcpy(m_out.data() + m_used, bytes, count);
        m_used += count;
    }

    AtomicFileWriter* m_file;
    std::string m_out; // its first m_used bytes are the export's
    size_t m_used = 0;
};

// Whether the bytes hold "</", "<B" or "<I", the tags that make a cell markup; one pass.
bool HoldsMarkup(QByteArrayView bytes) {
    // The search is case-sensitive, and a "<" as the last byte ends it with false.
    const char* at = bytes.data();
    const char* end = at + bytes.size();
    while ((at = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)))) != nullptr) {
        if (++at == end)
            return false;
        if (*at == '/' || *at == 'B' || *at == 'I')
            return true;
    }
    return false;
}

// Whether stored Windows-1252 bytes are a plain cell (no formula, RTF or markup, no address to
// link) that can be written straight from them.
bool IsStoredPlainCell(const ExtGridData& grid, QByteArrayView bytes) {
    // Fewer than two bytes cannot hold the two-character openings tested here, so such a cell
    // takes the direct path.
    if (bytes.size() < 2)
        return true;
    // A cell starting with "=" is treated as a formula and one starting with "{\" as RTF. Both,
    // like markup or a possible address, return false so that CellHtml handles them.
    if (bytes[0] == '=' || (bytes[0] == '{' && bytes[1] == '\\'))
        return false;
    if (grid.EnableHTML && HoldsMarkup(bytes))
        return false;
    return !(grid.URLShow && (bytes.contains("://") || bytes.contains("mailto:")));
}

std::string_view AlignmentText(ExtGridData& grid, int realCol, int row) {
    // With AutoNumAlign, a number is right-aligned by default. GetCellAlignment may then replace
    // that default for the cell. Left alignment adds no attribute.
    TAlignment alignment = taLeftJustify;
    if (grid.AutoNumAlign &&
        ExtUtil::ClassifyNumberText(grid.Cells(realCol, row)) != ExtUtil::nkText)
        alignment = taRightJustify;
    grid.GetCellAlignment(realCol, row, alignment);
    return alignment == taRightJustify ? " align=\"right\""
           : alignment == taCenter     ? " align=\"center\""
                                       : "";
}

// The cell's text, or "<br>" for none; a password is none.
void WriteCellText(ExtGridData& grid, int realCol, int row, bool password, HtmlSink& out) {
    QByteArrayView bytes;
    // A plain stored cell is escaped from its bytes without building a QString. When CellBytes
    // gives nothing, or the cell is not plain, the text is built through CellHtml. Each path
    // writes "<br>" for an empty result.
    if (password) {
        out.raw(std::string_view("<br>"));
    } else if (grid.CellBytes(realCol, row, bytes) && IsStoredPlainCell(grid, bytes)) {
        if (bytes.empty())
            out.raw(std::string_view("<br>"));
        else
            out.escapedCp1252(bytes);
    } else {
        const QString html = CellHtml(grid, realCol, row);
        if (html.isEmpty())
            out.raw(std::string_view("<br>"));
        else
            out.text(html);
    }
}

void WriteHtml(ExtGridData& grid, HtmlSink& out) {
    const THTMLSettings& s = grid.HTMLSettings;
    // Without IncludeFixedCells, the fixed columns and rows are left out. realCols maps each shown
    // column to the data column whose cells are read.
    const int startCol = grid.IncludeFixedCells ? 0 : grid.FixedCols();
    int startRow = grid.IncludeFixedCells ? 0 : grid.FixedRows();
    const QByteArray tdOpen = grid.WordWrap ? QByteArray("<td") : QByteArray("<td nowrap");
    const QByteArray fixedBackground =
        " BGCOLOR=\"" + HexColor(kActiveBorder).toLatin1() + QByteArray("\"");
    std::vector<int> realCols;
    for (int c = startCol; c < grid.ColCount(); ++c)
        realCols.push_back(grid.DataColumnIndex(c));

    out.raw(std::string_view("<meta charset=\"utf-8\">"));
    out.endLine();
    if (!s.PrefixTag.isEmpty()) {
        out.text(s.PrefixTag);
        out.endLine();
    }
    QString table = QStringLiteral("<table border=") + Quoted(QString::number(s.BorderSize)) +
                    QStringLiteral(" cellspacing=") + Quoted(QString::number(s.CellSpacing));
    if (!s.TableStyle.isEmpty())
        table += QLatin1Char(' ') + s.TableStyle + QLatin1Char(' ');
    table += QStringLiteral(" width=") + Quoted(QString::number(s.Width) + QLatin1Char('%')) +
             QLatin1Char('>');
    out.text(table);
    out.endLine();
    auto endTable = [&] {
        out.raw(std::string_view("</table><p>"));
        out.endLine();
        if (!s.SuffixTag.isEmpty()) {
            out.text(s.SuffixTag);
            out.endLine();
        }
    };

    // A grid without any text gives an empty table, not rows of empty cells.
    bool anyText = false;
    // The scan stops at the first cell with text.
    for (int row = startRow; row < grid.RowCount() && !anyText; ++row)
        for (int realCol : realCols)
            if (!grid.CellIsEmpty(realCol, row)) {
                anyText = true;
                break;
            }
    if (!anyText) {
        endTable();
        return;
    }

    // The header row is row 0. Its cells always get the alignment attribute, the fixed background
    // and bold. The loop below then starts at row 1.
    if (grid.FixedRows() > 0 && grid.IncludeFixedCells) {
        out.raw(std::string_view("<tr>"));
        out.endLine();
        for (int realCol : realCols) {
            out.raw(tdOpen);
            out.raw(AlignmentText(grid, realCol, 0));
            out.raw(fixedBackground);
            out.raw(std::string_view("><B>"));
            WriteCellText(grid, realCol, 0, grid.IsPassword(realCol, 0), out);
            out.raw(std::string_view("</B></td>"));
            out.endLine();
        }
        out.raw(std::string_view("</tr>"));
        out.endLine();
        startRow = 1;
    }

    QFont font;
    const bool styled = s.SaveColor || s.SaveFonts;
    for (int row = startRow; row < grid.RowCount(); ++row) {
        out.raw(std::string_view("<tr>"));
        out.endLine();
        for (size_t i = 0; i < realCols.size(); ++i) {
            const int realCol = realCols[i];
            // The fixed test uses the shown column index, not the data column, since columns may
            // be reordered.
            const bool fixed = row < grid.FixedRows() || startCol + int(i) < grid.FixedCols();
            const bool password = grid.IsPassword(realCol, row);
            out.raw(tdOpen);
            // The alignment only for a cell with text.
            if (!password && !grid.CellIsEmpty(realCol, row))
                out.raw(AlignmentText(grid, realCol, row));
            TColor fontColor = clNone;
            bool bold = false, italic = false, underline = false;
            if (fixed) {
                out.raw(fixedBackground);
            } else if (styled) {
                TColor brush = clNone;
                // brush starts at clNone on each cell, so a colour the handler does not set is not
                // written. The font colour is dropped unless SaveColor is on.
                grid.GetCellColor(realCol, row, 0, brush, font, fontColor);
                if (brush != clNone && s.SaveColor) {
                    out.raw(std::string_view(" BGCOLOR=\""));
                    out.raw(QByteArrayView(HexColor(brush).toLatin1()));
                    out.raw(std::string_view("\""));
                }
                if (!s.SaveColor)
                    fontColor = clNone;
                if (s.SaveFonts) {
                    bold = font.bold();
                    italic = font.italic();
                    underline = font.underline();
                }
                // One font serves every cell (a copy each would cost more than the cell); a
                // handler's style must not reach the next cell.
                if (font.bold() || font.italic() || font.underline())
                    font = QFont();
            }
            // The tags open in the order font, B, I, U and close in reverse, so they nest.
            out.raw(std::string_view(">"));
            if (fontColor != clNone) {
                out.raw(std::string_view("<font color=\""));
                out.raw(QByteArrayView(HexColor(fontColor).toLatin1()));
                out.raw(std::string_view("\">"));
            }
            if (bold)
                out.raw(std::string_view("<B>"));
            if (italic)
                out.raw(std::string_view("<I>"));
            if (underline)
                out.raw(std::string_view("<U>"));
            WriteCellText(grid, realCol, row, password, out);
            if (underline)
                out.raw(std::string_view("</U>"));
            if (italic)
                out.raw(std::string_view("</I>"));
            if (bold)
                out.raw(std::string_view("</B>"));
            if (fontColor != clNone)
                out.raw(std::string_view("</font>"));
            out.raw(std::string_view("</td>"));
            out.endLine();
        }
        out.raw(std::string_view("</tr>"));
        out.endLine();
    }
    endTable();
}

// The lines of a header or footer file, or nothing when it cannot be read.
QByteArray IncludedFile(const QString& name) {
    if (name.isEmpty())
        return {};
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each line is re-ended with CR LF, including a last line without a newline. Example: "a\nb\n"
    // splits into "a", "b" and "", which gives "a\r\nb\r\n\r\n" before the chop and "a\r\nb\r\n"
    // after it.
    QByteArray out;
    const QByteArray all = file.readAll();
    if (all.isEmpty())
        return {};
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        out += line + "\r\n";
    }
    if (all.endsWith('\n'))
        out.chop(2); // the split gave an empty last piece
    return out;
}

} // namespace

QByteArray HtmlBytes(ExtGridData& grid) {
    // With no file, the sink keeps every byte in memory until bytes().
    HtmlSink sink(nullptr);
    WriteHtml(grid, sink);
    return sink.bytes();
}

void SaveToHTML(ExtGridData& grid, const QString& fileName) {
    // The header and footer bytes are written as they are, without escaping, around the table.
    // flush sends the last piece, and commit is only reached if that write succeeded.
    AtomicFileWriter file(fileName, AtomicFileWriter::Access::Shared);
    const QString failure = QStringLiteral("Cannot create file ") + fileName;
    if (!file.open())
        throw EExtGridError(failure, EExtGridError::Cause::CannotCreateFile, fileName);
    HtmlSink sink(&file);
    sink.raw(IncludedFile(grid.HTMLSettings.HeaderFile));
    WriteHtml(grid, sink);
    sink.raw(IncludedFile(grid.HTMLSettings.FooterFile));
    if (!sink.flush() || !file.commit())
        throw EExtGridError(failure, EExtGridError::Cause::CannotCreateFile, fileName);
}

} // namespace ExtGridHtml
