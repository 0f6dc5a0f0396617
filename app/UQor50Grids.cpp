// The grids of the main window: their images, colours, alignment and sorting, the clicks and
// menus on them, and the ticks of the inbox with the count of marked messages.
#include "Prompter.h"
#include "UConfig.h"
#include "UEnviar.h"
#include "UQor50.h"

#include "DataFileSet.h"
#include "ExtStringGrid.h"
#include "GridColor.h"
#include "ImageList.h"
#include "RowViews.h"

#include "DesktopOpener.h"
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace {

constexpr TColor kTickedInboxColour = RGBColor(255, 255, 0);
constexpr TColor kTickedDeletedColour = RGBColor(0, 255, 255);

// One 16 x 16 picture of the grids, drawn by the program.
QImage DrawImage(int index) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto envelope = [&p](const QColor& paper, bool open) {
        p.setPen(QPen(QColor(70, 70, 70), 1));
        p.setBrush(paper);
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        if (open)
            p.drawPolyline(QPolygonF({{1.5, 4.5}, {8, 1}, {14.5, 4.5}}));
        p.drawPolyline(QPolygonF({{1.5, 4.5}, {8, 9.5}, {14.5, 4.5}}));
    };
    const auto clip = [&p] {
        p.setPen(QPen(QColor(40, 40, 160), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(10, 6, 4, 9), 2, 2);
    };
    switch (index) {
    case ImageOpenedNoAttachment:
        envelope(QColor(230, 230, 230), true);
        break;
    case ImageRead:
        envelope(QColor(255, 255, 230), false);
        break;
    case ImageMarked: // a red flag
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.drawLine(QPointF(4, 2), QPointF(4, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 30, 30));
        p.drawPolygon(QPolygonF({{4.5, 2}, {14, 5}, {4.5, 8.5}}));
        break;
    case ImageDeleted: // a red cross
        p.setPen(QPen(QColor(200, 20, 20), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case ImageOpenedWithAttachments:
        envelope(QColor(230, 230, 230), true);
        clip();
        break;
    case ImageAttachments:
        envelope(QColor(255, 255, 230), false);
        clip();
        break;
    case ImageVirus: { // a green bug
        p.setPen(QPen(QColor(0, 90, 0), 1.2));
        for (int leg = 0; leg < 3; ++leg) {
            const double y = 5 + leg * 3;
            p.drawLine(QPointF(2, y), QPointF(14, y));
        }
        p.setBrush(QColor(40, 170, 40));
        p.drawEllipse(QRectF(4, 3, 8, 11));
        break;
    }
    case ImageSize: { // a warning triangle
        p.setPen(QPen(QColor(120, 90, 0), 1));
        p.setBrush(QColor(255, 210, 0));
        p.drawPolygon(QPolygonF({{8, 1.5}, {15, 14.5}, {1, 14.5}}));
        p.setPen(QPen(Qt::black, 1.6));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
        break;
    }
    case ImageSent: // a closed envelope with a green tick: gone out and taken
        envelope(QColor(255, 255, 230), false);
        p.setPen(QPen(QColor(20, 140, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{6.5, 10.5}, {9.5, 13.5}, {15, 6.5}}));
        break;
    default:
        break;
    }
    return image;
}

// A row without a message (the one a deletion leaves for the next) sorts before every message;
// it goes back below them, where the deletion and the speed buttons expect it.
void KeepEmptyRowsLast(ExtGridData& grid) {
    grid.BeginUpdate();
    int target = grid.RowCount() - 1;
    for (int row = target; row >= grid.FixedRows(); --row) {
        if (MessageRowView(grid, row).holdsMessage())
            continue;
        for (int r = row; r < target; ++r)
            grid.SwapRows(r, r + 1);
        --target;
    }
    grid.EndUpdate();
}

} // namespace

// Keeps the speed buttons in step with the message grids.
class TFmain::GridWatch final : public ExtGridData::Listener {
public:
    explicit GridWatch(TFmain* owner) : m_owner(owner) {}
    void cellChanged(int realCol, int row) override {
        if (realCol == MessageRow::SizeKb && row == 1)
            m_owner->updateSpeedButtons();
    }
    void rowsChanged() override { m_owner->updateSpeedButtons(); }
    void countsChanged() override { m_owner->updateSpeedButtons(); }

private:
    TFmain* m_owner;
};

void TFmain::buildGridImages() {
    m_images = std::make_unique<ImageList>(16, 16);
    for (int index = 0; index <= LastGridImage; ++index)
        m_images->add(DrawImage(index));
}

void TFmain::wireGridEvents() {
    ExtGridData& adv = m_state.Adv;
    adv.OnGetCellColor = [this](int row, int, TGridDrawState, TColor& brush, QFont& font, TColor&) {
        const MessageRowView message(m_state.Adv, row);
        if (message.isTicked())
            brush = kTickedInboxColour;
        // Unread messages stand out in bold.
        if (row > 0 && message.holdsMessage() && !message.wasReadWhole())
            font.setBold(true);
    };
    m_state.AdvApagadas.OnGetCellColor = [this](int row, int, TGridDrawState, TColor& brush, QFont&,
                                                TColor&) {
        if (MessageRowView(m_state.AdvApagadas, row).isTicked())
            brush = kTickedDeletedColour;
    };
    const auto alignment = [](int, int col, TAlignment& a) {
        if (col == MessageRow::Tick)
            a = taCenter;
        else if (col == MessageRow::SizeKb)
            a = taRightJustify;
    };
    // A title click sorts by that column; the tick and picture columns are not sorted, and
    // nothing is sorted while a run works on the rows by their numbers.
    // The message the viewers and list actions work on stays the same message through a sort.
    auto currentIndex = std::make_shared<int>(-1);
    const auto canSort = [this, currentIndex](int col, bool& doSort) {
        if (col <= MessageRow::VirusImage || m_running)
            doSort = false;
        const int row = currentMessage();
        *currentIndex = row > 0 ? MessageRowView(m_state.Adv, row).messageIndex() : -1;
    };
    // Dates are written day first whatever the system's locale says.
    const auto formats = [](int col, TSortStyle& style, QString&, QString&) {
        if (col == MessageRow::Date)
            style = ssShortDateEU;
    };
    const auto onlyTicks = [](int realCol) {
        return [realCol](int, int col, bool& canEdit) { canEdit = col == realCol; };
    };
    for (ExtGridData* grid : {&m_state.Adv, &m_state.AdvApagadas}) {
        grid->OnGetAlignment = alignment;
        grid->SortShow = true;
        // Nothing is sorted until the user asks: the sort column starts on a hidden one, so
        // no title carries the sort mark.
        grid->SetSortColumn(MessageRow::MessageId);
        grid->OnCanSort = canSort;
        grid->OnGetFormat = formats;
        grid->OnClickSort = [grid](int) { KeepEmptyRowsLast(*grid); };
        grid->OnCanEditCell = onlyTicks(MessageRow::Tick);
    }
    m_state.Adv.OnClickSort = [this, currentIndex](int) {
        ExtGridData& adv = m_state.Adv;
        KeepEmptyRowsLast(adv);
        for (int row = 1; row < adv.RowCount() && *currentIndex > 0; ++row)
            if (isMessageRow(row) && MessageRowView(adv, row).messageIndex() == *currentIndex)
                m_state.CurrentMessageRow = row;
    };
    m_state.AdvContas.OnCanEditCell = onlyTicks(AccountRow::Selected);
    m_state.AdvContas.OnCanSort = [this](int, bool& doSort) {
        if (m_running)
            doSort = false;
    };
    m_state.AdvFiltros.OnCanEditCell = onlyTicks(FilterRule::Active);

    // Only a row that holds a message becomes the one the viewers and list actions work on.
    Adv->OnClickCell = [this](int row, int) {
        if (isMessageRow(row))
            m_state.CurrentMessageRow = row;
    };
    Adv->OnCheckBoxClick = [this](int col, int row, bool state) {
        if (col == MessageRow::Tick)
            AdvCheckBoxClick(col, row, state);
    };
    AdvContas->OnClickCell = [this](int row, int col) { AdvContasClickCell(row, col); };
    AdvContas->OnCheckBoxClick = [this](int col, int row, bool state) {
        if (col == AccountRow::Selected)
            AdvContasCheckBoxClick(col, row, state);
    };
    AdvFiltros->OnClickCell = [this](int row, int col) { AdvFiltrosClickCell(row, col); };
    AdvFiltros->OnCheckBoxClick = [this](int col, int row, bool state) {
        AdvFiltrosCheckBoxClick(col, row, state);
    };

    for (TExtStringGrid* grid : {Adv, AdvApagadas, AdvContas})
        grid->viewport()->installEventFilter(this);
    for (TExtStringGrid* grid : {Adv, AdvApagadas, AdvContas, AdvFiltros})
        grid->OnOpenLink = [this](const QString& link) { openLink(link, m_state.LanguageFlag); };

    m_gridWatch = std::make_unique<GridWatch>(this);
    m_state.Adv.AddListener(m_gridWatch.get());
    m_state.AdvApagadas.AddListener(m_gridWatch.get());
}

bool TFmain::eventFilter(QObject* watched, QEvent* event) {
    const auto is = [watched](TExtStringGrid* grid) { return grid && watched == grid->viewport(); };
    if (event->type() == QEvent::ContextMenu) {
        const QPoint point = static_cast<QContextMenuEvent*>(event)->pos();
        if (is(Adv)) {
            AdvRightClick(point);
            return true;
        }
        if (is(AdvApagadas)) {
            AdvApagadasRightClick(point);
            return true;
        }
        if (is(AdvContas)) {
            AdvContasRightClick(point);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && is(Adv)) {
        AdvDoubleClick(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    } else if (event->type() == QEvent::MouseButtonDblClick && is(AdvContas)) {
        const QPoint cell =
            AdvContas->CellFromPoint(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (cell.y() > 0) {
            m_state.CurrentAccountRow = cell.y();
            alterAccount();
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFmain::isOpenableLink(const QString& link) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool TFmain::openLink(const QString& link, Language language) {
    return isOpenableLink(link) && DesktopOpener::Open(QUrl(link.trimmed()), language);
}

int TFmain::gridRowAt(TExtStringGrid* grid, const QPoint& viewportPoint) const {
    return grid->CellFromPoint(viewportPoint).y();
}

void TFmain::AdvRightClick(const QPoint& point) {
    // Outside the rows (the title row, below the last row) the grid has no menu.
    // During a check the menu is withdrawn. A row without a message (the empty row a check
    // leaves at the end) still offers the menu's marking of all messages, but does not
    // become the message the viewers and list actions work on.
    const int row = gridRowAt(Adv, point);
    if (row <= 0 || !m_inboxMenuEnabled)
        return;
    if (isMessageRow(row))
        m_state.CurrentMessageRow = row;
    PopupMenu1->popup(Adv->viewport()->mapToGlobal(point));
}

void TFmain::AdvDoubleClick(const QPoint& point) {
    const int row = gridRowAt(Adv, point);
    if (!isMessageRow(row) || !m_inboxMenuEnabled)
        return;
    m_state.CurrentMessageRow = row;
    PopupMenu1->popup(Adv->mapToGlobal(QPoint(250, 100)));
}

void TFmain::AdvApagadasRightClick(const QPoint& point) {
    DeletedGridRow = gridRowAt(AdvApagadas, point);
    // Whose domain: only a row that holds a message has one to ask about.
    Aquempertenceodomnio1->setEnabled(
        DeletedGridRow > 0 && DeletedGridRow < m_state.AdvApagadas.RowCount() &&
        MessageRowView(m_state.AdvApagadas, DeletedGridRow).holdsMessage());
    PopupMenu3->popup(AdvApagadas->viewport()->mapToGlobal(point));
}

void TFmain::AdvContasRightClick(const QPoint& point) {
    const QPoint cell = AdvContas->CellFromPoint(point);
    if (cell.y() > 0) {
        m_state.CurrentAccountRow = cell.y();
        m_state.CurrentAccountCol = m_state.AdvContas.DataColumnIndex(cell.x());
    }
    updateAccountActions();
    PopupMenu2->popup(AdvContas->viewport()->mapToGlobal(point));
}

void TFmain::PopupMenu1Popup() {
    // The viewer waits until no check or deletion holds the POP3 client and changes the rows.
    Vercorpodamensagem1->setEnabled(!m_running);
}

// --- ticks -------------------------------------------------------------------------------------

void TFmain::AdvCheckBoxClick(int, int, bool state) {
    if (state)
        ++m_state.MarkedCount;
    else if (m_state.MarkedCount > 0)
        --m_state.MarkedCount;
    updateDeleteButton();
}

void TFmain::Marcartodasasmensagens1Click() {
    ExtGridData& adv = m_state.Adv;
    adv.BeginUpdate();
    for (int row = 1; row < adv.RowCount(); ++row) {
        // Only rows that hold a message still on the server can be marked: the empty row of
        // an inbox at rest and deleted messages are left as they are.
        MessageRowWriter message(adv, row);
        if (!message.holdsMessage() || message.isDeleted())
            continue;
        const bool wasTicked = message.isTicked();
        if (!message.hasTickBox())
            message.addTickBox(false);
        message.setTicked(true);
        if (!wasTicked)
            AdvCheckBoxClick(MessageRow::Tick, row, true);
    }
    adv.EndUpdate();
    if (adv.RowCount() > 1)
        Adv->SelectCell(qMax(0, Adv->Col()), 1);
}

void TFmain::desmarcartodasasmensagens1Click() {
    ExtGridData& adv = m_state.Adv;
    adv.BeginUpdate();
    for (int row = 1; row < adv.RowCount(); ++row) {
        MessageRowWriter message(adv, row);
        if (!message.isTicked())
            continue;
        message.setTicked(false);
        AdvCheckBoxClick(MessageRow::Tick, row, false);
    }
    adv.EndUpdate();
    if (adv.RowCount() > 1)
        Adv->SelectCell(qMax(0, Adv->Col()), 1);
}

// --- the send window ---------------------------------------------------------------------------

void TFmain::Enviarmensagensaosselecionados1Click() {
    // The send window for the ticked rows of AdvApagadas; it lives while it is shown. Without a
    // deleted message there is nobody to write to.
    if (!MessageRowView(m_state.AdvApagadas, 1).holdsMessage())
        return;
    TFenviar window(m_state.AdvApagadas, m_state.LanguageFlag, Fconfig->dnsServer(), ImageList4(),
                    this);
    CurrentPrompter().exec(window);
}
