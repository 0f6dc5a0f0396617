// The statistics window opened from the side bar over generated logs: its counters, the values
// of each chart read back from the chart objects, the paging, the sender tables and the log
// table, additions to the black list and the favourites, and a chart printed to PDF.
#include "StatisticsFixture.h"

#include "ExtStringGrid.h"
#include "LogTableModel.h"
#include "Peers.h"
#include "UApres.h"
#include "Wait.h"

#include <QBarSet>
#include <QChartView>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMenu>
#include <QPieSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QValueAxis>

#include <cmath>

namespace {

QList<qreal> Values(const QBarSet* set) {
    QList<qreal> out;
    for (int i = 0; i < set->count(); ++i)
        out << set->at(i);
    return out;
}

QStringList GridRow(TExtStringGrid* grid, int row) {
    return {grid->Data().Cells(0, row), grid->Data().Cells(1, row), grid->Data().Cells(2, row)};
}

// A right click on a row of a sender table, as the user makes it.
void RightClick(TExtStringGrid* grid, int row) {
    const QPoint point = grid->CellRect(0, row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, grid->viewport()->mapToGlobal(point));
    QApplication::sendEvent(grid->viewport(), &event);
    for (QMenu* menu : grid->window()->findChildren<QMenu*>())
        menu->hide();
}

// A log over a few days: today, yesterday and 40 days ago (last month), one sender deleted
// and kept, a marked message, two addresses that differ in letter case.
QStringList FewDays() {
    return {
        LogLine(40, "2", QStringLiteral("ana@y.com"), 1),
        LogLine(1, "1", QStringLiteral("ana@y.com"), 5),
        LogLine(1, "2", QStringLiteral("Ana@y.com"), 7),
        LogLine(0, "0", QStringLiteral("spam@x.com"), 10),
        LogLine(0, "2", QStringLiteral("spam@x.com"), 3, "0,75"),
        QStringLiteral("not a record"),
    };
}

// The texts a chart draws now, as its scene holds them (axis labels, slice labels, legend).
QStringList DrawnTexts(QChartView* view) {
    QStringList texts;
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

// Shows a page of the window with a click on its tab, and lets its chart lay itself out.
void ClickTab(TFEstati& s, QWidget* page) {
    QTabBar* tabs = s.PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(s.PageControl1->indexOf(page)).center());
    QVERIFY(s.PageControl1->currentWidget() == page);
    QVERIFY(QorTest::RunUntilIdle());
}

} // namespace

class StatisticsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countersChartsAndTables() {
        StatisticsSetup setup(FewDays());
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        OpenStatistics(window, answers, [](TFEstati& s) {
            QCOMPARE(s.windowTitle(), QStringLiteral("Qor 5.0 - Estatísticas"));
            QCOMPARE(s.StatusBar1[0]->text(), QStringLiteral("Mensagens Processadas: 5"));
            QCOMPARE(s.StatusBar1[1]->text(), QStringLiteral("Excluídas: 1"));
            QCOMPARE(s.StatusBar1[2]->text(), QStringLiteral("Marcadas: 1"));
            QCOMPARE(s.StatusBar1[3]->text(), QStringLiteral("Aceitas: 3"));

            // The period runs from the first to the last record: 41 days, six to a page.
            QCOMPARE(s.DTDe->text(), kToday.addDays(-40).toString("dd/MM/yyyy"));
            QCOMPARE(s.DTAte->text(), kToday.toString("dd/MM/yyyy"));
            QCOMPARE(s.FirstLogDate, s.DTDe->text());
            QCOMPARE(s.Series1->count(), 41);
            QCOMPARE(Values(s.Series3).first(), 1.0);
            QCOMPARE(Values(s.Series2).at(39), 1.0);
            QCOMPARE(Values(s.Series3).at(39), 1.0);
            QCOMPARE(Values(s.Series1).last(), 1.0);
            QCOMPARE(Values(s.Series3).last(), 1.0);
            QCOMPARE(s.visiblePeriodLabels().size(), 6);
            QCOMPARE(s.visiblePeriodLabels().first(), s.DTDe->text());
            QVERIFY(!s.SpeedButton1->isEnabled());
            for (int page = 0; page < 6; ++page)
                s.SpeedButton2->click();
            QCOMPARE(s.visiblePeriodLabels().size(), 5);
            QCOMPARE(s.visiblePeriodLabels().last(), s.DTAte->text());
            QVERIFY(!s.SpeedButton2->isEnabled());
            s.SpeedButton1->click();
            QCOMPARE(s.periodPage(), 5);

            // A later start alone draws nothing; the next end date draws the shorter period.
            s.DTDe->setDate(kToday.addDays(-1));
            QCOMPARE(s.Series1->count(), 41);
            s.DTAte->setDate(kToday.addDays(3)); // beyond today: cut at today
            QCOMPARE(Values(s.Series2), (QList<qreal>{1, 0}));
            s.DTDe->setDate(kToday.addDays(5));
            s.DTAte->setDate(kToday.addDays(2));
            QCOMPARE(s.Series1->count(), 0);

            // Months in calendar order, five to a page: April and May hold the records.
            QCOMPARE(Values(s.Series6), (QList<qreal>{0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0}));
            QCOMPARE(Values(s.Series4).at(4), 1.0);
            QCOMPARE(Values(s.Series5).at(4), 1.0);
            QCOMPARE(s.visibleMonthLabels(), (QStringList{"Jan", "Fev", "Mar", "Abr", "Mai"}));
            s.SBmesavan->click();
            s.SBmesavan->click();
            QCOMPARE(s.visibleMonthLabels(), (QStringList{"Nov", "Dez"}));

            // Each slice says its count and its share.
            QCOMPARE(s.Series7->count(), 3);
            QCOMPARE(s.Series7->slices().at(0)->label(), QStringLiteral("Excluidas: 1 (20,0%)"));
            QCOMPARE(s.Series7->slices().at(2)->label(), QStringLiteral("Aceitas: 3 (60,0%)"));
            QCOMPARE(s.Series7->slices().at(0)->value(), 1.0);
            QCOMPARE(s.Series7->slices().at(1)->value(), 1.0);
            QCOMPARE(s.Series7->slices().at(2)->value(), 3.0);

            // Senders: by address, letter case kept apart, marked counted as kept.
            QCOMPARE(s.SGDom->Data().RowCount(), 4);
            QCOMPARE(GridRow(s.SGDom, 0).first(),
                     QStringLiteral("Endereços aceitos que mais enviaram mensagens até agora "));
            QCOMPARE(GridRow(s.SGDom, 1), (QStringList{"mailto:Ana@y.com", "1", "7"}));
            QCOMPARE(GridRow(s.SGDom, 2), (QStringList{"mailto:ana@y.com", "2", "6"}));
            QCOMPARE(GridRow(s.SGDom, 3), (QStringList{"mailto:spam@x.com", "1", "3"}));
            QCOMPARE(s.SGEmail->Data().RowCount(), 2);
            QCOMPARE(GridRow(s.SGEmail, 1), (QStringList{"mailto:spam@x.com", "1", "10"}));
            QVERIFY(!s.SGDom->Data().EnableHTML);
            QVERIFY(!s.SGEmail->Data().EnableHTML);

            // The log table: every record, not the line that is none.
            QCOMPARE(s.SGArqModel->rowCount(), 5);
            QCOMPARE(s.SGArqModel->rowTexts(4).mid(0, 7),
                     (QStringList{kToday.toString("dd/MM/yyyy"), "18:00", "2", "spam@x.com", "Casa",
                                  "3", "x.com"}));
            QVERIFY(s.SGArq->isColumnHidden(7));
            QCOMPARE(s.SGArqModel->headerData(0, Qt::Horizontal).toString(),
                     QStringLiteral("Data"));
        });
        // The main window's data is as it was.
        QCOMPARE(window.state().Log.size(), 6);
    }

    void anEnglishWindow() {
        StatisticsSetup setup(FewDays(), true);
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        OpenStatistics(window, answers, [](TFEstati& s) {
            QCOMPARE(s.windowTitle(), QStringLiteral("Qor 5.0 - Charts"));
            QCOMPARE(s.StatusBar1[3]->text(), QStringLiteral("Ok(no marks): 3"));
            QCOMPARE(s.Series3->label(), QStringLiteral("Ok(no marks)"));
            QCOMPARE(s.PageControl1->tabText(5), QStringLiteral("File"));
            QCOMPARE(GridRow(s.SGDom, 0).first(), QStringLiteral("Email Ok(no marks)."));
            QCOMPARE(GridRow(s.SGEmail, 0).first(), QStringLiteral("Deleted messages"));
            QCOMPARE(s.visibleMonthLabels().at(1), QStringLiteral("Feb"));
            QCOMPARE(s.Series7->slices().at(1)->label(), QStringLiteral("Filtered: 1 (20.0%)"));
            QCOMPARE(s.SpeedItem3->text(), QStringLiteral("Exit"));
        });
    }

    // Records outside the counted days, lines that are no records: the table shows the
    // records, the charts hold nothing and the period is today.
    void nothingInsideTheWindow() {
        StatisticsSetup setup({LogLine(365, "0", "old@x.com"), LogLine(-2, "0", "future@x.com"),
                               QStringLiteral(";;;"), QStringLiteral("45000;\"x\";0;a@b;c;1;b"),
                               QStringLiteral("45000;\"0.5\";0")});
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        OpenStatistics(window, answers, [](TFEstati& s) {
            QCOMPARE(s.statistics().total(), 0);
            QCOMPARE(s.DTDe->date(), kToday);
            QCOMPARE(s.DTAte->date(), kToday);
            QCOMPARE(Values(s.Series1), (QList<qreal>{0}));
            QCOMPARE(s.SGArqModel->rowCount(), 2);
            QCOMPARE(s.SGDom->Data().RowCount(), 2);
            QCOMPARE(s.SGDom->Data().Cells(0, 1), QString());
            QCOMPARE(s.StatusBar1[0]->text(), QStringLiteral("Mensagens Processadas: 0"));
            QCOMPARE(s.Series7->slices().at(0)->value(), 0.0);
        });
    }

    // A year of records and one day of 10,000: every day and month counted once.
    void aYearAndABusyDay() {
        QStringList lines;
        for (int day = 1; day <= 364; ++day)
            lines << LogLine(day, "2", QStringLiteral("s%1@y.com").arg(day % 7));
        for (int i = 0; i < 10000; ++i)
            lines << LogLine(0, "0", QStringLiteral("d%1@x.com").arg(i % 250), 2);
        StatisticsSetup setup(lines);
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        OpenStatistics(window, answers, [](TFEstati& s) {
            QCOMPARE(s.Series1->count(), 365);
            QCOMPARE(Values(s.Series1).last(), 10000.0);
            QCOMPARE(Values(s.Series3).first(), 1.0);
            qreal months = 0;
            for (qreal v : Values(s.Series6))
                months += v;
            QCOMPARE(months, 364.0);
            QCOMPARE(s.SGEmail->Data().RowCount(), 251);
            QCOMPARE(GridRow(s.SGEmail, 1), (QStringList{"mailto:d0@x.com", "40", "80"}));
            QCOMPARE(s.SGDom->Data().RowCount(), 8);
            QCOMPARE(s.SGArqModel->rowCount(), 10364);
            // Thousands grouped as the language writes them.
            QCOMPARE(s.StatusBar1[0]->text(), QStringLiteral("Mensagens Processadas: 10.364"));
            QCOMPARE(s.StatusBar1[1]->text(), QString::fromUtf8("Excluídas: 10.000"));
            QCOMPARE(s.Series7->slices().at(0)->label(),
                     QStringLiteral("Excluidas: 10.000 (96,5%)"));
        });
    }

    // The value axes of the bar charts are numbered in whole steps (a handful of them, for a
    // day of three messages as for one of 12,000), on screen and on paper, and each slice of
    // the pie says its count and share whole, also in a smaller window.
    void theChartsNumbersReadWhole_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("busiest");
        QTest::addColumn<QStringList>("ticks");
        QTest::newRow("few, Portuguese") << false << 3 << QStringList{"0", "1", "2", "3"};
        QTest::newRow("many, Portuguese")
            << false << 12000 << QStringList{"0", "5.000", "10.000", "15.000"};
        QTest::newRow("many, English")
            << true << 12000 << QStringList{"0", "5,000", "10,000", "15,000"};
    }
    void theChartsNumbersReadWhole() {
        QFETCH(bool, english);
        QFETCH(int, busiest);
        QFETCH(QStringList, ticks);
        // The busiest day deletes; the shares of the pie are about those of a real log.
        QStringList lines;
        for (int i = 0; i < busiest; ++i)
            lines << LogLine(0, "0", QStringLiteral("d%1@x.com").arg(i % 50));
        for (int i = 0; i < busiest * 5 / 8; ++i)
            lines << LogLine(1, "1", QStringLiteral("m%1@x.com").arg(i % 50));
        for (int i = 0; i < busiest * 5 / 8; ++i)
            lines << LogLine(2, "2", QStringLiteral("a%1@x.com").arg(i % 50));
        StatisticsSetup setup(lines, english);
        const QString pdf = setup.folder.path("period.pdf");
        OpenStatistics(setup.window, setup.answers, [&](TFEstati& s) {
            for (QWidget* page : {s.TabMes, s.Tabpordia}) {
                ClickTab(s, page);
                QChartView* chart = page == s.TabMes ? s.Chartmes : s.Chart1;
                const auto axes = chart->chart()->axes(Qt::Vertical);
                QCOMPARE(axes.size(), 1);
                auto* values = qobject_cast<QValueAxis*>(axes.first());
                QVERIFY(values && values->isVisible() && values->labelsVisible());
                QCOMPARE(values->tickType(), QValueAxis::TicksDynamic);
                QVERIFY(values->tickInterval() >= 1);
                QCOMPARE(values->tickInterval(), std::round(values->tickInterval()));
                QCOMPARE(values->min(), 0.0);
                QCOMPARE(values->max(), values->tickInterval() * (ticks.size() - 1));
                const QStringList drawn = DrawnTexts(chart);
                for (const QString& tick : ticks)
                    QVERIFY2(drawn.contains(tick), qPrintable(tick + " not in " + drawn.join('|')));
            }

            ClickTab(s, s.TabGeral);
            for (const QSize size : {QSize(860, 600), QSize(640, 420)}) {
                s.resize(size);
                QVERIFY(QorTest::RunUntilIdle());
                const QStringList drawn = DrawnTexts(s.Charttorta);
                for (QPieSlice* slice : s.Series7->slices()) {
                    const QString label = slice->label();
                    const QString name = label.section(u':', 0, 0);
                    // Drawn beside its slice and in the legend, never cut.
                    QVERIFY2(drawn.count(label) == 2, qPrintable(drawn.join('|')));
                    for (const QString& text : drawn)
                        QVERIFY2(!text.startsWith(name) || text == label, qPrintable(text));
                }
            }

            // On paper the axis says the same.
            if (QStandardPaths::findExecutable("pdftotext").isEmpty())
                return;
            setup.answers.queueDialog([&](QDialog& dialog) {
                auto& print = static_cast<QPrintDialog&>(dialog);
                print.printer()->setOutputFormat(QPrinter::PdfFormat);
                print.printer()->setOutputFileName(pdf);
                print.done(QDialog::Accepted);
            });
            ClickTab(s, s.Tabpordia);
            QTest::mouseClick(s.BImp01, Qt::LeftButton);
        });
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QOR_QSKIP_UNLESS_REQUIRED("pdftotext (poppler-utils) is not installed");
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QStringList words =
            QString::fromUtf8(text.readAllStandardOutput()).split(QRegularExpression("\\s+"));
        for (const QString& tick : ticks)
            QVERIFY2(words.contains(tick), qPrintable(tick + " not printed: " + words.join(' ')));
    }

    // Records of September to December: the month chart opens on the five months that end
    // with the latest record's, and pages from there in steps of five.
    void theMonthChartOpensOnTheLatestMonths_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("opening");
        QTest::addColumn<QStringList>("earlier");
        QTest::newRow("Portuguese") << false << QStringList{"Ago", "Set", "Out", "Nov", "Dez"}
                                    << QStringList{"Mar", "Abr", "Mai", "Jun", "Jul"};
        QTest::newRow("English") << true << QStringList{"Aug", "Sep", "Oct", "Nov", "Dec"}
                                 << QStringList{"Mar", "Apr", "May", "Jun", "Jul"};
    }

    void theMonthChartOpensOnTheLatestMonths() {
        QFETCH(bool, english);
        QFETCH(QStringList, opening);
        QFETCH(QStringList, earlier);
        const QDate september(2023, 9, 12), december(2023, 12, 18);
        StatisticsSetup setup({LogLine(int(september.daysTo(kToday)), "0", "a@x.com"),
                               LogLine(int(december.daysTo(kToday)), "2", "b@x.com")},
                              english);
        OpenStatistics(setup.window, setup.answers, [&](TFEstati& s) {
            s.PageControl1->setCurrentWidget(s.TabMes);
            QCOMPARE(s.visibleMonthLabels(), opening);
            QVERIFY(!s.SBmesavan->isEnabled());
            QTest::mouseClick(s.SBChartmes, Qt::LeftButton);
            QCOMPARE(s.visibleMonthLabels(), earlier);
            QTest::mouseClick(s.SBChartmes, Qt::LeftButton);
            QCOMPARE(s.visibleMonthLabels().size(), 5);
            QCOMPARE(s.visibleMonthLabels().first(), QStringLiteral("Jan"));
            QVERIFY(!s.SBChartmes->isEnabled());
            QTest::mouseClick(s.SBmesavan, Qt::LeftButton);
            QTest::mouseClick(s.SBmesavan, Qt::LeftButton);
            QCOMPARE(s.visibleMonthLabels().size(), 2);
            QCOMPARE(s.visibleMonthLabels().last(), opening.last());
        });
    }

    // Each addition says in the status line what went where (or that it was there already),
    // and the main window keeps saying it once the statistics are closed.
    void sendersGoToTheBlackListAndTheFavourites_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("Portuguese")
            << false
            << QStringList{QString::fromUtf8("Adicionado à minha Lista Negra: ana@y.com"),
                           QString::fromUtf8("ana@y.com já está na minha Lista Negra."),
                           "Adicionado aos Favoritos: ana@y.com",
                           QString::fromUtf8("Adicionado à minha Lista Negra: spam@x.com")};
        QTest::newRow("English") << true
                                 << QStringList{"Added to my Black List: ana@y.com",
                                                "ana@y.com is already on my Black List.",
                                                "Added to Favorites: ana@y.com",
                                                "Added to my Black List: spam@x.com"};
    }

    void sendersGoToTheBlackListAndTheFavourites() {
        QFETCH(bool, english);
        QFETCH(QStringList, notes);
        StatisticsSetup setup(FewDays(), english);
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        const ProgramFolder& folder = setup.folder;
        window.RBNacional->setChecked(true);
        OpenStatistics(window, answers, [&](TFEstati& s) {
            s.PageControl1->setCurrentWidget(s.TabEmailAce);
            // The title row has no menu and chooses nothing.
            RightClick(s.SGDom, 0);
            QCOMPARE(s.SelectedAcceptedRow, 0);
            s.AdicionanaminhaListaNegra1->trigger();
            QVERIFY(window.state().MyList.isEmpty());
            QCOMPARE(s.StatusNote->text(), QString());

            RightClick(s.SGDom, 2);
            QCOMPARE(s.SelectedAcceptedRow, 2);
            QCOMPARE(s.SGDom->Row(), 2);
            s.AdicionanaminhaListaNegra1->trigger();
            QCOMPARE(s.StatusNote->text(), notes[0]);
            s.AdicionanaminhaListaNegra1->trigger(); // already listed: once
            QCOMPARE(s.StatusNote->text(), notes[1]);
            s.AdicionanosFavoritos1->trigger();
            QCOMPARE(s.StatusNote->text(), notes[2]);
            // Each table keeps its own row.
            s.PageControl1->setCurrentWidget(s.TabEmailsExc);
            RightClick(s.SGEmail, 1);
            QCOMPARE(s.SelectedAcceptedRow, 2);
            s.MenuItem2->trigger();
            QCOMPARE(s.StatusNote->text(), notes[3]);
            // The domain owner's window looks up the sender chosen.
            QVERIFY(s.Aquempertenceodomnio1->isEnabled());
        });
        QCOMPARE(window.statusText(0), notes[3]);
        QCOMPARE(window.state().MyList.items(), (QStringList{"ana@y.com", "spam@x.com"}));
        QVERIFY(window.RBMinha->isChecked());
        QCOMPARE(ListItems(window.LBNegra), (QStringList{"ana@y.com", "spam@x.com"}));
        QCOMPARE(folder.read("Conf/QorMinhaLst.ini"), QByteArray("ana@y.com\r\nspam@x.com\r\n"));
        QCOMPARE(window.state().Favourites.items(), QStringList{"E= ana@y.com"});
        QCOMPARE(ListItems(window.LBFavoritos), QStringList{"E= ana@y.com"});
        QCOMPARE(folder.read("Conf/QorFavoritos.ini"), QByteArray("E= ana@y.com\r\n"));
    }

    void aChartPrintedToPdf() {
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QOR_QSKIP_UNLESS_REQUIRED("pdfinfo (poppler-utils) is not installed");
        StatisticsSetup setup(FewDays());
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        const ProgramFolder& folder = setup.folder;
        const QString pdf = folder.path("chart.pdf");
        const QString table = folder.path("table.pdf");
        OpenStatistics(window, answers, [&](TFEstati& s) {
            // The print dialog is answered with a PDF file; a cancelled one prints nothing.
            answers.queueDialog([&](QDialog& dialog) {
                auto& print = static_cast<QPrintDialog&>(dialog);
                // Named for what is printed, with no dot: the dialog proposes the name up to
                // the first dot as the file to print to.
                QCOMPARE(print.printer()->docName(), QStringLiteral("Qor - Total Geral"));
                print.printer()->setOutputFormat(QPrinter::PdfFormat);
                print.printer()->setOutputFileName(pdf);
                print.done(QDialog::Accepted);
            });
            s.PageControl1->setCurrentWidget(s.TabGeral);
            s.BImptorta->click();
            s.BImp01->click(); // no handler queued: cancelled
            // The print menu switches to the chart's page first.
            QVERIFY(s.PrintItems[1]->isEnabled());
            s.PrintItems[1]->trigger();
            QCOMPARE(s.PageControl1->currentWidget(), s.TabMes);
            // The log table prints as the grids do.
            answers.queueDialog([&](QDialog& dialog) {
                auto& print = static_cast<QPrintDialog&>(dialog);
                QCOMPARE(print.printer()->docName(), QStringLiteral("Qor - Arquivo"));
                print.printer()->setOutputFormat(QPrinter::PdfFormat);
                print.printer()->setOutputFileName(table);
                print.done(QDialog::Accepted);
            });
            QVERIFY(s.PrintItems[5]->isEnabled());
            s.PrintItems[5]->trigger();
        });
        QCOMPARE(answers.dialogsOpened().count(QStringLiteral("QPrintDialog")), 4);
        QVERIFY(QFileInfo(table).size() > 1000);
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))),
                 qPrintable(out));
        QVERIFY(answers.shown().empty());
    }

    void printingOnAPrinterThatCannotBeUsedSaysSo() {
        StatisticsSetup setup(FewDays());
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        const ProgramFolder& folder = setup.folder;
        OpenStatistics(window, answers, [&](TFEstati& s) {
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(folder.path("no/such/folder/chart.pdf"));
            QString where;
            QVERIFY(!TFEstati::printChart(s.Chart1, printer, &where));
            QVERIFY(where.endsWith("chart.pdf"));
        });
    }

    void theWindowsOwnButtons() {
        StatisticsSetup setup(FewDays());
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        OpenStatistics(window, answers, [&](TFEstati& s) {
            QVERIFY(!window.FApres->isVisible());
            s.SpeedItem4->click();
            QCOMPARE(answers.dialogsOpened().last(), QStringLiteral("TFHelp"));
            s.SpeedItem1->click();
            QCOMPARE(answers.dialogsOpened().last(), QStringLiteral("FConfLog"));
            s.SpeedItem3->click();
            QVERIFY(!s.isVisible());
        });
    }
};

QOR_GUI_TEST_MAIN(StatisticsWindowTest)
#include "StatisticsWindowTest.moc"
