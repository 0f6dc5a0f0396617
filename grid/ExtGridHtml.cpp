/*
 * Turns a grid into an HTML table and writes it, between optional header and footer files, as
 * UTF-8 with CR LF line ends. HtmlLines builds one string per output line. It uses CellHtml for
 * each cell's content, AlignmentAttribute for its align attribute, and the grid's colour and font
 * callbacks for its styling. SaveToHTML joins those lines and writes the file in one atomic call.
 */
#include "ExtGridHtml.h"

#include "AtomicFile.h"
#include "ExtUtil.h"
#include "GridColor.h"
#include "RtfReader.h"

#include <QFile>

namespace ExtGridHtml {

namespace {

// Background used for every fixed cell.
constexpr TColor kActiveBorder = clSystemColor + 10;
// Longest link text shown when URLFull is off.
constexpr qsizetype kMaxShownUrl = 255;

QString HexColor(TColor color) {
    return QLatin1Char('#') + ExtUtil::ColorToHexText(ColorToRGB(color));
}

QString Quoted(const QString& value) {
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// Escaped text with its line breaks as <br>; a plain web or mail address becomes a link
// when URLShow asks for it.
QString PlainCellHtml(const TExtGridData& grid, const QString& text) {
    // A text with a closing tag is never made a link. The href is the address from its scheme on.
    // The shown text is the whole cell, passed through StripUrlProtocol and cut to kMaxShownUrl
    // characters unless URLFull is set.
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
QString CellHtml(TExtGridData& grid, int realCol, int row) {
    // HTML text goes out unescaped, with only its line breaks converted. Formulas give their
    // displayed value, and every other kind goes through PlainCellHtml.
    if (grid.IsPassword(realCol, row))
        return {};
    QString text = grid.Cells(realCol, row);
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

QString AlignmentAttribute(TExtGridData& grid, int realCol, int row) {
    // Left is the default and yields no attribute. With AutoNumAlign, a text that
    // ClassifyNumberText does not classify as plain text starts right-aligned, and
    // GetCellAlignment can still change either choice.
    TAlignment alignment = taLeftJustify;
    if (grid.AutoNumAlign &&
        ExtUtil::ClassifyNumberText(grid.Cells(realCol, row)) != ExtUtil::nkText)
        alignment = taRightJustify;
    grid.GetCellAlignment(realCol, row, alignment);
    if (alignment == taRightJustify)
        return QStringLiteral(" align=\"right\"");
    if (alignment == taCenter)
        return QStringLiteral(" align=\"center\"");
    return {};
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

QStringList HtmlLines(TExtGridData& grid) {
    const THTMLSettings& s = grid.HTMLSettings;
    const int startCol = grid.IncludeFixedCells ? 0 : grid.FixedCols();
    int startRow = grid.IncludeFixedCells ? 0 : grid.FixedRows();
    const QString nowrap = grid.WordWrap ? QString() : QStringLiteral(" nowrap");
    const QString fixedBackground = QStringLiteral(" BGCOLOR=") + Quoted(HexColor(kActiveBorder));

    QStringList lines;
    lines.append(QStringLiteral("<meta charset=\"utf-8\">"));
    if (!s.PrefixTag.isEmpty())
        lines.append(s.PrefixTag);
    QString table = QStringLiteral("<table border=") + Quoted(QString::number(s.BorderSize)) +
                    QStringLiteral(" cellspacing=") + Quoted(QString::number(s.CellSpacing));
    if (!s.TableStyle.isEmpty())
        table += QLatin1Char(' ') + s.TableStyle + QLatin1Char(' ');
    table += QStringLiteral(" width=") + Quoted(QString::number(s.Width) + QLatin1Char('%')) +
             QLatin1Char('>');
    lines.append(table);

    // A grid without any text gives an empty table, not rows of empty cells.
    bool anyText = false;
    for (int row = startRow; row < grid.RowCount() && !anyText; ++row)
        for (int c = startCol; c < grid.ColCount() && !anyText; ++c)
            anyText = !grid.CellIsEmpty(grid.DataColumnIndex(c), row);
    if (!anyText) {
        lines.append(QStringLiteral("</table><p>"));
        if (!s.SuffixTag.isEmpty())
            lines.append(s.SuffixTag);
        return lines;
    }

    // Only row 0 becomes the bold header row and the body then starts at row 1, so any further
    // fixed rows appear as ordinary rows with the fixed background.
    if (grid.FixedRows() > 0 && grid.IncludeFixedCells && grid.RowCount() > 0) {
        lines.append(QStringLiteral("<tr>"));
        for (int c = startCol; c < grid.ColCount(); ++c) {
            const int realCol = grid.DataColumnIndex(c);
            QString text = CellHtml(grid, realCol, 0);
            if (text.isEmpty())
                text = QStringLiteral("<br>");
            // Here alignment is computed even for an empty cell, unlike in the body.
            lines.append(QStringLiteral("<td") + nowrap + AlignmentAttribute(grid, realCol, 0) +
                         fixedBackground + QStringLiteral("><B>") + text +
                         QStringLiteral("</B></td>"));
        }
        lines.append(QStringLiteral("</tr>"));
        startRow = 1;
    }

    for (int row = startRow; row < grid.RowCount(); ++row) {
        lines.append(QStringLiteral("<tr>"));
        for (int c = startCol; c < grid.ColCount(); ++c) {
            const int realCol = grid.DataColumnIndex(c);
            QString text = CellHtml(grid, realCol, row);
            const QString alignment =
                text.isEmpty() ? QString() : AlignmentAttribute(grid, realCol, row);
            QString background, fontOpen, fontClose, styleOpen, styleClose;
            // Fixed cells, tested by unmapped column index, take the fixed background and skip the
            // colour and font callbacks.
            if (row < grid.FixedRows() || c < grid.FixedCols()) {
                background = fixedBackground;
            } else {
                TColor brush = clNone;
                TColor fontColor = clNone;
                // The font starts plain, so only what GetCellColor sets is written. Colours are
                // kept only with SaveColor, and styles only with SaveFonts.
                QFont font;
                font.setBold(false);
                font.setItalic(false);
                font.setUnderline(false);
                grid.GetCellColor(realCol, row, 0, brush, font, fontColor);
                if (brush != clNone && s.SaveColor)
                    background = QStringLiteral(" BGCOLOR=") + Quoted(HexColor(brush));
                if (fontColor != clNone && s.SaveColor) {
                    fontOpen = QStringLiteral("<font color=") + Quoted(HexColor(fontColor)) +
                               QLatin1Char('>');
                    fontClose = QStringLiteral("</font>");
                }
                if (s.SaveFonts) {
                    if (font.bold()) {
                        styleOpen += QStringLiteral("<B>");
                        // Closing tags are prepended so they close in reverse order, for example
                        // <B><I>text</I></B>.
                        styleClose.prepend(QStringLiteral("</B>"));
                    }
                    if (font.italic()) {
                        styleOpen += QStringLiteral("<I>");
                        styleClose.prepend(QStringLiteral("</I>"));
                    }
                    if (font.underline()) {
                        styleOpen += QStringLiteral("<U>");
                        styleClose.prepend(QStringLiteral("</U>"));
                    }
                }
            }
            if (text.isEmpty())
                text = QStringLiteral("<br>");
            lines.append(QStringLiteral("<td") + nowrap + alignment + background +
                         QLatin1Char('>') + fontOpen + styleOpen + text + styleClose + fontClose +
                         QStringLiteral("</td>"));
        }
        lines.append(QStringLiteral("</tr>"));
    }
    lines.append(QStringLiteral("</table><p>"));
    if (!s.SuffixTag.isEmpty())
        lines.append(s.SuffixTag);
    return lines;
}

namespace {

// The lines of a header or footer file, or nothing when it cannot be read.
QByteArray IncludedFile(const QString& name) {
    // Turns every LF or CR LF into CR LF. For example, a LF b LF splits into a, b and an empty
    // piece, which gives a CRLF b CRLF CRLF, and the chop leaves a CRLF b CRLF. A file without a
    // final LF gains one CR LF.
    if (name.isEmpty())
        return {};
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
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

void SaveToHTML(TExtGridData& grid, const QString& fileName) {
    const QStringList lines = HtmlLines(grid);
    QByteArray bytes = IncludedFile(grid.HTMLSettings.HeaderFile);
    qsizetype size = bytes.size();
    for (const QString& line : lines)
        size += line.size() + 2;
    // The estimate counts UTF-16 units; one eighth more leaves room for characters that take
    // several UTF-8 bytes.
    bytes.reserve(size + size / 8);
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    bytes += IncludedFile(grid.HTMLSettings.FooterFile);
    if (!writeFileAtomically(fileName, bytes, nullptr, AtomicFileWriter::Access::Shared))
        throw EExtGridError(QStringLiteral("Cannot create file ") + fileName);
}

} // namespace ExtGridHtml
