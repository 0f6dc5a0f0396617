/*
 * Builds the header viewer: a read-only pane with the raw header of the selected inbox message,
 * above a three-column grid of the reasons the rules gave for it. The constructor reads
 * CurrentMessageRow once and takes the message index from that grid row. It uses that index both
 * to pick the header text and to fill the reason rows. Each show sets the titles in the current
 * language and then widens the columns to the text now in them.
 */
#include "UCabec.h"

#include "ExtStringGrid.h"
#include "GradientCaption.h"
#include "Language.h"
#include "MainState.h"
#include "MessageView.h"
#include "RowViews.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

// Starts with two rows, one of them fixed: a title row and one data row. The widths are starting
// sizes that FitReasonColumns only ever enlarges.
TExtStringGrid* MakeReasonGrid(QWidget* parent, ImageList* images, const char* name) {
    auto* grid = new TExtStringGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    ExtGridData& data = grid->Data();
    // Reasons quote the message: plain text only.
    data.EnableHTML = false;
    data.SetEnableGraphics(true);
    data.SetColCount(3);
    data.SetRowCount(2);
    data.SetFixedRows(1);
    data.SetFixedCols(0);
    grid->SetGridImages(images);
    const int widths[3] = {37, 69, 488};
    for (int c = 0; c < 3; ++c)
        data.SetColWidths(c, widths[c]);
    grid->SetOptions(grid->Options() | TExtStringGrid::goColSizing);
    return grid;
}

void SetReasonTitles(TExtStringGrid* grid, Language l) {
    ExtGridData& data = grid->Data();
    data.SetCells(1, 0, Pick(l, u"Item", u"Item"));
    data.SetCells(2, 0, Pick(l, u"Motivo da filtragem", u"Filters warning"));
}

void FitReasonColumns(TExtStringGrid* grid) {
    // Room around a text inside its cell: the cell's margins and the grid line.
    constexpr int kPadding = 10;
    // A reason quotes at most a subject: past this the column scrolls, and no more is measured.
    constexpr int kWidest = 2400;
    constexpr qsizetype kMeasured = 400;
    ExtGridData& data = grid->Data();
    const QFontMetrics fixed(data.FixedFont);
    const QFontMetrics normal(grid->font());
    for (int col = 1; col < data.ColCount(); ++col) {
        // Starts from the column's current width, so a column never shrinks here.
        int widest = data.ColWidths(col);
        for (int row = 0; row < data.RowCount(); ++row) {
            const QFontMetrics& metrics = row < data.FixedRows() ? fixed : normal;
            // Only the first 400 characters are measured, which bounds the cost of a very long
            // subject.
            const QString text = data.Cells(data.DataColumnIndex(col), row).left(kMeasured);
            widest = std::max(widest, metrics.horizontalAdvance(text) + kPadding);
        }
        // Capped at kWidest unless the column was already wider. A column at 488 whose text needs
        // 3000 ends at 2400, while one already at 2600 stays at 2600.
        data.SetColWidths(col, std::min(widest, std::max(kWidest, data.ColWidths(col))));
    }
}

TFCabec::TFCabec(MainState& state, ImageList* images, QWidget* parent)
    : QDialog(parent), m_state(state) {
    setObjectName(QStringLiteral("TFCabec"));
    auto* layout = new QVBoxLayout(this);
    RxGradientCaption1 = MakeGradientCaption(this);
    layout->addWidget(RxGradientCaption1);
    RE = new QPlainTextEdit(this);
    RE->setObjectName(QStringLiteral("RE"));
    RE->setReadOnly(true);
    RE->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(RE, 3);
    AdvCabec = MakeReasonGrid(this, images, "AdvCabec");
    layout->addWidget(AdvCabec, 2);
    resize(640, 520);

    // FormCreate: the header of the message and its reasons.
    const int row = m_state.CurrentMessageRow;
    bool ok = false;
    // Row 0 is the title row, so only data rows are read; a text that does not parse leaves ok
    // false.
    const int index = row > 0 && row < m_state.Adv.RowCount()
                          ? MessageRowView(m_state.Adv, row).messageIndexText().trimmed().toInt(&ok)
                          : 0;
    // Index 0 or an index past HeaderTexts leaves the pane empty.
    if (ok && index > 0 && index < m_state.HeaderTexts.size())
        RE->setPlainText(m_state.HeaderTexts.at(index));
    FillReasonRows(m_state, ok ? index : -1, AdvCabec->Data());
    AdvCabec->SelectCell(2, 1);
}

void TFCabec::showEvent(QShowEvent* event) {
    const Language l = m_state.LanguageFlag;
    const QString caption = Pick(l, u"Cabeçalho da mensagem e motivos da filtragem",
                                 u"Message header and filters warning");
    setWindowTitle(caption);
    RxGradientCaption1->setText(caption);
    // Titles go in before the fit, because the fit measures the title row too.
    SetReasonTitles(AdvCabec, l);
    FitReasonColumns(AdvCabec);
    QDialog::showEvent(event);
}
