// A check and a deletion run from the main window's toolbar against a scripted POP3 server on
// the loopback interface: what the status bar counts once messages are gone, in the number
// format of the language, and how the inbox is painted after a new check.
#include "MainWindowFixture.h"

#include "ExtStringGrid.h"
#include "FakeServerAccount.h"
#include "GridColor.h"
#include "Wait.h"

#include <QAction>
#include <QTest>

namespace {

void ChooseLanguage(TFmain& window, Language language) {
    (language == Language::English ? window.ToolButton1 : window.ToolButton2)->trigger();
    QCOMPARE(window.LanguageFlag(), language);
}

bool RunToEnd(TFmain& window, QAction* button) {
    button->trigger();
    return QorTest::WaitUntil([&] { return !window.running(); }, 60'000);
}

void ClickCell(TExtStringGrid* grid, int col, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
}

// The colour a cell is painted in, away from its text.
QColor PaintedColour(TExtStringGrid* grid, int col, int row) {
    const QRect cell = grid->CellRect(col, row);
    return grid->viewport()->grab().toImage().pixelColor(cell.bottomRight() - QPoint(3, 3));
}

} // namespace

class CheckAndDeletionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 1,227 KB of a large message (whose header alone is read) and 5 KB of two small ones.
    void theStatusBarCountsWhatIsLeftInTheLanguagesFormat() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        FakePop3Server server;
        QVERIFY(server.listen(QStringLiteral("127.0.0.1")));
        server.messages = {NumberedMessage(1, 1227 * 1024 + 100), NumberedMessage(2, 2 * 1024 + 10),
                           NumberedMessage(3, 3 * 1024 + 10)};
        TFmain window;
        window.show();
        SetUpAccount(window, server);

        QVERIFY(RunToEnd(window, window.Bpegar));
        QCOMPARE(window.state().Adv.Cells(MessageRow::SizeKb, 1), QStringLiteral("1227"));
        QCOMPARE(window.statusText(1), QStringLiteral("Mens: 3"));
        QCOMPARE(window.statusText(2), QStringLiteral("1.232 Kb"));

        ClickCell(window.Adv, MessageRow::Tick, 1);
        QVERIFY(window.Bexclui->isEnabled());
        answers.queueAnswer(Prompter::Answer::Yes);
        QVERIFY(RunToEnd(window, window.Bexclui));
        QVERIFY(server.received.contains("DELE 1"));

        const struct {
            Language language;
            const char* summary;
            const char* count;
            const char* kilobytes;
        } texts[] = {
            {Language::Portuguese, "Excluídas 1 mensagens com 1.227,00 Kb", "Mens: 2", "5 Kb"},
            {Language::English, "Message 1 deleted with 1,227.00 Kb", "Mess: 2", "5 Kb"},
        };
        for (const auto& t : texts) {
            ChooseLanguage(window, t.language);
            QCOMPARE(window.statusText(0), QString::fromUtf8(t.summary));
            // The counter panels are shown at their own pace.
            QTRY_COMPARE(window.statusText(1), QString::fromUtf8(t.count));
            QTRY_COMPARE(window.statusText(2), QString::fromUtf8(t.kilobytes));
        }
        // The counts of the check follow the language too.
        QVERIFY(RunToEnd(window, window.Bpegar));
        QTRY_COMPARE(window.statusText(2), QStringLiteral("1,232 Kb"));
    }

    // A cell chosen before a check is not stretched into a column of selected cells that would
    // hide the ticks' colour of the rows the next check lists under it.
    void aNewCheckLeavesOnlyTheCurrentCellSelected() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        FakePop3Server server;
        QVERIFY(server.listen(QStringLiteral("127.0.0.1")));
        for (int i = 1; i <= 4; ++i)
            server.messages.append(NumberedMessage(i));
        TFmain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SetUpAccount(window, server);
        window.state().MyList.append(QStringLiteral("sender2@example.org")); // ticks message 2

        const QColor yellow(255, 255, 0);
        for (const Language language : {Language::Portuguese, Language::English}) {
            ChooseLanguage(window, language);
            QVERIFY(RunToEnd(window, window.Bpegar));
            QCOMPARE(window.state().Adv.RowCount(), 5);
            ClickCell(window.Adv, MessageRow::Subject, 1);
            QVERIFY(RunToEnd(window, window.Bpegar));
            const TExtStringGrid* adv = window.Adv;
            QCOMPARE(adv->Row(), 4); // the last message read
            for (int row = 1; row <= 3; ++row)
                QVERIFY2(!adv->IsCellInSelection(MessageRow::Subject, row),
                         qPrintable(QString::number(row)));
            QCOMPARE(PaintedColour(window.Adv, MessageRow::Subject, 2), yellow);
            QCOMPARE(PaintedColour(window.Adv, MessageRow::Subject, 3), ColorToQColor(clWindow));
        }
    }
};

QOR_GUI_TEST_MAIN(CheckAndDeletionTest)
#include "CheckAndDeletionTest.moc"
