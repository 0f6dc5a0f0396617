// Automatic sizing of columns and rows, and the stretch of the last column.
#include "ExtStringGrid.h"
#include "ExtUtil.h"
#include "MiniHtml.h"
#include "RtfReader.h"

#include <QFontMetrics>
#include <algorithm>

QFont TExtStringGrid::cellFont(int realCol, int row) {
    const int col = data_->DisplayColumnIndex(realCol);
    QFont font = isFixedZone(col, row) ? data_->FixedFont : this->font();
    TColor brush = color_;
    TColor textColor = fontColor_;
    data_->GetCellColor(realCol, row, isFixedZone(col, row) ? gdFixed : 0, brush, font, textColor);
    return font;
}

QSize TExtStringGrid::CellTextExtent(int realCol, int row) {
    TMeasureCanvas canvas(cellFont(realCol, row));
    QString text = data_->Cells(realCol, row);
    const int kind = ExtUtil::DetectTextKind(text, data_->EnableHTML);
    if (kind == ExtUtil::tkHtml) {
        THTMLDrawParams params;
        params.rect = {0, 0, 65535, 65535};
        params.images = images_;
        params.measureOnly = true;
        params.selected = true;
        params.linkColor = data_->URLColor;
        THTMLDrawResult result;
        DrawHTMLText(canvas, text, params, result);
        return QSize(result.xSize, result.ySize);
    }
    if (kind == ExtUtil::tkRichText)
        text = RtfToPlainText(text);
    int width = 0;
    int lines = 0;
    do {
        QString line = ExtUtil::TakeFirstLine(text, data_->Multilinecells);
        if (data_->URLShow && !data_->URLFull)
            ExtUtil::StripUrlProtocol(line);
        width = std::max(width, canvas.textWidth(line));
        ++lines;
    } while (!text.isEmpty() && lines < 10000);
    return QSize(width, canvas.textHeight(QStringLiteral("gh")) * std::max(1, lines));
}

void TExtStringGrid::AutoSizeCol(int col, bool onlyGrow) {
    const int realCol = data_->DataColumnIndex(col);
    if (realCol < 0)
        return;
    int widest = 0;
    for (int row = 0; row < data_->RowCount(); ++row) {
        const int width =
            CellTextExtent(realCol, row).width() + data_->GetCellGraphicSize(realCol, row).width();
        widest = std::max(widest, width);
    }
    const int width = widest + 4;
    if (!onlyGrow || width > data_->ColWidths(col))
        data_->SetColWidths(col, width);
}

void TExtStringGrid::AutoSizeColumns(bool doFixedCols, int extra) {
    const int first = doFixedCols ? 0 : data_->FixedCols();
    for (int col = first; col < data_->ColCount(); ++col) {
        AutoSizeCol(col);
        data_->SetColWidths(col, std::max(0, data_->ColWidths(col) + extra));
    }
}

void TExtStringGrid::AutoSizeRow(int row) {
    if (row < 0 || row >= data_->RowCount())
        return;
    int height = data_->DefaultRowHeight();
    for (int col = 0; col < data_->ColCount(); ++col) {
        const int realCol = data_->DataColumnIndex(col);
        const int width = std::max(1, data_->ColWidths(col) - 4);
        QString text = data_->Cells(realCol, row);
        const int kind = ExtUtil::DetectTextKind(text, data_->EnableHTML);
        int h = 0;
        if (kind == ExtUtil::tkHtml) {
            TMeasureCanvas canvas(cellFont(realCol, row));
            THTMLDrawParams params;
            params.rect = {0, 0, width, 65535};
            params.images = images_;
            params.measureOnly = true;
            params.selected = true;
            THTMLDrawResult result;
            DrawHTMLText(canvas, text, params, result);
            h = result.ySize;
        } else {
            if (kind == ExtUtil::tkRichText)
                text = RtfToPlainText(text);
            const QFontMetrics metrics(cellFont(realCol, row));
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(u'\r', u'\n');
            h = metrics.boundingRect(QRect(0, 0, width, 65535), Qt::TextWordWrap, text).height();
        }
        h += data_->GetCellGraphicSize(realCol, row).height();
        if (h + 2 > height)
            height = h + 4;
    }
    data_->SetRowHeights(row, height);
}

void TExtStringGrid::SetRowLines(int row, int lines, int extra) {
    if (row < 0 || row >= data_->RowCount())
        return;
    const int h = QFontMetrics(font()).height();
    data_->SetRowHeights(row, std::max(0, (h + h / 4) * lines + extra));
}

void TExtStringGrid::StretchRightColumn() {
    if (!data_->ColumnSize.Stretch || data_->ColCount() < 1)
        return;
    const int client = viewport()->width();
    if (data_->ColCount() == 1) {
        data_->SetColWidths(0, std::max(0, client));
        return;
    }
    int used = 0;
    for (int col = 0; col < data_->ColCount() - 1; ++col)
        used += data_->ColWidths(col) + lineWidth();
    if (used < client)
        data_->SetColWidths(data_->ColCount() - 1, std::max(0, client - used - 1));
}

void TExtStringGrid::SetFixedColWidth(int width) {
    for (int col = 0; col < std::min(data_->FixedCols(), data_->ColCount()); ++col)
        data_->SetColWidths(col, std::max(0, width));
}

void TExtStringGrid::SetFixedRowHeight(int height) {
    for (int row = 0; row < std::min(data_->FixedRows(), data_->RowCount()); ++row)
        data_->SetRowHeights(row, std::max(0, height));
}

void TExtStringGrid::SetAutoSize(bool on) {
    data_->AutoSize = on;
    if (on)
        AutoSizeColumns(false, 10);
}
