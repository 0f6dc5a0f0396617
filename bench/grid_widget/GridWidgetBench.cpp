// Benchmark of the grid widget on an inbox: 100,000 message rows of 27 columns in a 1600 x 1000
// viewport on the offscreen platform. In the same run and with the same font and texts, Qt's
// QTableView over a plain table model does the same work: paint the whole view 200 times and
// scroll page by page through 2,000 rows, the rounds of the grid and its peers taken in turns.
// It does so twice: with its default delegate, which elides every overflowing text, and with a
// lean delegate that clips each text with one drawText, as the grid does. A last figure compares
// a paint with and without one visible cell of 100 KB of text. The editing figures make 10,000
// cell edits through the keyboard (type, Enter, move down) against QTableView's default
// delegate, and open an editor on the first and on the last row of a sorted grid.
#include "ExtStringGrid.h"
#include "GridEditing.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 27;
constexpr int kPaints = 200;
constexpr int kScrollRows = 2000;
constexpr int kRounds = 3;
constexpr int kRowHeight = 21; // without its grid line
const QSize kViewport(1600, 1000);

// --- the inbox ----------------------------------------------------------------------------

const QStringList kNames = {"João Silva",      "Maria Santos",  "José Oliveira", "Ana Souza",
                            "Carlos Lima",     "Adriana Gomes", "Paulo Ribeiro", "Juliana Araújo",
                            "Márcia Carvalho", "Pedro Melo",    "Luís Barbosa",  "Patrícia Simões"};
const QStringList kDomains = {"uol.com.br",  "terra.com.br", "bol.com.br",
                              "hotmail.com", "ofertas.net",  "spam-lotto.biz"};
const QStringList kSubjects = {
    "Promoção imperdível só hoje",    "Reunião de amanhã às %1h",
    "Você ganhou um prêmio de R$ %1", "Fatura de março nº %1",
    "Relatório mensal — versão %1",   "Fwd: fotos da viagem a Florianópolis",
    "Última chance: 70% off",         "Seu pedido %1 foi enviado"};
const QStringList kAccounts = {"Casa", "Trabalho", "Escritório", "Família"};
const QStringList kTitles = {
    "",     "Lida",          "",      "Vírus", "Remetente",       "Assunto",  "Kb",
    "Data", "Destinatários", "Conta", "Nº",    "Usuário",         "Senha",    "POP3",
    "Erro", "Estado",        "Anexo", "Linha", "E-mail da conta", "Favorito", "Programa"};
const int kWidths[kCols] = {20, 40, 24,  40, 220, 300, 40,  80, 180, 70,  40,  70,  70, 120,
                            40, 60, 120, 40, 160, 50,  160, 40, 160, 160, 160, 220, 40};

QString Pick(std::mt19937& rng, const QStringList& list) {
    return list[int(rng() % uint32_t(list.size()))];
}

std::vector<QStringList> BuildInbox() {
    std::mt19937 rng(314159);
    std::vector<QStringList> rows;
    rows.reserve(kRows + 1);
    QStringList titles = kTitles;
    while (titles.size() < kCols)
        titles.append(QString());
    rows.push_back(titles);
    for (int r = 1; r <= kRows; ++r) {
        const QString name = Pick(rng, kNames);
        const QString from = name.section(u' ', 0, 0).toLower() + QString::number(rng() % 100) +
                             u'@' + Pick(rng, kDomains);
        const QString account = Pick(rng, kAccounts);
        const QString accountMail = account.toLower() + QStringLiteral("@exemplo.com.br");
        QString subject = Pick(rng, kSubjects);
        if (subject.contains(QStringLiteral("%1")))
            subject = subject.arg(rng() % 10000);
        rows.push_back({rng() % 4 == 0 ? "T" : "F",
                        rng() % 2 ? "Lida" : "",
                        "",
                        rng() % 50 == 0 ? "Vírus" : "",
                        name + QStringLiteral(" <") + from + u'>',
                        subject,
                        QString::number(1 + rng() % 5000),
                        QStringLiteral("%1/%2/2003")
                            .arg(1 + rng() % 28, 2, 10, QChar(u'0'))
                            .arg(1 + rng() % 12, 2, 10, QChar(u'0')),
                        accountMail,
                        account,
                        QString::number(r % 300 + 1),
                        account.toLower(),
                        QStringLiteral("**********"),
                        QStringLiteral("pop.") + Pick(rng, kDomains),
                        "",
                        rng() % 5 == 0 ? "Marcada" : "",
                        rng() % 8 == 0 ? QStringLiteral("documento_%1.pdf").arg(rng() % 100) : "",
                        QString::number(r),
                        accountMail,
                        rng() % 20 == 0 ? "S" : "",
                        "Microsoft Outlook Express 6.00.2800.1106",
                        rng() % 2 ? "Lida" : "",
                        accountMail,
                        from,
                        QStringLiteral("<") + from + u'>',
                        name + QStringLiteral(" <") + from + u'>',
                        rng() % 10 == 0 ? "Y" : "N"});
    }
    return rows;
}

// The peer's model: the same texts, row 0 as the header.
class InboxModel : public QAbstractTableModel {
public:
    explicit InboxModel(const std::vector<QStringList>& rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size()) - 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kCols;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_rows[size_t(index.row()) + 1][index.column()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        return m_rows[0][section];
    }
    void setEditable(bool on) { m_editable = on; }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractTableModel::flags(index) |
               (m_editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole)
            return false;
        setText(index.row(), index.column(), value.toString());
        return true;
    }
    QString text(int row, int col) const { return m_rows[size_t(row) + 1][col]; }
    void setText(int row, int col, const QString& text) {
        m_rows[size_t(row) + 1][col] = text;
        Q_EMIT dataChanged(index(row, col), index(row, col));
    }

private:
    std::vector<QStringList> m_rows;
    bool m_editable = false;
};

// The peer's lean delegate: the selection's background, then the text clipped to its cell with
// one drawText, as the grid paints a plain cell.
class LeanDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                 : option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
    }
};

// --- measuring ---------------------------------------------------------------------------

// The best of a few rounds, so that a busy moment of the machine does not decide.
double BestSeconds(const std::function<void()>& work) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

// The best of a few rounds of each piece of work, taken in turns: on a shared machine the load
// changes over seconds, and running all rounds of one before the other would hand one of them
// the quiet moment.
std::vector<double> BestSecondsInTurns(const std::vector<std::function<void()>>& works) {
    constexpr int kTurnRounds = 5;
    std::vector<double> best(works.size(), 1e30);
    for (int round = 0; round < kTurnRounds; ++round) {
        for (size_t i = 0; i < works.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            works[i]();
            best[i] = std::min(best[i], double(timer.nsecsElapsed()) / 1e9);
        }
    }
    return best;
}

// Sizes the widget so that its viewport is exactly kViewport.
void FitViewport(QAbstractScrollArea& view, QWidget* inner) {
    view.resize(kViewport);
    view.show();
    QApplication::processEvents();
    const QSize extra = view.size() - inner->size();
    view.resize(kViewport + extra);
    QApplication::processEvents();
}

// Paints the whole widget into an image: the cost of painting alone, without the platform's
// flushing of the window, which is the same for both and would only add noise.
void Paint(QWidget& widget) {
    static QImage target(kViewport + QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
    widget.render(&target);
}

void PaintAll(QWidget& widget) {
    for (int i = 0; i < kPaints; ++i)
        Paint(widget);
}

// Pages through the first kScrollRows rows, repainting after every page.
void ScrollPages(QAbstractScrollArea& view, const std::function<int()>& topRow) {
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(0);
    Paint(view);
    while (topRow() < kScrollRows) {
        bar->setValue(bar->value() + bar->pageStep());
        Paint(view);
    }
    bar->setValue(0);
}

int g_missed = 0;

void Report(const char* what, double qor, const char* peerName, double peer, double target) {
    const double ratio = qor / peer;
    const bool ok = ratio <= target;
    if (!ok)
        ++g_missed;
    std::printf("%-36s Qor %8.3f s   %-16s %8.3f s   ratio %6.3f (target <= %.1f)  %s\n", what, qor,
                peerName, peer, ratio, target, ok ? "ok" : "MISSED");
}

// A QTableView laid out as the grid: same font, row height, column widths and area.
void SetUpTable(QTableView& table, QAbstractItemModel& model, const QFont& font) {
    table.setFont(font);
    table.setModel(&model);
    table.verticalHeader()->hide();
    table.verticalHeader()->setMinimumSectionSize(1);
    table.verticalHeader()->setDefaultSectionSize(kRowHeight + 1);
    table.horizontalHeader()->setFont(font);
    table.horizontalHeader()->setFixedHeight(kRowHeight + 1);
    for (int c = 0; c < kCols; ++c)
        table.setColumnWidth(c, kWidths[c] + 1);
    // The peer's viewport and header together fill the same 1600 x 1000 area.
    FitViewport(table, table.viewport());
    table.resize(table.size() - QSize(0, kRowHeight + 1));
    QApplication::processEvents();
}

int TableTopRow(const QTableView& table) {
    return table.rowAt(0) < 0 ? 0 : table.rowAt(0);
}

constexpr int kEdits = 10000;
constexpr int kOpens = 2000;

// One key, pressed and released, to a widget.
void Key(QWidget& target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &release);
}

// kEdits edits from the current cell down a column: "1" opens the editor with that text, "2"
// goes into the editor, Enter writes the cell, Down moves to the next row. editor() gives the
// open editor (nullptr when none).
void TypeEdits(QWidget& view, const std::function<QWidget*()>& editor) {
    for (int i = 0; i < kEdits; ++i) {
        Key(view, Qt::Key_1, QStringLiteral("1"));
        QWidget* open = editor();
        if (!open)
            return;
        Key(*open, Qt::Key_2, QStringLiteral("2"));
        Key(*open, Qt::Key_Return);
        // A closed editor that is deleted later goes now, as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Key(view, Qt::Key_Down);
    }
}

QString HugeText() {
    const QString words =
        QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit ");
    QString text;
    text.reserve(100 * 1024 + words.size());
    while (text.size() < 100 * 1024)
        text += words;
    text.truncate(100 * 1024);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    QApplication::setFont(font);
    const std::vector<QStringList> inbox = BuildInbox();
    std::printf("inbox: %d rows of %d columns, viewport %dx%d, %d paints, %d rows scrolled\n",
                kRows, kCols, kViewport.width(), kViewport.height(), kPaints, kScrollRows);

    TExtStringGrid grid;
    grid.setFont(font);
    ExtGridData& d = grid.Data();
    d.BeginUpdate();
    d.SetColCount(kCols);
    d.SetRowCount(kRows + 1);
    d.SetFixedCols(0);
    d.SetFixedRows(1);
    d.FixedFont = font;
    d.EnableHTML = false; // mail texts are drawn literally
    for (int c = 0; c < kCols; ++c)
        d.SetColWidths(c, kWidths[c]);
    for (int r = 0; r <= kRows; ++r)
        d.SetRowTexts(r, inbox[size_t(r)]);
    d.EndUpdate();
    FitViewport(grid, grid.viewport());

    InboxModel model(inbox);
    QTableView table;
    SetUpTable(table, model, font);
    QTableView leanTable;
    LeanDelegate leanDelegate;
    leanTable.setItemDelegate(&leanDelegate);
    SetUpTable(leanTable, model, font);

    const std::vector<double> paints = BestSecondsInTurns(
        {[&] { PaintAll(grid); }, [&] { PaintAll(table); }, [&] { PaintAll(leanTable); }});
    const double qorPaint = paints[0];
    const double peerPaint = paints[1];
    const double leanPaint = paints[2];
    Report("paint the whole view 200 times", qorPaint, "QTableView", peerPaint, 1.0);
    Report("paint the whole view 200 times", qorPaint, "lean QTableView", leanPaint, 0.8);

    const std::vector<double> scrolls = BestSecondsInTurns({
        [&] { ScrollPages(grid, [&] { return grid.TopRow() - 1; }); },
        [&] { ScrollPages(table, [&] { return TableTopRow(table); }); },
        [&] { ScrollPages(leanTable, [&] { return TableTopRow(leanTable); }); },
    });
    const double qorScroll = scrolls[0];
    const double peerScroll = scrolls[1];
    const double leanScroll = scrolls[2];
    Report("scroll 2,000 rows page by page", qorScroll, "QTableView", peerScroll, 1.0);
    Report("scroll 2,000 rows page by page", qorScroll, "lean QTableView", leanScroll, 0.8);

    // Editing: the same edits in both, from row 1 of the subject column.
    grid.SetOptions(grid.Options() | TExtStringGrid::goEditing);
    table.setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    model.setEditable(true);
    const double qorEdit = BestSeconds([&] {
        grid.SelectCell(5, 1);
        TypeEdits(grid, [&] { return grid.Editing().ActiveEditor(); });
    });
    const double peerEdit = BestSeconds([&] {
        table.setCurrentIndex(model.index(0, 5));
        TypeEdits(table, [&]() -> QWidget* {
            for (QLineEdit* e : table.viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    return e;
            return nullptr;
        });
    });
    if (d.Cells(5, kEdits) != QLatin1String("12") || model.text(kEdits - 1, 5) != "12") {
        std::printf("editing: the edits did not reach the cells\n");
        ++g_missed;
    }
    Report("10,000 cell edits by keyboard", qorEdit, "QTableView", peerEdit, 1.0);

    // Opening and closing an editor on the first and on the last row of the sorted grid.
    d.SetSortColumn(5);
    d.QSort();
    // A few milliseconds each, so taken in turns (a busy moment weighs on both alike); moving
    // to the row is left out, only the opens are timed.
    double first = 1e30, last = 1e30;
    for (int round = 0; round < 5; ++round) {
        for (const int row : {1, kRows}) {
            grid.SelectCell(5, row);
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < kOpens; ++i) {
                grid.Editing().ShowEditor();
                grid.Editing().CloseEditor(false);
            }
            double& best = row == 1 ? first : last;
            best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
        }
    }
    {
        const double ratio = last / first;
        const bool ok = ratio <= 1.1;
        if (!ok)
            ++g_missed;
        std::printf("%-36s last %8.3f s   first %8.3f s   ratio %6.3f (target <= 1.1)  %s\n",
                    "2,000 editor opens, sorted grid", last, first, ratio, ok ? "ok" : "MISSED");
    }
    grid.SetOptions(grid.Options() & ~TExtStringGrid::goEditing);

    // One visible subject of 100 KB.
    const QString huge = HugeText();
    d.SetCells(5, 3, huge);
    model.setText(2, 5, huge);
    const double peerHuge = BestSeconds([&] { PaintAll(table); });
    std::printf("(QTableView with the 100 KB cell: ratio %.3f to its plain view)\n",
                peerHuge / peerPaint);
    // The long cell as it is, shortened with "...", right-aligned and word-wrapped.
    struct Mode {
        const char* what;
        std::function<void(bool)> set;
    };
    const Mode modes[] = {
        {"100 KB cell", [](bool) {}},
        {"100 KB cell, shortened", [&](bool on) { grid.SetEnhTextSize(on); }},
        {"100 KB cell, right-aligned",
         [&](bool on) {
             d.OnGetAlignment = on ? std::function<void(int, int, TAlignment&)>(
                                         [](int, int, TAlignment& a) { a = taRightJustify; })
                                   : nullptr;
         }},
        {"100 KB cell, word-wrapped", [&](bool on) { d.WordWrap = on; }},
    };
    for (const Mode& mode : modes) {
        mode.set(true);
        d.SetCells(5, 3, QString());
        const double plain = BestSeconds([&] { PaintAll(grid); });
        d.SetCells(5, 3, huge);
        const double withHuge = BestSeconds([&] { PaintAll(grid); });
        mode.set(false);
        const double ratio = withHuge / plain;
        const bool ok = ratio <= 2.0;
        if (!ok)
            ++g_missed;
        std::printf("%-36s Qor %8.3f s   without it %8.3f s   ratio %6.3f (target <= 2.0)  %s\n",
                    mode.what, withHuge, plain, ratio, ok ? "ok" : "MISSED");
    }
    return g_missed == 0 ? 0 : 2;
}
