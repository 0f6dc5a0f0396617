// The statistics window: counters, a chart of the messages per day of a chosen period, one per
// calendar month and a pie of the whole, the senders of kept and of deleted messages with their
// counts and kilobytes, and the log as a table. Everything is drawn from the main window's
// filter log when the window is made (the window never reads the file), and again after the
// log maintenance window has changed the log. From the sender tables an address goes to the
// user's black list or to the favourites.
#pragma once

#include "Language.h"
#include "LogStatistics.h"

#include <QDialog>

#include <array>
#include <functional>

class QAction;
class QChart;
class QChartView;
class QBarSet;
class QBarCategoryAxis;
class QDateEdit;
class QLabel;
class QMenu;
class QPieSeries;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class LogTableModel;
class TExtStringGrid;
class TFmain;

class TFEstati : public QDialog {
    Q_OBJECT
public:
    // Bar groups shown on one page of the period chart and of the month chart.
    static constexpr int kPeriodPageSize = 6;
    static constexpr int kMonthPageSize = 5;

    // `FormCreate`: shows the wait window meanwhile, sets the texts and builds every figure.
    explicit TFEstati(TFmain& main, QWidget* parent = nullptr);
    ~TFEstati() override;

    // Everything drawn anew from the filter log (creation, and after the log changed).
    void buildStatistics();
    const LogStatistics& statistics() const { return m_stats; }

    // `ApplyStatisticsTexts`.
    void ApplyStatisticsTexts();
    // `BuildPeriodChart`: the days from DTDe to DTAte that lie in the window.
    void BuildPeriodChart();
    void BuildMonthChart();
    void buildPieChart();
    void BuildAcceptedSendersGrid();
    void BuildDeletedSendersGrid();

    // The page of the period chart shown.
    int periodPage() const { return m_periodPage; }
    // The categories the period and month charts show now.
    QStringList visiblePeriodLabels() const;
    QStringList visibleMonthLabels() const;

    // Renders a chart on a printer (a PDF file or a printer), scaled to the page; false with a
    // reason when the printer cannot be used.
    static bool printChart(QChartView* chart, QPrinter& printer, QString* error = nullptr);

    // Texts of `DTDe` and `DTAte` as set at creation; the maintenance window reads them.
    QString FirstLogDate, LastLogDate;

    // The sender table rows last right-clicked, one per table (0: none).
    int SelectedAcceptedRow = 0;
    int SelectedDeletedRow = 0;

    // --- components -----------------------------------------------------------------------------
    QWidget* SpeedBar1 = nullptr;
    QToolButton* SpeedItem2 = nullptr; // print, with PopupMenu1
    QToolButton* SpeedItem1 = nullptr; // the log maintenance window
    QToolButton* SpeedItem4 = nullptr; // help
    QToolButton* SpeedItem3 = nullptr; // exit
    QMenu* PopupMenu1 = nullptr;
    std::array<QAction*, 6> PrintItems{}; // the period, month, pie charts; the three tables

    QTabWidget* PageControl1 = nullptr;
    QWidget* Tabpordia = nullptr;
    QWidget* TabMes = nullptr;
    QWidget* TabGeral = nullptr;
    QWidget* TabEmailAce = nullptr;
    QWidget* TabEmailsExc = nullptr;
    QWidget* TabArq = nullptr;

    QChartView* Chart1 = nullptr;
    QBarSet* Series1 = nullptr; // deleted
    QBarSet* Series2 = nullptr; // marked
    QBarSet* Series3 = nullptr; // accepted
    QLabel* LDTDe = nullptr;
    QLabel* LDTAte = nullptr;
    QDateEdit* DTDe = nullptr;
    QDateEdit* DTAte = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* BImp01 = nullptr;

    QChartView* Chartmes = nullptr;
    QBarSet* Series4 = nullptr;
    QBarSet* Series5 = nullptr;
    QBarSet* Series6 = nullptr;
    QPushButton* SBChartmes = nullptr;
    QPushButton* SBmesavan = nullptr;
    QPushButton* BImpmes = nullptr;

    QChartView* Charttorta = nullptr;
    QPieSeries* Series7 = nullptr;
    QPushButton* BImptorta = nullptr;

    TExtStringGrid* SGDom = nullptr;
    TExtStringGrid* SGEmail = nullptr;
    QTableView* SGArq = nullptr;
    LogTableModel* SGArqModel = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* AdicionanaminhaListaNegra1 = nullptr;
    QAction* AdicionanosFavoritos1 = nullptr;
    QAction* Aquempertenceodomnio2 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* MenuItem2 = nullptr;
    QAction* Aquempertenceodomnio1 = nullptr;

    std::array<QLabel*, 4> StatusBar1{};
    // What the last black-list or favourite action of the sender tables did.
    QLabel* StatusNote = nullptr;

public Q_SLOTS:
    void SpeedButton1Click(); // previous page of the period chart
    void SpeedButton2Click(); // next page
    void SBChartmesClick();
    void SBmesavanClick();
    void BImp01Click();
    void BImpmesClick();
    void BImptortaClick();
    void PrintItemClick(int item);
    void SpeedItem1Click(); // the log maintenance window
    void SpeedItem4Click(); // help
    void Sair1Click();      // exit
    void AdicionanaminhaListaNegra1Click();
    void MenuItem2Click();
    void AdicionanosFavoritos1Click();
    void Aquempertenceodomnio2Click();
    void Aquempertenceodomnio1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildPeriodPage();
    QWidget* buildMonthPage();
    QWidget* buildPiePage();
    QWidget* buildSenderPage(TExtStringGrid*& grid, const char* name, QMenu*& menu);
    QWidget* buildLogPage();
    void buildSendersGrid(TExtStringGrid* grid, const std::vector<SenderTotals>& senders,
                          const QStringList& titles);
    void showPeriodPage(int page);
    // The month chart from a month on (0 January), as many as a page holds.
    void showMonthPage(int firstMonth);
    void printChartWithDialog(QChartView* chart);
    // The address of a sender table row, without its "mailto:"; empty for no row.
    QString senderAt(TExtStringGrid* grid, int row) const;
    void addToMyList(const QString& address);
    void addToFavourites(const QString& address);
    void setStatusTexts();
    void showNote(const std::function<QString(Language language)>& note);

    TFmain& m_main;
    Language m_language = Language::Portuguese;
    LogStatistics m_stats;
    QStringList m_periodLabels;
    int m_periodPage = 0;
    int m_firstMonth = 0; // of the month chart, 0 January
};
