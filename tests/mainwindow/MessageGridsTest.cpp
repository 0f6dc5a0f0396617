// The message grids of the main window as the user sees them after a check: which cells a tick
// colours, which are bold and how they are aligned, and what a click on a column title sorts.
// The program runs under a month-first time locale (see CMakeLists.txt), so a date column that
// followed the locale instead of the day-first dates it holds would sort wrongly.
#include "MainWindowFixture.h"

#include "Accounts.h"

#include "ExtStringGrid.h"
#include "GridColor.h"

#include <QTest>
#include <QToolButton>

namespace {

QByteArray Message(const char* from, const char* subject, const char* date) {
    return QByteArray("From: ") + from + "\r\nTo: me@acct.example\r\nSubject: " + subject +
           "\r\nDate: " + date + "\r\n\r\nHello.\r\n";
}

void ClickCell(TExtStringGrid* grid, int col, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
}

// Three messages whose sender, size and date each sort in another order than they came.
void CheckThreeMessages(TFmain& window) {
    ClassifyIntoInbox(window, Message("carla@c.example", "first", "Tue, 2 Jan 2024 10:00:00 +0000"),
                      9 * 1024);
    ClassifyIntoInbox(window, Message("ana@a.example", "second", "Mon, 15 Jan 2024 10:00:00 +0000"),
                      10 * 1024);
    ClassifyIntoInbox(window, Message("bruno@b.example", "third", "Thu, 1 Feb 2024 10:00:00 +0000"),
                      100 * 1024);
    ExtGridData& adv = window.state().Adv;
    adv.SetRowCount(adv.RowCount() - 1); // the check ends: the waiting empty row goes
}

// The deleted grid as a deletion of every message leaves it: its rows and an empty one below.
void DeleteAll(TFmain& window) {
    const ExtGridData& adv = window.state().Adv;
    ExtGridData& deleted = window.state().AdvApagadas;
    deleted.SetRowCount(adv.RowCount() + 1);
    for (int row = 1; row < adv.RowCount(); ++row) {
        for (int col = 0; col < MessageRow::Count; ++col)
            deleted.SetCells(col, row, adv.Cells(col, row));
        deleted.SetCells(MessageRow::Tick, row, QStringLiteral("T")); // chosen for sending
        deleted.AddCheckBox(MessageRow::Tick, row, true, true);
    }
}

QStringList Subjects(const ExtGridData& grid) {
    QStringList texts;
    for (int row = 1; row < grid.RowCount(); ++row)
        texts << grid.Cells(MessageRow::Subject, row);
    return texts;
}

} // namespace

class MessageGridsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aTickColoursItsRowAndUnreadRowsAreBold() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        CheckThreeMessages(window);
        MainState& state = window.state();
        state.Adv.SetCells(MessageRow::WholeRead, 3, QString()); // only its header was read
        DeleteAll(window);
        ClickCell(window.Adv, MessageRow::Tick, 1);
        window.Outlook1ItemClick(TFmain::pageCaption(TFmain::PageDeleted, Language::Portuguese));
        ClickCell(window.AdvApagadas, MessageRow::Tick, 2); // takes the tick away

        const QColor none = ColorToQColor(clWindow);
        const QColor yellow(255, 255, 0), aqua(0, 255, 255);
        const struct {
            ExtGridData* grid;
            int row, col;
            QColor brush;
            bool bold;
            TAlignment alignment;
        } cells[] = {
            {&state.Adv, 1, MessageRow::Tick, yellow, false, taCenter},
            {&state.Adv, 1, MessageRow::Sender, yellow, false, taLeftJustify},
            {&state.Adv, 1, MessageRow::SizeKb, yellow, false, taRightJustify},
            {&state.Adv, 2, MessageRow::Subject, none, false, taLeftJustify},
            {&state.Adv, 3, MessageRow::Date, none, true, taLeftJustify},
            {&state.Adv, 3, MessageRow::SizeKb, none, true, taRightJustify},
            {&state.Adv, 0, MessageRow::SizeKb, none, false, taRightJustify},
            {&state.AdvApagadas, 1, MessageRow::Sender, aqua, false, taLeftJustify},
            {&state.AdvApagadas, 2, MessageRow::Tick, none, false, taCenter},
            {&state.AdvApagadas, 3, MessageRow::SizeKb, aqua, false, taRightJustify},
        };
        for (const auto& c : cells) {
            const QByteArray where = QByteArray(c.grid == &state.Adv ? "Adv" : "AdvApagadas") +
                                     " row " + QByteArray::number(c.row) + " col " +
                                     QByteArray::number(c.col);
            TColor brush = clWindow, fontColor = clWindowText;
            QFont font;
            c.grid->GetCellColor(c.col, c.row, 0, brush, font, fontColor);
            QVERIFY2(ColorToQColor(brush) == c.brush, where);
            QVERIFY2(font.bold() == c.bold, where);
            TAlignment alignment = taLeftJustify;
            c.grid->GetCellAlignment(c.col, c.row, alignment);
            QVERIFY2(alignment == c.alignment, where);
        }
        QCOMPARE(state.MarkedCount, 1);
    }

    // Subjects name the rows: "first" 9 KB of 2 Jan from carla, "second" 10 KB of 15 Jan from
    // ana, "third" 100 KB of 1 Feb from bruno.
    void aTitleClickSortsByItsColumn_data() {
        QTest::addColumn<bool>("deletedGrid");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("order");
        const QStringList asChecked{"first", "second", "third"};
        QTest::newRow("sender") << false << int(MessageRow::Sender) << 1 << false
                                << QStringList{"second", "third", "first"};
        QTest::newRow("sender twice") << false << int(MessageRow::Sender) << 2 << false
                                      << QStringList{"first", "third", "second"};
        QTest::newRow("size as a number")
            << false << int(MessageRow::SizeKb) << 1 << false << asChecked;
        QTest::newRow("size twice") << false << int(MessageRow::SizeKb) << 2 << false
                                    << QStringList{"third", "second", "first"};
        QTest::newRow("date day first") << false << int(MessageRow::Date) << 2 << false
                                        << QStringList{"third", "second", "first"};
        QTest::newRow("tick") << false << int(MessageRow::Tick) << 1 << false << asChecked;
        QTest::newRow("picture") << false << int(MessageRow::ReadState) << 1 << false << asChecked;
        QTest::newRow("during a run") << false << int(MessageRow::Sender) << 1 << true << asChecked;
        // The empty row a deletion leaves for the next one stays below the messages.
        QTest::newRow("deleted, sender") << true << int(MessageRow::Sender) << 1 << false
                                         << QStringList{"second", "third", "first", ""};
        QTest::newRow("deleted, date twice") << true << int(MessageRow::Date) << 2 << false
                                             << QStringList{"third", "second", "first", ""};
        QTest::newRow("deleted, tick") << true << int(MessageRow::Tick) << 1 << false
                                       << QStringList{"first", "second", "third", ""};
    }
    void aTitleClickSortsByItsColumn() {
        QFETCH(bool, deletedGrid);
        QFETCH(int, col);
        QFETCH(int, clicks);
        QFETCH(bool, running);
        QFETCH(QStringList, order);
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        ShowAtScreenshotSize(window);
        CheckThreeMessages(window);
        TExtStringGrid* grid = window.Adv;
        if (deletedGrid) {
            DeleteAll(window);
            window.Outlook1ItemClick(
                TFmain::pageCaption(TFmain::PageDeleted, Language::Portuguese));
            grid = window.AdvApagadas;
        } else {
            ClickCell(grid, MessageRow::Subject, 2); // "second": what the viewers work on
        }
        window.setRunning(running);
        for (int i = 0; i < clicks; ++i)
            ClickCell(grid, col, 0);
        QCOMPARE(Subjects(grid->Data()), order);
        if (deletedGrid) {
            QVERIFY(window.SBDeleta->isVisible());
        } else {
            const MainState& state = window.state();
            QCOMPARE(state.Adv.Cells(MessageRow::Subject, state.CurrentMessageRow),
                     QStringLiteral("second"));
        }
        window.setRunning(false);
    }

    // The cell a click chose is framed, in the inbox (on a ticked row's yellow too) and in the
    // accounts grid, also once a speed button was pressed: the buttons act on that cell.
    void theClickedCellIsFramed() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        ShowAtScreenshotSize(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CheckThreeMessages(window);
        const auto framed = [](TExtStringGrid* grid, int col, int row) {
            const QImage image = grid->viewport()->grab().toImage();
            const QRect cell = grid->CellRect(col, row);
            const QColor mark = ColorToQColor(clHighlight);
            return image.pixelColor(cell.center().x(), cell.top()) == mark &&
                   image.pixelColor(cell.center().x(), cell.bottom()) == mark &&
                   image.pixelColor(cell.left(), cell.center().y()) == mark &&
                   image.pixelColor(cell.right(), cell.center().y()) == mark;
        };
        ClickCell(window.Adv, MessageRow::Tick, 2); // ticks the row: yellow
        ClickCell(window.Adv, MessageRow::Sender, 2);
        QCOMPARE(window.state().Adv.Cells(MessageRow::Tick, 2), QStringLiteral("T"));
        QVERIFY(framed(window.Adv, MessageRow::Sender, 2));
        QVERIFY(!framed(window.Adv, MessageRow::Tick, 2));
        QVERIFY(!framed(window.Adv, MessageRow::Sender, 1));
        answers.queueDialog([](QDialog& dialog) { dialog.reject(); });
        window.SBCabec->click();
        QVERIFY(framed(window.Adv, MessageRow::Sender, 2));

        ExtGridData& accounts = window.state().AdvContas;
        for (const char* name : {"Casa", "Trabalho"}) {
            if (!accounts.CellIsEmpty(AccountRow::Name, accounts.RowCount() - 1))
                accounts.SetRowCount(accounts.RowCount() + 1);
            AddAccountRow(accounts, Language::Portuguese);
            accounts.SetCells(AccountRow::Name, accounts.RowCount() - 1, QString::fromUtf8(name));
        }
        window.Outlook1ItemClick(TFmain::pageCaption(TFmain::PageAccounts, Language::Portuguese));
        ClickCell(window.AdvContas, AccountRow::Name, 2);
        QVERIFY(framed(window.AdvContas, AccountRow::Name, 2));
        QVERIFY(!framed(window.AdvContas, AccountRow::Name, 1));
    }
};

QOR_GUI_TEST_MAIN(MessageGridsTest)
#include "MessageGridsTest.moc"
