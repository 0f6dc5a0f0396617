// What the main window says and draws in each language: its title, the buttons of its message
// boxes, the side bar's pictures and captions, the column titles of its grids and the reasons
// its viewers list.
#include "MainWindowFixture.h"

#include "Accounts.h"
#include "ExtStringGrid.h"
#include "Led.h"
#include "QorApplication.h"
#include "UCabec.h"
#include "Ucorpo.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

namespace {

// Switches the language as the user does, with the toolbar button.
void ChooseLanguage(TFmain& window, Language language) {
    (language == Language::English ? window.ToolButton1 : window.ToolButton2)->trigger();
    QCOMPARE(window.LanguageFlag(), language);
}

// Clicks a side-bar item as the user does.
void ClickPage(TFmain& window, TFmain::Page page) {
    QListWidgetItem* item = window.Outlook1->item(page);
    QTest::mouseClick(window.Outlook1->viewport(), Qt::LeftButton, {},
                      window.Outlook1->visualItemRect(item).center());
}

// The desktop's font at another size, as long as the object lives.
class ScopedFontSize {
public:
    explicit ScopedFontSize(int pixelSize) : m_usual(QApplication::font()) {
        QFont font = m_usual;
        font.setPixelSize(pixelSize);
        QApplication::setFont(font);
    }
    ~ScopedFontSize() { QApplication::setFont(m_usual); }

private:
    QFont m_usual;
};

} // namespace

class TextsAndDrawingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theTitleIsTheWindowsOwnTextInBothLanguages() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        QorApplication::setIdentity();
        // No display name of the program's own: the window system would append it to every
        // window title ("Qor 5.0 — Qor").
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        TFmain window;
        window.show();
        for (const Language language : {Language::English, Language::Portuguese}) {
            ChooseLanguage(window, language);
            QCOMPARE(window.windowTitle(), QStringLiteral("Qor 5.0"));
        }
    }

    void messageBoxButtonsFollowTheLanguage_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("Portuguese")
            << Language::Portuguese << QStringList{"&Sim", QString::fromUtf8("&Não")};
        QTest::newRow("English") << Language::English << QStringList{"&Yes", "&No"};
    }

    void messageBoxButtonsFollowTheLanguage() {
        QFETCH(Language, language);
        QFETCH(QStringList, buttons);
        ProgramFolder folder;
        // The real message boxes, answered by a click on their No button.
        TFmain window;
        window.show();
        ChooseLanguage(window, language);
        ExtGridData& accounts = window.state().AdvContas;
        AddAccountRow(accounts, language);
        accounts.SetCells(AccountRow::Name, 1, QStringLiteral("Casa"));
        ClickPage(window, TFmain::PageAccounts);
        QTest::mouseClick(window.AdvContas->viewport(), Qt::LeftButton, {},
                          window.AdvContas->CellRect(1, 1).center());

        QStringList shown;
        QTimer::singleShot(0, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* button : box->buttons())
                shown << button->text();
            box->button(QMessageBox::No)->click();
        });
        window.SBExclui->click();
        shown.sort();
        buttons.sort();
        QCOMPARE(shown, buttons);
        QCOMPARE(accounts.Cells(AccountRow::Name, 1), QStringLiteral("Casa")); // No kept it
    }

    void theEndOfARunIsToldInTheCurrentLanguage() {
        ProgramFolder folder;
        ScriptedPrompter answers; // the password prompt is closed without a password
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        ExtGridData& accounts = window.state().AdvContas;
        AddAccountRow(accounts, Language::Portuguese);
        accounts.SetCells(AccountRow::Name, 1, QStringLiteral("Casa"));
        accounts.SetCells(AccountRow::Pop3Server, 1, QStringLiteral("127.0.0.1"));
        SetAccountPassword(accounts, 1, QString(), Language::Portuguese);

        window.Bpegar->trigger();
        QTRY_VERIFY(!window.running());
        QCOMPARE(answers.dialogsOpened(), QStringList{QStringLiteral("TFsenhaTMP")});
        QCOMPARE(window.statusText(0),
                 QString::fromUtf8("0 de 0 mensagens lidas. Conta Casa não verificada: a senha "
                                   "não foi informada."));
        // Not the green of a run that did all it was asked.
        QCOMPARE(window.DDHLed1->litColor(), QColor(255, 160, 0));
        ChooseLanguage(window, Language::English);
        QCOMPARE(window.statusText(0),
                 QStringLiteral("0 of 0 messages read. Account Casa not checked: no password was "
                                "given."));
    }

    void theSideBarHasOneIconSizeAndWholeCaptions() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        const QSize iconSize = window.Outlook1->iconSize();
        const QFontMetrics metrics = window.Outlook1->fontMetrics();
        for (const Language language : {Language::Portuguese, Language::English}) {
            ChooseLanguage(window, language);
            for (int page = 0; page < window.Outlook1->count(); ++page) {
                const QListWidgetItem* item = window.Outlook1->item(page);
                QCOMPARE(item->icon().pixmap(iconSize).deviceIndependentSize().toSize(), iconSize);
                const int needed = metrics.horizontalAdvance(item->text());
                QVERIFY2(needed < window.Outlook1->gridSize().width() &&
                             window.Outlook1->gridSize().width() <=
                                 window.Outlook1->viewport()->width(),
                         qPrintable(item->text()));
            }
        }
    }

    // Every title of the message, rule and account grids shows whole ("# message", "Enable"),
    // also on a desktop whose font is larger than the one the widths were chosen for.
    void theColumnTitlesFitInBothLanguages() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        const ScopedFontSize larger(16);
        TFmain window;
        window.show();
        MainState& state = window.state();
        for (const Language language : {Language::English, Language::Portuguese}) {
            ChooseLanguage(window, language);
            for (ExtGridData* grid :
                 {&state.Adv, &state.AdvApagadas, &state.AdvFiltros, &state.AdvContas}) {
                const QFontMetrics metrics(grid->FixedFont);
                for (int col = 0; col < grid->ColCount(); ++col) {
                    const QString title = grid->Cells(grid->DataColumnIndex(col), 0);
                    QVERIFY2(metrics.horizontalAdvance(title) + 4 <= grid->ColWidths(col),
                             qPrintable(title));
                }
            }
        }
    }

    // A 1,280-pixel screen at 150 % is 853 pixels wide, and the desktop's font half as large
    // again (a 10-point font takes 20 pixels): the window fits it on every page, in both
    // languages, with the messages' speed buttons and the activity picture shown.
    void theWindowFitsAScreenAtOneAndAHalfTimesTheSize() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        const ScopedFontSize larger(20);
        constexpr int kScreenWidth = 1280 * 2 / 3;
        TFmain window;
        window.show();
        ClassifyIntoInbox(window, "From: a@b.example\r\nTo: me@acct.example\r\n"
                                  "Subject: Oi\r\n\r\nHello.\r\n");
        for (const Language language : {Language::Portuguese, Language::English}) {
            ChooseLanguage(window, language);
            for (int page = TFmain::PageInbox; page <= TFmain::PageFavourites; ++page) {
                ClickPage(window, TFmain::Page(page));
                for (const bool busy : {false, true}) {
                    if (busy)
                        window.ShowActivity(2);
                    else
                        window.hideActivity();
                    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    window.resize(kScreenWidth, window.height());
                    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    const QByteArray where = "language " + QByteArray::number(int(language)) +
                                             " page " + QByteArray::number(page) +
                                             (busy ? " busy" : "") + ": at least " +
                                             QByteArray::number(window.minimumSizeHint().width());
                    QVERIFY2(window.width() <= kScreenWidth, where);
                    QVERIFY2(window.minimumSizeHint().width() <= kScreenWidth, where);
                }
            }
        }
    }

    // The reasons of a message, in the header viewer and in the body viewer: the rule family
    // ("Lista Negra", "Black List") and the reason quoting a long address show whole.
    void theReasonsFitTheirColumnsInBothLanguages() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        MainState& state = window.state();
        const QString sender =
            QStringLiteral("promocoes.imperdiveis.da.semana@ofertas-exclusivas-para-voce.example");
        state.MyList.append(sender);
        state.NationalList.append(sender);
        const int row = ClassifyIntoInbox(
            window, "From: " + sender.toLatin1() +
                        "\r\nTo: me@acct.example\r\nSubject: Oferta\r\n\r\nCompre.\r\n");
        QTest::mouseClick(window.Adv->viewport(), Qt::LeftButton, {},
                          window.Adv->CellRect(MessageRow::Subject, row).center());
        QCOMPARE(state.CurrentMessageRow, row);

        const auto fits = [](TExtStringGrid* grid, const char* family) {
            const ExtGridData& data = grid->Data();
            QCOMPARE(data.Cells(1, 1), QString::fromUtf8(family));
            QCOMPARE(data.RowCount(), 4); // two reasons and the empty row
            for (int r = 0; r < data.RowCount(); ++r) {
                const QFontMetrics metrics(r == 0 ? data.FixedFont : grid->font());
                for (int col = 1; col <= 2; ++col) {
                    const QString text = data.Cells(col, r);
                    QVERIFY2(metrics.horizontalAdvance(text) + 4 <= data.ColWidths(col),
                             qPrintable(text));
                }
            }
        };
        for (const Language language : {Language::Portuguese, Language::English}) {
            ChooseLanguage(window, language);
            const char* family = language == Language::English ? "Black List" : "Lista Negra";
            answers.queueDialog(
                [&](QDialog& dialog) { fits(dynamic_cast<TFCabec&>(dialog).AdvCabec, family); });
            window.N5->trigger();
            answers.queueDialog(
                [&](QDialog& dialog) { fits(dynamic_cast<TFcorpo&>(dialog).AdvCorpoM, family); });
            QTest::mouseClick(window.SBCorpo, Qt::LeftButton);
        }
        QCOMPARE(answers.dialogsOpened(),
                 (QStringList{"TFCabec", "TFcorpo", "TFCabec", "TFcorpo"}));
    }
};

QOR_GUI_TEST_MAIN(TextsAndDrawingTest)
#include "TextsAndDrawingTest.moc"
