/*
 * Shows a modal statistics window over the main window's filter log, with bar charts by day and by
 * month, a pie of totals, two tables of senders and the log itself. The constructor builds every
 * widget, then sets texts in the main window's language, then computes the figures once and fills
 * each view from them. A wait indicator is shown until the window appears. The two bar charts page
 * through their categories by narrowing the category axis range. Right-clicking a sender row
 * stores that row; the menu actions then add the sender to the user's black list or favourites, or
 * look up its domain through the main window's state.
 */
#include "UEstati.h"

#include "ListEditing.h"
#include "Udominio.h"

#include "ExtStringGrid.h"
#include "GridErrorTexts.h"
#include "Language.h"
#include "LogGrids.h"
#include "LogTableModel.h"
#include "StatisticsTexts.h"
#include "TeachingTexts.h"
#include "UApres.h"
#include "UConfLog.h"
#include "UHelp.h"
#include "UQor50.h"

#include "Clock.h"
#include "DataFileSet.h"
#include "Prompter.h"
#include "StoredWords.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Used by the date edits and by the period chart's category labels, so FirstLogDate and
// LastLogDate, read from the edits, have the same form as the labels.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Returns the same pointer it is given, so a widget can be created, named and stored in one
// expression.
template <typename T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Puts three sets in one bar series, with a category axis below and a value axis on the left. Each
// new set's pointer is written through the given address so the caller's member points at it. Sets
// start without a label; ApplyStatisticsTexts gives them one.
QChartView* MakeBarChart(QWidget* parent, const char* name, std::array<QBarSet**, 3> sets,
                         std::array<const char*, 3> setNames) {
    auto* chart = new QChart;
    auto* series = new QBarSeries(chart);
    for (size_t i = 0; i < sets.size(); ++i) {
        *sets[i] = Named(new QBarSet(QString(), series), setNames[i]);
        series->append(*sets[i]);
    }
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis(chart);
    auto* values = new QValueAxis(chart);
    // Counts are whole numbers. The chart writes them in the language's way (localised
    // numbers) only for a format with a precision: "%d" would leave every label empty.
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = Named(new QChartView(chart, parent), name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(480, 300);
    return view;
}

// MakeBarChart adds one horizontal axis, so for its charts this finds the category axis; any other
// kind of axis gives null.
QBarCategoryAxis* CategoryAxis(QChartView* view) {
    const auto axes = view->chart()->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
}

QValueAxis* ValueAxis(QChartView* view) {
    const auto axes = view->chart()->axes(Qt::Vertical);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

// Fills the three sets with one value each per category and shows the first page.
void FillBars(QChartView* view, std::array<QBarSet*, 3> sets, const QStringList& labels,
              const std::vector<KindCounts>& counts) {
    // The largest single bar, which sets the value axis range and tick step below.
    qreal highest = 0;
    // Emptying the sets first makes a refill replace the old bars instead of adding to them.
    for (QBarSet* set : sets)
        set->remove(0, set->count());
    for (const KindCounts& c : counts) {
        sets[0]->append(c.deleted);
        sets[1]->append(c.marked);
        sets[2]->append(c.accepted);
        highest = std::max<qreal>({highest, qreal(c.deleted), qreal(c.marked), qreal(c.accepted)});
    }
    QBarCategoryAxis* axis = CategoryAxis(view);
    // Category i is paired with the i-th value in each set, so labels and counts must be in the
    // same order and of the same length.
    axis->clear();
    axis->append(labels);
    // Whole-number ticks: a step of 1, 2 or 5 times a power of ten, about five steps high.
    qreal step = 1;
    // Steps run 1, 2, 5, 10, 20, 50 and so on: a step whose digits start with 2 grows by 2.5, any
    // other by 2. For a highest bar of 37 the loop goes 1, 2, 5, 10 and stops at 10 since 3.7 is
    // not above 5; the range then ends at 40.
    while (highest / step > 5)
        step *= (QString::number(step).startsWith(u'2') ? 2.5 : 2);
    QValueAxis* values = ValueAxis(view);
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(step);
    // At least 1, so a chart of all zeros still has a usable axis; otherwise the top is rounded up
    // to a whole step.
    values->setRange(0, std::max<qreal>(1, std::ceil(highest / step) * step));
}

// The pie as large as lets every slice's label stand whole beside it: the chart cuts a label
// that reaches past its plot area. Without room for them even beside a small pie, the labels
// go; the legend says the same.
void FitPieToLabels(QChart* chart, QPieSeries* series) {
    // The chart's own geometry: a label starts 5 pixels from the pie at the end of an arm of
    // 0.15 radius (the default factor), and keeps a margin of a pixel or two.
    constexpr qreal kGap = 5 + 4;
    constexpr qreal kLargest = 0.7; // the chart's default
    constexpr qreal kSmallest = 0.3;
    const QRectF area = chart->plotArea();
    const qreal side = std::min(area.width(), area.height());
    // Before the chart is laid out the plot area can be empty; the pie is left unchanged until
    // plotAreaChanged brings a real size.
    if (side <= 0)
        return;
    qreal widest = 0, tallest = 0;
    for (const QPieSlice* slice : series->slices()) {
        // Zero slices get no label below, so their text must not shrink the pie.
        if (slice->value() <= 0)
            continue;
        const QFontMetricsF metrics(slice->labelFont());
        widest = std::max(widest, metrics.horizontalAdvance(slice->label()));
        tallest = std::max(tallest, metrics.height());
    }
    // The first slice's arm factor stands for all slices; with no slices the default 0.15 is used.
    const qreal arm =
        1 + (series->count() > 0 ? series->slices().first()->labelArmLengthFactor() : 0.15);
    // A label's outer edge lies radius × arm + gap + label size from the centre, and must stay
    // inside half the plot area. For a 600 × 400 area, labels 120 wide and 16 high, and arm 1.15:
    // (300 − 9 − 120) / 1.15 ≈ 148.7 and (200 − 9 − 16) / 1.15 ≈ 152.2, so radius ≈ 148.7.
    const qreal radius = std::min((area.width() / 2 - kGap - widest) / arm,
                                  (area.height() / 2 - kGap - tallest) / arm);
    // The pie size is a fraction of the smaller side: with the numbers above 297.4 / 400 ≈ 0.74,
    // capped to 0.7.
    const qreal size = std::min(kLargest, 2 * radius / side);
    // If a 300 × 300 area had 120-pixel labels, the radius would be about 18 and the size about
    // 0.12; that is under 0.3, so labels are hidden and the pie takes 0.7.
    const bool labels = size >= kSmallest;
    series->setPieSize(labels ? size : kLargest);
    for (QPieSlice* slice : series->slices())
        slice->setLabelVisible(labels && slice->value() > 0);
}

// Shows the groups [first, first + size) of a bar chart's categories.
void ShowGroups(QChartView* view, int first, int size) {
    QBarCategoryAxis* axis = CategoryAxis(view);
    const QStringList all = axis->categories();
    if (all.isEmpty())
        return;
    // Only the end is clamped to the last category; callers keep first within range. With 10
    // categories, first 7 and size 6, the range runs from category 7 to category 9.
    const int last = std::min<int>(int(all.size()) - 1, first + size - 1);
    // The range is set by category names, so the names must be unique, as the dates and month
    // names shown here are.
    axis->setRange(all[first], all[last]);
}

// Reads the shown range back from the axis by name; gives an empty list if either end is not a
// category or the ends are out of order.
QStringList VisibleGroups(QChartView* view) {
    QBarCategoryAxis* axis = CategoryAxis(view);
    const QStringList all = axis->categories();
    const qsizetype from = all.indexOf(axis->min());
    const qsizetype to = all.indexOf(axis->max());
    if (from < 0 || to < from)
        return {};
    return all.mid(from, to - from + 1);
}

// Builds a grid of the window's own: plain text, rows selected whole, nothing typed in.
TExtStringGrid* MakeSenderGrid(QWidget* parent, const char* name) {
    // Three columns and one fixed header row, with one empty row below until buildSendersGrid
    // fills it.
    auto* grid = Named(new TExtStringGrid(parent), name);
    ExtGridData& data = grid->Data();
    data.EnableHTML = false; // addresses come from messages
    data.SetColCount(3);
    data.SetRowCount(2);
    data.SetFixedCols(0);
    data.SetFixedRows(1);
    // Adds column resizing and whole-row selection to the grid's own options.
    grid->SetOptions(grid->Options() | TExtStringGrid::goColSizing | TExtStringGrid::goRowSelect);
    data.SetColWidths(0, 380);
    data.SetColWidths(1, 110);
    data.SetColWidths(2, 90);
    return grid;
}

// The grid is printed as the screen shows it, through a widget that views the data.
int PrintGrid(ExtGridData& grid, QPrinter& printer) {
    // A temporary view draws the data exactly as the on-screen grid would; the caller keeps owning
    // the data.
    TExtStringGrid view;
    view.AttachData(&grid);
    const int pages = view.Print(printer);
    // The attachment is undone before the temporary view is destroyed.
    view.AttachData(nullptr);
    return pages;
}

// LookupSender is already set by the menu that asks.
void LookUpDomain(TFmain& main) {
    ShowDomainOwner(main.state(), main.AppDir(), &main);
}

} // namespace

// --- creation ------------------------------------------------------------------------------------

TFEstati::TFEstati(TFmain& main, QWidget* parent)
    : QDialog(parent ? parent : &main), m_main(main), m_language(main.LanguageFlag()) {
    // Named like the other widgets so it can be found by name.
    setObjectName(QStringLiteral("FEstati"));
    // Computing the figures can take time, so the wait indicator is shown first; showEvent or the
    // destructor hides it.
    if (m_main.FApres)
        m_main.FApres->showWait(m_language);
    // Order matters: the texts and the figures both write into widgets that buildWindow creates.
    buildWindow();
    ApplyStatisticsTexts();
    buildStatistics();
}

TFEstati::~TFEstati() {
    // Hides the indicator also when the window is destroyed without ever being shown.
    if (m_main.FApres)
        m_main.FApres->hideWait();
}

void TFEstati::buildWindow() {
    setModal(true);
    resize(860, 600);
    auto* layout = new QVBoxLayout(this);

    SpeedBar1 = Named(new QWidget(this), "SpeedBar1");
    auto* bar = new QHBoxLayout(SpeedBar1);
    bar->setContentsMargins(0, 0, 0, 0);
    // Each toolbar button gets a standard style icon with its text below it.
    const auto speedItem = [this, bar](const char* name, QStyle::StandardPixmap icon) {
        auto* item = Named(new QToolButton(SpeedBar1), name);
        item->setIcon(style()->standardIcon(icon));
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        item->setAutoRaise(true);
        bar->addWidget(item);
        return item;
    };
    SpeedItem2 = speedItem("SpeedItem2", QStyle::SP_FileDialogDetailedView);
    SpeedItem1 = speedItem("SpeedItem1", QStyle::SP_FileDialogContentsView);
    SpeedItem4 = speedItem("SpeedItem4", QStyle::SP_DialogHelpButton);
    SpeedItem3 = speedItem("SpeedItem3", QStyle::SP_DialogCloseButton);
    bar->addStretch(1);
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    // Item index i reaches PrintItemClick, which treats 0 to 2 as the three charts, 3 and 4 as the
    // two sender tables and 5 as the log; the separator falls between charts and tables.
    static const char* const kPrintItems[] = {"PrintPeriodChart",    "PrintMonthChart",
                                              "PrintGeneralChart",   "PrintAcceptedSenders",
                                              "PrintDeletedSenders", "PrintLogFile"};
    for (int i = 0; i < int(PrintItems.size()); ++i) {
        if (i == 3)
            PopupMenu1->addSeparator();
        PrintItems[size_t(i)] = Named(PopupMenu1->addAction(QString()), kPrintItems[i]);
        connect(PrintItems[size_t(i)], &QAction::triggered, this, [this, i] { PrintItemClick(i); });
    }
    SpeedItem2->setMenu(PopupMenu1);
    // The print button opens its menu as soon as it is clicked, with no action of its own.
    SpeedItem2->setPopupMode(QToolButton::InstantPopup);
    connect(SpeedItem1, &QToolButton::clicked, this, &TFEstati::SpeedItem1Click);
    connect(SpeedItem4, &QToolButton::clicked, this, &TFEstati::SpeedItem4Click);
    connect(SpeedItem3, &QToolButton::clicked, this, &TFEstati::Sair1Click);
    layout->addWidget(SpeedBar1);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    // The tab order must match the print items, since PrintItemClick selects the tab with the
    // item's index.
    PageControl1->addTab(Tabpordia = buildPeriodPage(), QString());
    PageControl1->addTab(TabMes = buildMonthPage(), QString());
    PageControl1->addTab(TabGeral = buildPiePage(), QString());
    // buildSenderPage sets SGDom through its reference before naming the menu, so this first call
    // names PopupMenu2 and the next one PopupMenu3.
    PageControl1->addTab(TabEmailAce = buildSenderPage(SGDom, "SGDom", PopupMenu2), QString());
    PageControl1->addTab(TabEmailsExc = buildSenderPage(SGEmail, "SGEmail", PopupMenu3), QString());
    PageControl1->addTab(TabArq = buildLogPage(), QString());
    layout->addWidget(PageControl1, 1);

    auto* status = new QHBoxLayout;
    static constexpr int kPanelWidths[] = {270, 190, 190, 150};
    // The last panel takes a stretch of 1 and so absorbs any extra width.
    for (size_t i = 0; i < StatusBar1.size(); ++i) {
        StatusBar1[i] = new QLabel(this);
        StatusBar1[i]->setObjectName(QStringLiteral("StatusBar1_%1").arg(i));
        StatusBar1[i]->setFrameShape(QFrame::StyledPanel);
        StatusBar1[i]->setMinimumWidth(kPanelWidths[i]);
        status->addWidget(StatusBar1[i], i + 1 == StatusBar1.size() ? 1 : 0);
    }
    layout->addLayout(status);
    // Below the counters: what the user just taught from a sender table.
    StatusNote = Named(new QLabel(this), "StatusNote");
    StatusNote->setTextFormat(Qt::PlainText); // it quotes an address from a message
    layout->addWidget(StatusNote);

    // The sender tables' menus: the black-list, favourite and domain items.
    AdicionanaminhaListaNegra1 =
        Named(PopupMenu2->addAction(QString()), "AdicionanaminhaListaNegra1");
    AdicionanosFavoritos1 = Named(PopupMenu2->addAction(QString()), "AdicionanosFavoritos1");
    Aquempertenceodomnio2 = Named(PopupMenu2->addAction(QString()), "Aquempertenceodomnio2");
    MenuItem2 = Named(PopupMenu3->addAction(QString()), "MenuItem2");
    Aquempertenceodomnio1 = Named(PopupMenu3->addAction(QString()), "Aquempertenceodomnio1");
    connect(AdicionanaminhaListaNegra1, &QAction::triggered, this,
            &TFEstati::AdicionanaminhaListaNegra1Click);
    connect(AdicionanosFavoritos1, &QAction::triggered, this,
            &TFEstati::AdicionanosFavoritos1Click);
    connect(Aquempertenceodomnio2, &QAction::triggered, this,
            &TFEstati::Aquempertenceodomnio2Click);
    connect(MenuItem2, &QAction::triggered, this, &TFEstati::MenuItem2Click);
    connect(Aquempertenceodomnio1, &QAction::triggered, this,
            &TFEstati::Aquempertenceodomnio1Click);
}

QWidget* TFEstati::buildPeriodPage() {
    auto* page = Named(new QWidget, "Tabpordia");
    auto* layout = new QVBoxLayout(page);
    auto* controls = new QHBoxLayout;
    LDTDe = Named(new QLabel(page), "LDTDe");
    DTDe = Named(new QDateEdit(page), "DTDe");
    LDTAte = Named(new QLabel(page), "LDTAte");
    DTAte = Named(new QDateEdit(page), "DTAte");
    // Both edits show dates in the same form as the chart labels and open a calendar.
    for (QDateEdit* edit : {DTDe, DTAte}) {
        edit->setDisplayFormat(kDateFormat);
        edit->setCalendarPopup(true);
    }
    SpeedButton1 = Named(new QPushButton(QStringLiteral("<"), page), "SpeedButton1");
    SpeedButton2 = Named(new QPushButton(QStringLiteral(">"), page), "SpeedButton2");
    BImp01 = Named(new QPushButton(page), "BImp01");
    for (QWidget* w : std::initializer_list<QWidget*>{LDTDe, DTDe, LDTAte, DTAte})
        controls->addWidget(w);
    controls->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, SpeedButton2, BImp01})
        controls->addWidget(w);
    layout->addLayout(controls);
    // Writes the created sets into Series1 to Series3, which FillBars and the texts later use.
    Chart1 = MakeBarChart(page, "Chart1", {&Series1, &Series2, &Series3},
                          {"Series1", "Series2", "Series3"});
    layout->addWidget(Chart1, 1);
    // Only a change of the end date draws the period anew.
    connect(DTAte, &QDateEdit::dateChanged, this, &TFEstati::BuildPeriodChart);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFEstati::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFEstati::SpeedButton2Click);
    connect(BImp01, &QPushButton::clicked, this, &TFEstati::BImp01Click);
    return page;
}

QWidget* TFEstati::buildMonthPage() {
    auto* page = Named(new QWidget, "TabMes");
    auto* layout = new QVBoxLayout(page);
    auto* controls = new QHBoxLayout;
    SBChartmes = Named(new QPushButton(QStringLiteral("<"), page), "SBChartmes");
    SBmesavan = Named(new QPushButton(QStringLiteral(">"), page), "SBmesavan");
    BImpmes = Named(new QPushButton(page), "BImpmes");
    controls->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{SBChartmes, SBmesavan, BImpmes})
        controls->addWidget(w);
    layout->addLayout(controls);
    Chartmes = MakeBarChart(page, "Chartmes", {&Series4, &Series5, &Series6},
                            {"Series4", "Series5", "Series6"});
    layout->addWidget(Chartmes, 1);
    connect(SBChartmes, &QPushButton::clicked, this, &TFEstati::SBChartmesClick);
    connect(SBmesavan, &QPushButton::clicked, this, &TFEstati::SBmesavanClick);
    connect(BImpmes, &QPushButton::clicked, this, &TFEstati::BImpmesClick);
    return page;
}

QWidget* TFEstati::buildPiePage() {
    auto* page = Named(new QWidget, "TabGeral");
    auto* layout = new QVBoxLayout(page);
    auto* controls = new QHBoxLayout;
    BImptorta = Named(new QPushButton(page), "BImptorta");
    controls->addStretch(1);
    controls->addWidget(BImptorta);
    layout->addLayout(controls);
    // The pie keeps a single series whose slices buildPieChart replaces.
    auto* chart = new QChart;
    Series7 = Named(new QPieSeries(chart), "Series7");
    chart->addSeries(Series7);
    chart->legend()->setAlignment(Qt::AlignRight);
    // The fit depends on the plot area's size, so it is done again every time that area changes,
    // such as on a resize.
    connect(chart, &QChart::plotAreaChanged, this,
            [this] { FitPieToLabels(Charttorta->chart(), Series7); });
    Charttorta = Named(new QChartView(chart, page), "Charttorta");
    Charttorta->setRenderHint(QPainter::Antialiasing);
    Charttorta->setMinimumSize(480, 300);
    layout->addWidget(Charttorta, 1);
    connect(BImptorta, &QPushButton::clicked, this, &TFEstati::BImptortaClick);
    return page;
}

QWidget* TFEstati::buildSenderPage(TExtStringGrid*& grid, const char* name, QMenu*& menu) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    grid = MakeSenderGrid(page, name);
    // Context menu events arrive at the viewport, not at the grid, so the filter is placed there
    // and eventFilter compares against each viewport.
    grid->viewport()->installEventFilter(this);
    layout->addWidget(grid, 1);
    menu = Named(new QMenu(this), grid == SGDom ? "PopupMenu2" : "PopupMenu3");
    return page;
}

QWidget* TFEstati::buildLogPage() {
    auto* page = Named(new QWidget, "TabArq");
    auto* layout = new QVBoxLayout(page);
    SGArq = Named(new QTableView(page), "SGArq");
    // The model is parented to the view and is destroyed with it.
    SGArqModel = new LogTableModel(SGArq);
    SGArq->setModel(SGArqModel);
    SGArq->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGArq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed-height rows from the font's height plus 6 pixels of padding.
    SGArq->verticalHeader()->setDefaultSectionSize(SGArq->fontMetrics().height() + 6);
    SGArq->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SGArq->setWordWrap(false);
    // The further fields are kept, not shown.
    for (int c = 7; c < LogTableModel::kColumns; ++c)
        SGArq->setColumnHidden(c, true);
    // Widths for the seven shown columns, from column 0 up.
    static constexpr int kWidths[] = {85, 55, 40, 260, 120, 60, 180};
    for (int c = 0; c < int(std::size(kWidths)); ++c)
        SGArq->setColumnWidth(c, kWidths[c]);
    layout->addWidget(SGArq, 1);
    return page;
}

// --- texts -------------------------------------------------------------------------------------

void TFEstati::ApplyStatisticsTexts() {
    // Each Pick pairs a Portuguese text with an English one and chooses by this language.
    const Language l = m_language;
    setWindowTitle(Pick(l, u"Qor 5.0 - Estatísticas", u"Qor 5.0 - Charts"));
    const QStringList pages =
        Pick(l,
             QStringList{u"No período"_qs, u"No mês"_qs, u"Geral"_qs, u"Aceitos total"_qs,
                         u"Excluídos total"_qs, u"Arquivo"_qs},
             QStringList{u"Range date"_qs, u"In Month"_qs, u"General"_qs, u"Total Ok"_qs,
                         u"Total deleted"_qs, u"File"_qs});
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabText(i, pages.value(i));
    const QStringList seriesTitles = StatisticsTexts::SeriesTitles(l);
    // Both bar charts take the same three titles, in the set order FillBars fills: deleted,
    // marked, accepted.
    for (auto sets : {std::array{Series1, Series2, Series3}, std::array{Series4, Series5, Series6}})
        for (size_t i = 0; i < sets.size(); ++i)
            sets[i]->setLabel(seriesTitles[qsizetype(i)]);
    Chart1->chart()->setTitle(
        Pick(l, u"Quantidades de mensagens no período", u"Messages in date range"));
    Chartmes->chart()->setTitle(
        Pick(l, u"Quantidades de mensagens no mês", u"Total Messages of the month"));
    Charttorta->chart()->setTitle(Pick(l, u"Total Geral", u"General Total"));
    // The counts on the axes are written as the language writes numbers.
    for (QChartView* view : {Chart1, Chartmes, Charttorta}) {
        // Together with the "%.0f" label format from MakeBarChart this writes axis counts in the
        // language's number style.
        view->chart()->setLocalizeNumbers(true);
        view->chart()->setLocale(NumberLocale(l));
    }
    LDTDe->setText(Pick(l, u"Data inicial", u"Start date"));
    LDTAte->setText(Pick(l, u"Data final", u"End date"));
    BImp01->setText(Pick(l, u"Imprimir", u"&Print"));
    BImpmes->setText(Pick(l, u"&Imprimir", u"&Print"));
    BImptorta->setText(Pick(l, u"&Imprimir", u"&Print"));
    for (QPushButton* previous : {SpeedButton1, SBChartmes})
        previous->setToolTip(Pick(l, u"Página anterior", u"Previous page"));
    for (QPushButton* next : {SpeedButton2, SBmesavan})
        next->setToolTip(Pick(l, u"Próxima página", u"Next page"));
    SpeedItem2->setText(Pick(l, u"Imprimir", u"Print chart"));
    SpeedItem1->setText(Pick(l, u"Manutenção", u"Maintenance"));
    SpeedItem1->setToolTip(
        Pick(l, u"Manutenção do arquivo de estatística", u"Chart file maintenance"));
    SpeedItem4->setText(Pick(l, u"Ajuda", u"Help"));
    SpeedItem3->setText(Pick(l, u"Sair", u"Exit"));
    const QStringList printItems = Pick(
        l,
        QStringList{u"&Gráfico no período"_qs, u"Gráfico no &Mês"_qs, u"&Gráfico G&eral"_qs,
                    u"Emails &aceitos"_qs, u"Emails &excluídos"_qs, u"Ar&quivo de estatística"_qs},
        QStringList{u"&Date range chart"_qs, u"&Month chart"_qs, u"&General chart"_qs,
                    u"Emails &Ok"_qs, u"Deleted &emails"_qs, u"&Chart file"_qs});
    for (size_t i = 0; i < PrintItems.size(); ++i)
        PrintItems[i]->setText(printItems[qsizetype(i)]);
    for (QAction* item : {AdicionanaminhaListaNegra1, MenuItem2})
        item->setText(Pick(l, u"Adiciona na minha &Lista Negra", u"Add to my &Black List"));
    AdicionanosFavoritos1->setText(Pick(l, u"Adiciona nos &Favoritos", u"Add to &Favorites"));
    for (QAction* item : {Aquempertenceodomnio1, Aquempertenceodomnio2})
        item->setText(Pick(l, u"A quem pertence o &domínio", u"&Whois"));
    SGEmail->Data().SelectionColor = TColor(0x808080); // grey: these senders are gone
    // Headers are set for both tables and then applied to their header rows.
    SGDom->Data().ColumnHeaders = StatisticsTexts::AcceptedHeaders(l);
    SGEmail->Data().ColumnHeaders = StatisticsTexts::DeletedHeaders(l);
    for (TExtStringGrid* grid : {SGDom, SGEmail})
        grid->Data().ApplyColumnHeaders();
    SGArqModel->setTitles(StatisticsTexts::LogHeaders(l));
}

void TFEstati::setStatusTexts() {
    const Language l = m_language;
    // The first panel shows the total of all three kinds, the others one kind each.
    StatusBar1[0]->setText(Pick(l, u"Mensagens Processadas: ", u"Total messages: ") +
                           FormatCount(l, m_stats.total()));
    StatusBar1[1]->setText(Pick(l, u"Excluídas: ", u"Deleted: ") +
                           FormatCount(l, m_stats.deletedTotal));
    StatusBar1[2]->setText(Pick(l, u"Marcadas: ", u"Filtered: ") +
                           FormatCount(l, m_stats.markedTotal));
    StatusBar1[3]->setText(Pick(l, u"Aceitas: ", u"Ok(no marks): ") +
                           FormatCount(l, m_stats.acceptedTotal));
}

// --- figures -----------------------------------------------------------------------------------

void TFEstati::buildStatistics() {
    const FilterLog& log = m_main.state().Log;
    // Figures are computed once, when the window opens, against today's date; later changes to the
    // log don't show here.
    m_stats = ComputeLogStatistics(log, Clock::Today());
    // The model reads records from the log through the list computed for the statistics.
    SGArqModel->setRecords(&log, m_stats.records);
    // Without a record in the window the period is today alone.
    const QDate first = m_stats.firstDate.isValid() ? m_stats.firstDate : Clock::Today();
    const QDate last = m_stats.lastDate.isValid() ? m_stats.lastDate : Clock::Today();
    {
        // Without the blocker, setting the end date would draw the period chart, and it would be
        // drawn again below.
        const QSignalBlocker block(DTAte);
        DTDe->setDate(first);
        DTAte->setDate(last);
    }
    // Kept in the same text form as the date edits show.
    FirstLogDate = DTDe->text();
    LastLogDate = DTAte->text();
    // The charts come before the status texts and the tables; all read only m_stats.
    BuildPeriodChart();
    BuildMonthChart();
    buildPieChart();
    setStatusTexts();
    BuildAcceptedSendersGrid();
    BuildDeletedSendersGrid();
}

void TFEstati::BuildPeriodChart() {
    // An edit with no text has no date to count from.
    if (DTDe->text().isEmpty() || DTAte->text().isEmpty())
        return;
    // The chosen days that lie in the window: before its first day and after today there is
    // nothing to count.
    const qint64 a = std::max<qint64>(1, LogDayNumber(DTDe->date()) - m_stats.windowStart);
    const qint64 b =
        std::min<qint64>(kStatisticsDays, LogDayNumber(DTAte->date()) - m_stats.windowStart);
    QStringList labels;
    std::vector<KindCounts> counts;
    for (qint64 d = a; d <= b; ++d) {
        labels << m_stats.dateOfDay(int(d)).toString(kDateFormat);
        counts.push_back(m_stats.days[size_t(d)]);
    }
    // Kept for paging, which counts pages from these labels.
    m_periodLabels = labels;
    FillBars(Chart1, {Series1, Series2, Series3}, labels, counts);
    // A new period always opens on its first page.
    showPeriodPage(0);
}

void TFEstati::BuildMonthChart() {
    // Entry 0 is left out, so the remaining entries line up with the month names from index 0 for
    // January.
    std::vector<KindCounts> counts(m_stats.months.begin() + 1, m_stats.months.end());
    FillBars(Chartmes, {Series4, Series5, Series6}, StatisticsTexts::MonthNames(m_language),
             counts);
    // The chart opens on the months that end with the latest record's.
    const QDate latest = m_stats.lastDate.isValid() ? m_stats.lastDate : Clock::Today();
    // For a latest record in month m, the first shown index is m − kMonthPageSize, so the page
    // ends at index m − 1, the latest month itself; months earlier than the page size start at 0.
    showMonthPage(std::max(0, latest.month() - kMonthPageSize));
}

void TFEstati::buildPieChart() {
    // Removes the old slices so each build shows exactly three.
    Series7->clear();
    const QStringList labels = StatisticsTexts::PieLabels(m_language);
    const qint64 values[] = {m_stats.deletedTotal, m_stats.markedTotal, m_stats.acceptedTotal};
    const qint64 total = m_stats.total();
    for (int i = 0; i < 3; ++i) {
        // Slices in the order deleted, marked, accepted; each label is made from its value and the
        // total.
        Series7->append(StatisticsTexts::PieSliceLabel(m_language, labels[i], values[i], total),
                        qreal(values[i]));
    }
    // Fitting here as well covers a build that does not change the plot area.
    FitPieToLabels(Charttorta->chart(), Series7);
}

void TFEstati::buildSendersGrid(TExtStringGrid* grid, const std::vector<SenderTotals>& senders,
                                const QStringList& titles) {
    ExtGridData& data = grid->Data();
    data.BeginUpdate();
    // Shrinking to two rows and clearing the non-fixed cells drops every row from an earlier fill.
    data.SetRowCount(2);
    data.ClearNonFixedCells();
    // An empty table keeps its headers and one empty row.
    if (!senders.empty()) {
        // One header row plus the senders, capped at kMaxRowCount − 1 sender rows.
        data.SetRowCount(int(std::min<size_t>(senders.size(), ExtGridData::kMaxRowCount - 1)) + 1);
        for (int c = 0; c < 3; ++c)
            data.SetCells(c, 0, titles.value(c));
    }
    // Stops at the last row or the last sender, so senders past the cap are not shown.
    for (int row = 1; row < data.RowCount() && size_t(row) <= senders.size(); ++row) {
        const SenderTotals& s = senders[size_t(row - 1)];
        // The address is stored with a "mailto:" prefix; senderAt removes it before use.
        data.SetCells(0, row, QStringLiteral("mailto:") + s.address);
        data.SetCells(1, row, QString::number(s.messages));
        data.SetCells(2, row, QString::number(s.kilobytes));
    }
    data.EndUpdate();
    // Row 0 is the header, which senderAt treats as no sender, so the menu actions do nothing
    // until a row is right-clicked again.
    if (grid == SGDom)
        SelectedAcceptedRow = 0;
    else
        SelectedDeletedRow = 0;
}

void TFEstati::BuildAcceptedSendersGrid() {
    buildSendersGrid(SGDom, m_stats.acceptedSenders, StatisticsTexts::AcceptedTitles(m_language));
}

void TFEstati::BuildDeletedSendersGrid() {
    buildSendersGrid(SGEmail, m_stats.deletedSenders, StatisticsTexts::DeletedTitles(m_language));
}

// --- paging ------------------------------------------------------------------------------------

void TFEstati::showPeriodPage(int page) {
    const int groups = int(m_periodLabels.size());
    // Pages are the label count divided by the page size, rounded up; no labels still counts as
    // one page.
    const int pages = std::max(1, (groups + kPeriodPageSize - 1) / kPeriodPageSize);
    // Clamping makes out-of-range requests from the paging buttons land on the first or last page.
    m_periodPage = std::clamp(page, 0, pages - 1);
    ShowGroups(Chart1, m_periodPage * kPeriodPageSize, kPeriodPageSize);
    SpeedButton1->setEnabled(m_periodPage > 0);
    SpeedButton2->setEnabled(m_periodPage + 1 < pages);
}

void TFEstati::showMonthPage(int firstMonth) {
    // Twelve months give first indexes 0 to 11.
    m_firstMonth = std::clamp(firstMonth, 0, 11);
    ShowGroups(Chartmes, m_firstMonth, kMonthPageSize);
    SBChartmes->setEnabled(m_firstMonth > 0);
    // Next is enabled only while a further month lies past this page.
    SBmesavan->setEnabled(m_firstMonth + kMonthPageSize < 12);
}

QStringList TFEstati::visiblePeriodLabels() const {
    // With no labels the axis is not read, so a range left over from earlier gives nothing.
    return m_periodLabels.isEmpty() ? QStringList() : VisibleGroups(Chart1);
}

QStringList TFEstati::visibleMonthLabels() const {
    return VisibleGroups(Chartmes);
}

void TFEstati::SpeedButton1Click() {
    showPeriodPage(m_periodPage - 1);
}

void TFEstati::SpeedButton2Click() {
    showPeriodPage(m_periodPage + 1);
}

void TFEstati::SBChartmesClick() {
    // Going back never passes January's page.
    showMonthPage(std::max(0, m_firstMonth - kMonthPageSize));
}

void TFEstati::SBmesavanClick() {
    showMonthPage(m_firstMonth + kMonthPageSize);
}

// --- printing ----------------------------------------------------------------------------------

bool TFEstati::printChart(QChartView* chart, QPrinter& printer, QString* error) {
    QPainter painter;
    // On failure, error gets the output file's name, or the printer's name when printing goes to a
    // printer.
    if (!painter.begin(&printer)) {
        if (error)
            *error = printer.outputFileName().isEmpty() ? printer.printerName()
                                                        : printer.outputFileName();
        return false;
    }
    // The chart as it stands on the screen, as large as the page takes it.
    const QRect page = painter.viewport();
    QSize size = chart->size();
    // A chart not yet laid out, such as one on a tab never opened, is drawn at 800 × 500 instead.
    if (size.width() < 100 || size.height() < 100)
        size = QSize(800, 500);
    // Scaled to fit the printable area without changing its shape, anchored at the area's top
    // left.
    const QSize fitted = size.scaled(page.size(), Qt::KeepAspectRatio);
    const QRect target(page.topLeft(), fitted);
    const QSize before = chart->size();
    // The chart is resized to the drawn size while it renders and then given back its former size.
    if (chart->size() != size)
        chart->resize(size);
    chart->render(&painter, target, QRect(QPoint(0, 0), size));
    if (chart->size() != before)
        chart->resize(before);
    painter.end();
    // A failure while printing shows only after painting ends; its message names the output file,
    // which is empty for a printer.
    if (printer.printerState() == QPrinter::Error) {
        if (error)
            *error = printer.outputFileName();
        return false;
    }
    return true;
}

void TFEstati::printChartWithDialog(QChartView* chart) {
    QPrinter printer(QPrinter::HighResolution);
    // Charts print in landscape; the document name comes from the chart's title.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(StatisticsTexts::PrintDocumentName(chart->chart()->title()));
    QPrintDialog dialog(&printer, this);
    // A cancelled dialog prints nothing.
    if (CurrentPrompter().exec(dialog) != QDialog::Accepted)
        return;
    QString where;
    if (!printChart(chart, printer, &where))
        CurrentPrompter().error(windowTitle(), StatisticsTexts::PrintFailed(m_language, where));
}

void TFEstati::BImp01Click() {
    printChartWithDialog(Chart1);
}

void TFEstati::BImpmesClick() {
    printChartWithDialog(Chartmes);
}

void TFEstati::BImptortaClick() {
    printChartWithDialog(Charttorta);
}

void TFEstati::PrintItemClick(int item) {
    if (item < 0 || item >= int(PrintItems.size()))
        return;
    // The items follow the pages' order.
    PageControl1->setCurrentIndex(item);
    if (item < 3) {
        printChartWithDialog(item == 0 ? Chart1 : item == 1 ? Chartmes : Charttorta);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(
        StatisticsTexts::PrintDocumentName(PageControl1->tabText(item).remove(u'&')));
    QPrintDialog dialog(&printer, this);
    if (CurrentPrompter().exec(dialog) != QDialog::Accepted)
        return;
    try {
        if (item == 5) {
            // The log prints from a grid table built from the log records for this purpose, not
            // from the table view on screen.
            ExtGridData table;
            FillLogGrid(table, m_main.state().Log, m_stats.records, m_language);
            PrintGrid(table, printer);
        } else {
            PrintGrid((item == 3 ? SGDom : SGEmail)->Data(), printer);
        }
    } catch (const EExtGridError& e) {
        CurrentPrompter().error(windowTitle(), GridErrorText(e, m_language));
    }
}

// --- other windows -----------------------------------------------------------------------------

void TFEstati::SpeedItem1Click() {
    // Opens the statistics file maintenance window modally, parented to this window.
    TFConfLog window(*this, m_main);
    CurrentPrompter().exec(window);
}

void TFEstati::SpeedItem4Click() {
    TFHelp::showTopic(QString::fromLatin1(HelpTopic::Statistics), m_language, this);
}

void TFEstati::Sair1Click() {
    close();
}

void TFEstati::showEvent(QShowEvent* event) {
    // The window is now visible, so the wait indicator is no longer needed.
    if (m_main.FApres)
        m_main.FApres->hideWait();
    QDialog::showEvent(event);
}

// --- sender tables -----------------------------------------------------------------------------

bool TFEstati::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        for (TExtStringGrid* grid : {SGDom, SGEmail}) {
            if (watched != grid->viewport())
                continue;
            // The position is in the viewport's coordinates, as CellFromPoint and mapToGlobal take
            // it.
            const QPoint point = static_cast<QContextMenuEvent*>(event)->pos();
            const QPoint cell = grid->CellFromPoint(point);
            const int row = cell.y();
            // A click on the header or on a row without a sender is consumed and shows no menu.
            if (row <= 0 || senderAt(grid, row).isNull())
                return true;
            (grid == SGDom ? SelectedAcceptedRow : SelectedDeletedRow) = row;
            // Selects the clicked cell, using column 0 when the point is past the columns.
            grid->SelectCell(std::max(0, cell.x()), row);
            (grid == SGDom ? PopupMenu2 : PopupMenu3)->popup(grid->viewport()->mapToGlobal(point));
            return true;
        }
    }
    // Every other event goes on as usual.
    return QDialog::eventFilter(watched, event);
}

QString TFEstati::senderAt(TExtStringGrid* grid, int row) const {
    const ExtGridData& data = grid->Data();
    // Row 0 is the header, and rows past the end have no sender; both give a null text.
    if (row <= 0 || row >= data.RowCount())
        return {};
    QString cell = data.Cells(0, row);
    if (cell.isEmpty())
        return {};
    return cell.remove(QStringLiteral("mailto:"), Qt::CaseInsensitive).trimmed();
}

void TFEstati::addToMyList(const QString& address) {
    // An empty address, such as when no row was right-clicked, changes nothing.
    if (address.isEmpty())
        return;
    // The black-list page shows the user's list from now on, as it does after every addition.
    m_main.RBMinha->setChecked(true);
    const ListEdit edit = AddBlackListEntry(m_main.state(), BlackListKind::Mine, address);
    // The note is shown even when the address was already listed; edit.changed picks the text for
    // that case.
    showNote([=](Language l) { return TeachingTexts::MyList(l, address, edit.changed); });
    if (!edit.changed)
        return;
    // The main window redraws its list only when the entry is new; a failed save is then reported.
    m_main.showBlackList();
    if (!edit.saved.ok)
        CurrentPrompter().error(windowTitle(), edit.saved.message);
}

void TFEstati::addToFavourites(const QString& address) {
    if (address.isEmpty())
        return;
    const ListEdit edit = AddFavourite(m_main.state(), StoredWord::FavouriteSenderPrefix, address);
    showNote([=](Language l) { return TeachingTexts::Favourites(l, address, edit.changed); });
    if (!edit.changed)
        return;
    // The new favourite is shown in the main window's list, read from the state at the index the
    // edit returns.
    m_main.LBFavoritos->addItem(m_main.state().Favourites.at(edit.index));
    if (!edit.saved.ok)
        CurrentPrompter().error(windowTitle(), edit.saved.message);
}

void TFEstati::showNote(const std::function<QString(Language)>& note) {
    // The note is passed as a function of the language so it can be written again in another
    // language.
    StatusNote->setText(note(m_language));
    // The main window keeps saying it once this window is closed.
    m_main.showStatusNote(note);
}

void TFEstati::AdicionanaminhaListaNegra1Click() {
    addToMyList(senderAt(SGDom, SelectedAcceptedRow));
}

void TFEstati::MenuItem2Click() {
    addToMyList(senderAt(SGEmail, SelectedDeletedRow));
}

void TFEstati::AdicionanosFavoritos1Click() {
    addToFavourites(senderAt(SGDom, SelectedAcceptedRow));
}

void TFEstati::Aquempertenceodomnio2Click() {
    MainState& state = m_main.state();
    // The lookup reads only the sender; clearing the reply-to and return-path keeps values from an
    // earlier lookup out of it.
    state.LookupSender = senderAt(SGDom, SelectedAcceptedRow);
    state.LookupReplyTo.clear();
    state.LookupReturnPath.clear();
    LookUpDomain(m_main);
}

void TFEstati::Aquempertenceodomnio1Click() {
    MainState& state = m_main.state();
    // As for the accepted senders, but from the deleted table's stored row.
    state.LookupSender = senderAt(SGEmail, SelectedDeletedRow);
    state.LookupReplyTo.clear();
    state.LookupReturnPath.clear();
    LookUpDomain(m_main);
}
