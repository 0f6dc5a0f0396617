// The log maintenance window, opened from the statistics window: removing the records of a
// range of days (wherever they stand) or all of them, from the log in memory and from its file
// at once, the refusals, and the texts in both languages.
#include "StatisticsFixture.h"

#include "ExportTestSupport.h"
#include "LogTableModel.h"
#include "Peers.h"
#include "ReadOnlyFolder.h"
#include "UConfLog.h"
#include "Wait.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

#include <vector>

namespace {

const QString kLogFile = QStringLiteral("Conf/Filter.log");

// Four days out of order: the day before yesterday stands twice, apart.
QStringList ScatteredDays() {
    return {LogLine(2, "0", "a@x.com"), LogLine(1, "2", "b@x.com"), LogLine(2, "2", "c@x.com"),
            LogLine(0, "1", "d@x.com"), LogLine(3, "0", "e@x.com")};
}

// Opens the statistics, then from them the maintenance window, and hands both over.
void OpenMaintenance(TFmain& window, ScriptedPrompter& answers,
                     const std::function<void(TFEstati&, TFConfLog&)>& act,
                     const std::function<void(TFEstati&)>& after = {}) {
    OpenStatistics(window, answers, [&](TFEstati& statistics) {
        bool seen = false;
        answers.queueDialog([&](QDialog& dialog) {
            auto* maintenance = qobject_cast<TFConfLog*>(&dialog);
            QVERIFY(maintenance);
            seen = true;
            act(statistics, *maintenance);
        });
        statistics.SpeedItem1->click();
        QVERIFY(seen);
        if (after)
            after(statistics);
    });
}

// The rows of the exported page as Python's html.parser reads them: the text of each cell (a
// cell text that became markup would lose its tags here).
QList<QStringList> HtmlCellTexts(const QString& path) {
    const QJsonDocument doc = ExportTest::ScriptJson(QStringLiteral("html_cells.py"), {path});
    QList<QStringList> rows;
    for (const QJsonValue& row : doc[QStringLiteral("rows")].toArray()) {
        QStringList texts;
        for (const QJsonValue& cell : row.toArray())
            texts << cell.toObject()[QStringLiteral("text")].toString();
        rows.append(texts);
    }
    if (rows.isEmpty())
        rows.append({doc[QStringLiteral("error")].toString()});
    return rows;
}

// The cells of the exported workbook as openpyxl reads them, row by row from A1 (numbers as
// their decimal text).
QList<QStringList> WorkbookCellTexts(const QString& path) {
    const QJsonDocument doc = ExportTest::ScriptJson(QStringLiteral("xlsx_cells.py"), {path});
    QList<QStringList> rows;
    static const QRegularExpression ref(QStringLiteral("^([A-Z])([0-9]+)$"));
    for (const QJsonValue& value : doc[QStringLiteral("cells")].toArray()) {
        const QJsonObject cell = value.toObject();
        const QRegularExpressionMatch m = ref.match(cell[QStringLiteral("ref")].toString());
        if (!m.hasMatch())
            return {{QStringLiteral("unexpected cell ") + cell[QStringLiteral("ref")].toString()}};
        const int row = m.captured(2).toInt() - 1;
        const int col = m.captured(1).at(0).unicode() - u'A';
        while (rows.size() <= row)
            rows.append(QStringList());
        while (rows[row].size() <= col)
            rows[row].append(QString());
        rows[row][col] = cell[QStringLiteral("value")].toVariant().toString();
    }
    if (rows.isEmpty())
        rows.append({doc[QStringLiteral("error")].toString()});
    return rows;
}

QStringList Senders(const FilterLog& log) {
    QStringList out;
    for (qsizetype i = 0; i < log.size(); ++i)
        out << log.record(i).sender;
    return out;
}

// Types a date into a date edit as the user does: tabbed into, it has its day chosen, and
// each part moves on to the next once it is whole.
void TypeDate(QDateEdit* edit, QDate date) {
    edit->clearFocus();
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, date.toString(QStringLiteral("ddMMyyyy")));
    QCOMPARE(edit->date(), date);
}

} // namespace

class MaintenanceWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void removesTheRecordsOfTheChosenDays() {
        StatisticsSetup setup(ScatteredDays());
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        const ProgramFolder& folder = setup.folder;
        OpenMaintenance(
            window, answers,
            [&](TFEstati& statistics, TFConfLog& m) {
                // Both dates start at the log's first record; the range group waits.
                QCOMPARE(m.DTIni->date(), kToday.addDays(-3));
                QCOMPARE(m.DTFim->date(), kToday.addDays(-3));
                QCOMPARE(m.Label4->text(), "Data inicial: " + statistics.FirstLogDate);
                QCOMPARE(m.Label5->text(), "Data Final  : " + statistics.LastLogDate);
                QVERIFY(!m.GroupBox3->isVisible());
                m.RPer->click();
                QVERIFY(m.GroupBox3->isVisible());
                m.DTIni->setDate(kToday.addDays(-2));
                m.DTFim->setDate(kToday.addDays(-1));
                answers.queueAnswer(Prompter::Answer::Yes);
                m.Button1->click();
                QCOMPARE(answers.texts().last(),
                         QStringLiteral("Exclusão efetuada com sucesso. Você deve Sair do "
                                        "programa  para que as alterações tenham efeito."));
                QCOMPARE(m.Label6->text(), QStringLiteral("Término da exclusão"));
                QCOMPARE(m.ProgressBar1->value(), 0);
                QVERIFY(m.logChanged());
                // The statistics behind show what is left at once.
                QCOMPARE(statistics.SGArqModel->rowCount(), 2);
            },
            [](TFEstati& statistics) {
                // The statistics show what is left.
                QCOMPARE(statistics.SGArqModel->rowCount(), 2);
                QCOMPARE(statistics.statistics().total(), 2);
            });
        QCOMPARE(Senders(window.state().Log), (QStringList{"d@x.com", "e@x.com"}));
        // The file holds the change now, in the log's own record format.
        FilterLog reread;
        reread.setText(folder.read(kLogFile));
        QCOMPARE(Senders(reread), (QStringList{"d@x.com", "e@x.com"}));
        QCOMPARE(reread.line(0), ScatteredDays().at(3));
    }

    void removesEverything() {
        StatisticsSetup setup(ScatteredDays());
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        const ProgramFolder& folder = setup.folder;
        folder.write(kLogFile, window.state().Log.toFileBytes());
        OpenMaintenance(
            window, answers,
            [&](TFEstati&, TFConfLog& m) {
                m.RPer->click();
                m.RTodos->click();
                QVERIFY(!m.GroupBox3->isVisible());
                answers.queueAnswer(Prompter::Answer::Yes);
                m.Button1->click();
                QCOMPARE(answers.texts().last().left(36),
                         QStringLiteral("Exclusão TOTAL efetuada com sucesso."));
                // With nothing left and no file, a second time finds nothing.
                answers.queueAnswer(Prompter::Answer::Yes);
                m.Button1->click();
                QCOMPARE(answers.texts().last(),
                         QStringLiteral("Arquivo de estatística não encontrado"));
                // A range of an empty log has nothing to take: only the question is asked.
                m.RPer->click();
                const qsizetype shown = answers.texts().size();
                answers.queueAnswer(Prompter::Answer::Yes);
                m.Button1->click();
                QCOMPARE(answers.texts().size(), shown + 1);
                QVERIFY(!QFile::exists(folder.path(kLogFile)));
            },
            [](TFEstati& statistics) { QCOMPARE(statistics.SGArqModel->rowCount(), 0); });
        QVERIFY(window.state().Log.isEmpty());
        QVERIFY(!QFile::exists(folder.path(kLogFile)));
    }

    // No, no option, an end before the start: nothing changes, and each says why.
    void refusalsChangeNothing() {
        StatisticsSetup setup(ScatteredDays());
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        const ProgramFolder& folder = setup.folder;
        OpenMaintenance(window, answers, [&](TFEstati&, TFConfLog& m) {
            m.RTodos->click();
            m.Button1->click(); // answered No
            QCOMPARE(answers.texts().last(),
                     QStringLiteral("Tem certeza que deseja excluir os registros do arquivo de "
                                    "estatística?"));
            m.RTodos->setAutoExclusive(false);
            m.RTodos->setChecked(false);
            answers.queueAnswer(Prompter::Answer::Yes);
            m.Button1->click();
            QCOMPARE(answers.texts().last(), QStringLiteral("Precisa escolher uma opção."));
            m.RPer->click();
            m.DTIni->setDate(kToday);
            m.DTFim->setDate(kToday.addDays(-1));
            answers.queueAnswer(Prompter::Answer::Yes);
            m.Button1->click();
            QCOMPARE(answers.texts().last(),
                     QStringLiteral("A data final é menor que a data inicial."));
            QVERIFY(!m.logChanged());
            m.BSair->click();
            QVERIFY(!m.isVisible());
        });
        QCOMPARE(window.state().Log.size(), 5);
        QVERIFY(!QFile::exists(folder.path(kLogFile)));
    }

    // The log leaves as an HTML page and as a workbook, each told by name, and each read back
    // by libraries of its own format: every record with its fields as cell texts, senders
    // that carry markup still text.
    void convertsTheLogToHtmlAndAWorkbook() {
        struct Record {
            int daysAgo;
            const char* kind;
            QString sender;
            QString domain;
        };
        const std::vector<Record> records = {{2, "0", "a@x.com", "x.com"},
                                             {1, "2", "b@x.com", "x.com"},
                                             {0, "1", "d@x.com", "x.com"},
                                             {1, "0", "<b>x</b>@evil.example", "evil.example"}};
        QStringList lines;
        for (const Record& r : records)
            lines << LogLine(r.daysAgo, r.kind, r.sender);
        StatisticsSetup setup(lines);
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        const ProgramFolder& folder = setup.folder;
        OpenMaintenance(window, answers, [&](TFEstati&, TFConfLog& m) {
            QVERIFY(m.BConv->isEnabled());
            m.RHtml->click();
            m.BConv->click();
            QVERIFY(answers.texts().last().contains(QStringLiteral("ZereZozivo.htm")));
            m.RExcel->click();
            m.BConv->click();
            QVERIFY(answers.texts().last().contains(QStringLiteral("ZereZozivo.xlsx")));
        });
        QVERIFY(!folder.read("Conf/ZereZozivo.htm").contains("<b>x</b>"));

        if (!ExportTest::PythonHas({QStringLiteral("html.parser"), QStringLiteral("openpyxl")}))
            QOR_QSKIP_UNLESS_REQUIRED("python3 with openpyxl (python3-openpyxl) is not installed");
        // The page: the table's title row, then a row per record, time to the minute.
        QList<QStringList> page{
            {"Data", "Hora", "Tipo", "Email", "Conta", "Kbytes", QString::fromUtf8("Domínio")}};
        // The workbook: a row per record, no title row, time to the second.
        QList<QStringList> workbook;
        for (const Record& r : records) {
            const QString date = kToday.addDays(-r.daysAgo).toString("dd/MM/yyyy");
            page.append({date, "12:00", r.kind, r.sender, "Casa", "1", r.domain});
            workbook.append({date, "12:00:00", r.kind, r.sender, "Casa", "1", r.domain});
        }
        QCOMPARE(HtmlCellTexts(folder.path("Conf/ZereZozivo.htm")), page);
        QCOMPARE(WorkbookCellTexts(folder.path("Conf/ZereZozivo.xlsx")), workbook);
    }

    // A file that cannot be replaced keeps the log as it was, in memory too, and says so; a
    // conversion that cannot write its file keeps the old copy and names the file, in the
    // user's language.
    void aFailedSaveKeepsTheLogAndTheOldCopies() {
        StatisticsSetup setup(ScatteredDays());
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        const ProgramFolder& folder = setup.folder;
        // A folder where the file should be: it cannot be replaced.
        QDir().mkpath(folder.path(kLogFile) + "/inside");
        folder.write("Conf/ZereZozivo.htm", "old page");
        folder.write("Conf/ZereZozivo.xlsx", "old workbook");
        QString readOnlyError;
        OpenMaintenance(window, answers, [&](TFEstati&, TFConfLog& m) {
            m.RPer->click();
            answers.queueAnswer(Prompter::Answer::Yes);
            m.Button1->click();
            QCOMPARE(answers.shown().back().kind, ScriptedPrompter::Kind::Error);
            QVERIFY(!m.logChanged());
            m.RTodos->click();
            answers.queueAnswer(Prompter::Answer::Yes);
            m.Button1->click();
            QCOMPARE(answers.shown().back().kind, ScriptedPrompter::Kind::Error);

            QorTest::ReadOnlyFolder readOnly(folder.path("Conf"));
            readOnlyError = readOnly.error();
            if (!readOnlyError.isEmpty())
                return;
            const std::pair<QRadioButton*, const char16_t*> conversions[] = {
                {m.RHtml, kLogHtmlFile}, {m.RExcel, kLogWorkbookFile}};
            for (const auto& [format, file] : conversions) {
                format->click();
                m.BConv->click();
                QCOMPARE(answers.shown().back().kind, ScriptedPrompter::Kind::Error);
                QCOMPARE(answers.shown().back().text,
                         QString::fromUtf8("Não foi possível criar o arquivo ") +
                             AppPaths::DataPath(QString::fromUtf16(file)));
            }
        });
        if (!readOnlyError.isEmpty())
            QOR_QSKIP_UNLESS_REQUIRED(readOnlyError);
        QCOMPARE(window.state().Log.size(), 5);
        QCOMPARE(folder.read("Conf/ZereZozivo.htm"), QByteArray("old page"));
        QCOMPARE(folder.read("Conf/ZereZozivo.xlsx"), QByteArray("old workbook"));
    }

    // The range group comes and goes with the choice; the window follows it and keeps no
    // empty room where the group was.
    void theWindowFitsWhatItShows_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("Portuguese") << false;
        QTest::newRow("English") << true;
    }

    void theWindowFitsWhatItShows() {
        QFETCH(bool, english);
        StatisticsSetup setup(ScatteredDays(), english);
        OpenMaintenance(setup.window, setup.answers, [&](TFEstati&, TFConfLog& m) {
            QVERIFY(QTest::qWaitForWindowExposed(&m));
            const int before = m.height();
            QTest::mouseClick(m.RPer, Qt::LeftButton);
            QVERIFY(QorTest::WaitUntil([&] { return m.height() > before; }));
            QTest::mouseClick(m.RTodos, Qt::LeftButton);
            QVERIFY(m.RTodos->isChecked());
            QVERIFY(QorTest::WaitUntil([&] { return m.height() == before; }));
            for (QGroupBox* box : {m.GroupBox1, m.GroupBox2, m.GroupBox4})
                QCOMPARE(box->height(), box->sizeHint().height());
        });
    }

    // After a removal the window shows the log that is left: the days of its first and last
    // records, and both date edits on the first, as a new opening would.
    void theDatesFollowARemoval_data() {
        QTest::addColumn<int>("fromDaysAgo");
        QTest::addColumn<int>("toDaysAgo");
        QTest::addColumn<int>("firstDaysAgo");
        QTest::addColumn<int>("lastDaysAgo");
        QTest::newRow("the first days") << 3 << 2 << 1 << 0;
        QTest::newRow("the last days") << 1 << 0 << 3 << 2;
    }
    void theDatesFollowARemoval() {
        QFETCH(int, fromDaysAgo);
        QFETCH(int, toDaysAgo);
        QFETCH(int, firstDaysAgo);
        QFETCH(int, lastDaysAgo);
        StatisticsSetup setup(ScatteredDays());
        ScriptedPrompter& answers = setup.answers;
        OpenMaintenance(setup.window, answers, [&](TFEstati& statistics, TFConfLog& m) {
            QVERIFY(QTest::qWaitForWindowActive(&m));
            QTest::mouseClick(m.RPer, Qt::LeftButton);
            TypeDate(m.DTIni, kToday.addDays(-fromDaysAgo));
            TypeDate(m.DTFim, kToday.addDays(-toDaysAgo));
            answers.queueAnswer(Prompter::Answer::Yes);
            QTest::mouseClick(m.Button1, Qt::LeftButton);
            QVERIFY(m.logChanged());
            const QString first = kToday.addDays(-firstDaysAgo).toString("dd/MM/yyyy");
            const QString last = kToday.addDays(-lastDaysAgo).toString("dd/MM/yyyy");
            QCOMPARE(statistics.FirstLogDate, first);
            QCOMPARE(m.Label4->text(), "Data inicial: " + first);
            QCOMPARE(m.Label5->text(), "Data Final  : " + last);
            QCOMPARE(m.DTIni->text(), first);
            QCOMPARE(m.DTFim->text(), first);
            QCOMPARE(m.RangeStart, m.DTIni->date());
            QCOMPARE(m.RangeEnd, m.DTFim->date());

            // With nothing left there is no first or last day to show.
            QTest::mouseClick(m.RTodos, Qt::LeftButton);
            answers.queueAnswer(Prompter::Answer::Yes);
            QTest::mouseClick(m.Button1, Qt::LeftButton);
            QCOMPARE(m.Label4->text(), QStringLiteral("Data inicial: "));
            QCOMPARE(m.Label5->text(), QStringLiteral("Data Final  : "));
        });
    }

    // Qor writes the workbook itself: the note beside the choice asks for no other program.
    void theWorkbookNoteAsksForNoOtherProgram_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("note");
        QTest::newRow("Portuguese")
            << false << QString::fromUtf8("(não precisa do MS-Excel: o Qor grava a planilha)");
        QTest::newRow("English") << true
                                 << QStringLiteral(
                                        "(MS-Excel not required: Qor writes the workbook)");
    }

    void theWorkbookNoteAsksForNoOtherProgram() {
        QFETCH(bool, english);
        QFETCH(QString, note);
        StatisticsSetup setup(ScatteredDays(), english);
        OpenMaintenance(setup.window, setup.answers,
                        [&](TFEstati&, TFConfLog& m) { QCOMPARE(m.Label7->text(), note); });
    }

    void englishTexts() {
        StatisticsSetup setup(ScatteredDays(), true);
        TFmain& window = setup.window;
        ScriptedPrompter& answers = setup.answers;
        OpenMaintenance(window, answers, [&](TFEstati&, TFConfLog& m) {
            QCOMPARE(m.windowTitle(), QStringLiteral("Qor 50 - Chart file setup"));
            QCOMPARE(m.RTodos->text(), QStringLiteral("Delete ALL records in chart file"));
            QCOMPARE(m.Button1->text(), QStringLiteral("&Delete"));
            QVERIFY(m.Label4->text().startsWith("Start date: "));
            m.RPer->click();
            answers.queueAnswer(Prompter::Answer::Yes);
            m.Button1->click();
            QCOMPARE(answers.texts().first(),
                     QStringLiteral("Are you shure to delete this records?"));
            QCOMPARE(answers.texts().last(),
                     QStringLiteral("Deletion OK. You must exit this program  that changes will "
                                    "be done."));
            QCOMPARE(m.Label6->text(), QStringLiteral("Deletion Ok."));
        });
        QCOMPARE(window.state().Log.size(), 4);
    }
};

QOR_GUI_TEST_MAIN(MaintenanceWindowTest)
#include "MaintenanceWindowTest.moc"
