// Automatic sizing of columns and rows, and the stretch of the last column.
#include "ExtStringGrid.h"
#include "ExtUtil.h"
#include "MiniHtml.h"
#include "RtfReader.h"

#include <QFontMetrics>
#include <algorithm>

// Starts from FixedFont in the fixed zone (tested by displayed column) or the widget's font, then
// lets GetCellColor change it for this cell; the brush and text colour it fills in are thrown
// away, so only the font counts for measuring.
QFont TExtStringGrid::cellFont(int realCol, int row) {
    const int col = m_data->DisplayColumnIndex(realCol);
    QFont font = isFixedZone(col, row) ? m_data->FixedFont : this->font();
    TColor brush = m_color;
    TColor textColor = m_fontColor;
    m_data->GetCellColor(realCol, row, isFixedZone(col, row) ? gdFixed : 0, brush, font, textColor);
    return font;
}

// HTML is measured by DrawHTMLText in measure-only mode, RTF is turned into plain text first, and
// any other text is taken line by line. The width is the widest line, and the height is the height
// of "gh" times the line count. For example, two lines whose widest is 40 px, with a line height
// of 15, give 40 x 30.
QSize TExtStringGrid::CellTextExtent(int realCol, int row) {
    MeasureCanvas canvas(cellFont(realCol, row));
    QString text = m_data->Cells(realCol, row);
    const int kind = ExtUtil::DetectTextKind(text, m_data->EnableHTML);
    if (kind == ExtUtil::tkHtml) {
        HtmlDrawParams params;
        // A 65535-pixel square leaves the HTML room enough that its measured size is not limited
        // by the rectangle.
        params.rect = {0, 0, 65535, 65535};
        params.images = m_images;
        params.measureOnly = true;
        params.selected = true;
        params.linkColor = m_data->URLColor;
        HtmlDrawResult result;
        DrawHTMLText(canvas, text, params, result);
        return QSize(result.xSize, result.ySize);
    }
    if (kind == ExtUtil::tkRichText)
        text = RtfToPlainText(text);
    int width = 0;
    int lines = 0;
    do {
        QString line = ExtUtil::TakeFirstLine(text, m_data->Multilinecells);
        // With URLs shown but not in full, the line is measured without its protocol.
        if (m_data->URLShow && !m_data->URLFull)
            ExtUtil::StripUrlProtocol(line);
        width = std::max(width, canvas.textWidth(line));
        ++lines;
    } while (!text.isEmpty() && lines < 10000);
    return QSize(width, canvas.textHeight(QStringLiteral("gh")) * std::max(1, lines));
}

// A displayed column with no real column (negative index) is left alone. Every row, fixed ones
// included, adds its text width and graphic width, and 4 px of padding goes on top: a widest cell
// of 96 px gives 100. With onlyGrow a column that is already wider keeps its width.
void TExtStringGrid::AutoSizeCol(int col, bool onlyGrow) {
    const int realCol = m_data->DataColumnIndex(col);
    if (realCol < 0)
        return;
    int widest = 0;
    for (int row = 0; row < m_data->RowCount(); ++row) {
        const int width =
            CellTextExtent(realCol, row).width() + m_data->GetCellGraphicSize(realCol, row).width();
        widest = std::max(widest, width);
    }
    const int width = widest + 4;
    if (!onlyGrow || width > m_data->ColWidths(col))
        m_data->SetColWidths(col, width);
}

void TExtStringGrid::AutoSizeColumns(bool doFixedCols, int extra) {
    const int first = doFixedCols ? 0 : m_data->FixedCols();
    for (int col = first; col < m_data->ColCount(); ++col) {
        AutoSizeCol(col);
        // Extra is added after auto-sizing and the sum is clamped at 0, so a negative extra
        // narrows a column but never below zero.
        m_data->SetColWidths(col, std::max(0, m_data->ColWidths(col) + extra));
    }
}

void TExtStringGrid::AutoSizeRow(int row) {
    if (row < 0 || row >= m_data->RowCount())
        return;
    // The height never drops below DefaultRowHeight; a cell raises it only when its height plus 2
    // exceeds the current value, and then sets it to that height plus 4. With a default of 20, a
    // cell 17 high leaves 20, while one 19 high gives 23.
    int height = m_data->DefaultRowHeight();
    for (int col = 0; col < m_data->ColCount(); ++col) {
        const int realCol = m_data->DataColumnIndex(col);
        // Text wraps at the column width less the same 4 px of padding, with at least 1 px.
        const int width = std::max(1, m_data->ColWidths(col) - 4);
        QString text = m_data->Cells(realCol, row);
        const int kind = ExtUtil::DetectTextKind(text, m_data->EnableHTML);
        int h = 0;
        if (kind == ExtUtil::tkHtml) {
            MeasureCanvas canvas(cellFont(realCol, row));
            HtmlDrawParams params;
            params.rect = {0, 0, width, 65535};
            params.images = m_images;
            params.measureOnly = true;
            params.selected = true;
            HtmlDrawResult result;
            DrawHTMLText(canvas, text, params, result);
            h = result.ySize;
        } else {
            if (kind == ExtUtil::tkRichText)
                text = RtfToPlainText(text);
            const QFontMetrics metrics(cellFont(realCol, row));
            // CR LF and lone CR become LF so each break is counted once by boundingRect.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(u'\r', u'\n');
            h = metrics.boundingRect(QRect(0, 0, width, 65535), Qt::TextWordWrap, text).height();
        }
        h += m_data->GetCellGraphicSize(realCol, row).height();
        if (h + 2 > height)
            height = h + 4;
    }
    m_data->SetRowHeights(row, height);
}

void TExtStringGrid::SetRowLines(int row, int lines, int extra) {
    if (row < 0 || row >= m_data->RowCount())
        return;
    const int h = QFontMetrics(font()).height();
    // Each line takes the font height plus a quarter: with a height of 16 and 3 lines plus 2
    // extra, that is 20 * 3 + 2 = 62. The widget's font is used, not FixedFont.
    m_data->SetRowHeights(row, std::max(0, (h + h / 4) * lines + extra));
}

void TExtStringGrid::StretchRightColumn() {
    if (!m_data->ColumnSize.Stretch || m_data->ColCount() < 1)
        return;
    // A single column takes the whole viewport width.
    const int client = viewport()->width();
    if (m_data->ColCount() == 1) {
        m_data->SetColWidths(0, std::max(0, client));
        return;
    }
    int used = 0;
    // Every column but the last counts its width plus one grid line.
    for (int col = 0; col < m_data->ColCount() - 1; ++col)
        used += m_data->ColWidths(col) + lineWidth();
    // The last column gets what is left less 1 px, and keeps its width when nothing is left. With
    // a client width of 500 and columns of 100 and 150 with 1 px lines, used is 252 and the last
    // column gets 247.
    if (used < client)
        m_data->SetColWidths(m_data->ColCount() - 1, std::max(0, client - used - 1));
}

void TExtStringGrid::SetFixedColWidth(int width) {
    // The loop stops at ColCount, so fixed counts above the column count do no harm; negative
    // widths become 0.
    for (int col = 0; col < std::min(m_data->FixedCols(), m_data->ColCount()); ++col)
        m_data->SetColWidths(col, std::max(0, width));
}

void TExtStringGrid::SetFixedRowHeight(int height) {
    for (int row = 0; row < std::min(m_data->FixedRows(), m_data->RowCount()); ++row)
        m_data->SetRowHeights(row, std::max(0, height));
}

void TExtStringGrid::SetAutoSize(bool on) {
    m_data->AutoSize = on;
    // Switching on sizes only the non-fixed columns, each with 10 px extra; switching off leaves
    // the widths as they are.
    if (on)
        AutoSizeColumns(false, 10);
}
