// Every action, menu item and button of the main window, used as the user uses it: each enabled
// one must do something the user can see (open a window, ask through the prompter, change what
// the window shows); none is disabled for good, in either language; and the help pages name no
// control that does not work.
#include "MainWindowFixture.h"

#include "Accounts.h"
#include "AppPaths.h"
#include "ExtStringGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

namespace {

// The actions the user can reach: the menu bar's menus, the toolbar and the context menus.
QList<QAction*> ReachableActions(TFmain& window) {
    QList<QAction*> actions;
    const auto add = [&actions](const QList<QAction*>& list) {
        for (QAction* action : list)
            if (!action->isSeparator() && !action->menu() && !actions.contains(action))
                actions.append(action);
    };
    for (QAction* menu : window.menuBar()->actions())
        add(menu->menu()->actions());
    add(window.ToolBar1->actions());
    for (QMenu* menu : {window.PopupMenu1, window.PopupMenu2, window.PopupMenu3})
        add(menu->actions());
    return actions;
}

// The buttons of the main window itself (not of the windows it owns, nor the toolbar's own
// buttons, which stand for the actions above).
QList<QAbstractButton*> WindowButtons(TFmain& window) {
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        auto* tool = qobject_cast<QToolButton*>(button);
        if (button->window() != &window || (tool && tool->defaultAction()) ||
            button->objectName().startsWith(u"qt_"))
            continue;
        buttons.append(button);
    }
    return buttons;
}

QString NameOf(const QObject* control) {
    return control->objectName();
}

// What the user can see of the window and of the program.
struct Seen {
    size_t boxes = 0;
    qsizetype dialogs = 0;
    QStringList shownWindows;
    QString state;

    bool operator==(const Seen&) const = default;
};

Seen Look(TFmain& window, const ScriptedPrompter& answers) {
    Seen seen;
    seen.boxes = answers.shown().size();
    seen.dialogs = answers.dialogsOpened().size();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            seen.shownWindows << top->objectName() + u'/' + top->metaObject()->className();
    seen.shownWindows.sort();
    QStringList state{QString::number(LanguageFlagOf(window.LanguageFlag())),
                      QString::number(window.currentPage()),
                      QString::number(window.state().MarkedCount),
                      QString::number(window.running()),
                      QString::number(window.state().AdvContas.RowCount()),
                      ListItems(window.LBNegra).join(u','),
                      ListItems(window.LBFavoritos).join(u','),
                      QString::number(window.state().AdvFiltros.RowCount())};
    for (QAbstractButton* button : WindowButtons(window))
        if (button->isCheckable())
            state << NameOf(button) + u'=' + QString::number(button->isChecked());
    seen.state = state.join(u';');
    return seen;
}

// The inbox with three messages, the second one ticked, and one account selected whose
// password is asked at each check (so a check opens the prompt and reaches no server).
void Prepare(TFmain& window, const ProgramFolder& folder) {
    AddMessages(window.state(), 3);
    window.state().Adv.SetCells(MessageRow::Tick, 2, QStringLiteral("T"));
    window.AdvCheckBoxClick(MessageRow::Tick, 2, true);
    ExtGridData& accounts = window.state().AdvContas;
    AddAccountRow(accounts, Language::Portuguese);
    accounts.SetCells(AccountRow::Name, 1, QStringLiteral("Casa"));
    accounts.SetCells(AccountRow::Pop3Server, 1, QStringLiteral("127.0.0.1"));
    SetAccountPassword(accounts, 1, QString(), Language::Portuguese);
    window.Outlook1ItemClick(TFmain::pageCaption(TFmain::PageAccounts, Language::Portuguese));
    QTest::mouseClick(window.AdvContas->viewport(), Qt::LeftButton, {},
                      window.AdvContas->CellRect(1, 1).center());
    window.Outlook1ItemClick(TFmain::pageCaption(TFmain::PageInbox, Language::Portuguese));
    // The texts of the three messages, and the first one chosen.
    for (int row = 1; row <= 3; ++row) {
        window.state().HeaderTexts.append(QStringLiteral("Subject: Oferta %1").arg(row));
        window.state().BodyTexts.append(QStringLiteral("Texto %1").arg(row));
    }
    QTest::mouseClick(window.Adv->viewport(), Qt::LeftButton, {},
                      window.Adv->CellRect(5, 1).center());
    Q_UNUSED(folder);
}

// The names in bold or italics of the help pages of a language.
QStringList HelpNames(Language language) {
    QStringList names;
    const QString folder =
        qEnvironmentVariable("QOR_SOURCE_DIR") + Pick(language, "/data/Help/pt", "/data/Help/en");
    static const QRegularExpression kName(QStringLiteral("<(b|i)>([^<]+)</\\1>"));
    for (const QFileInfo& page : QDir(folder).entryInfoList({QStringLiteral("*.html")})) {
        QFile file(page.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll()).simplified();
        for (const auto& match : kName.globalMatch(text))
            names << match.captured(2).trimmed();
    }
    return names;
}

QString PlainText(QString text) {
    return text.remove(u'&').trimmed();
}

} // namespace

class ControlsWalkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyEnabledControlDoesSomethingVisible() {
        // The names of the controls, from one window.
        QStringList names;
        {
            ProgramFolder folder;
            ScriptedPrompter answers;
            ScopedPrompter use(answers);
            TFmain window;
            for (QAction* action : ReachableActions(window))
                names << NameOf(action);
            for (QAbstractButton* button : WindowButtons(window))
                names << NameOf(button);
        }
        // Each one pressed in a window of its own, from the same start.
        QStringList walked;
        for (const QString& name : std::as_const(names)) {
            ProgramFolder folder;
            ScriptedPrompter answers; // questions are answered No, windows are closed
            ScopedPrompter use(answers);
            TFmain window;
            window.show();
            Prepare(window, folder);
            auto* action = window.findChild<QAction*>(name);
            auto* button = window.findChild<QAbstractButton*>(name);
            QVERIFY2(action || button, qPrintable(name));
            if (!(action ? action->isEnabled() : button->isEnabled()))
                continue;
            // A radio button already chosen is chosen again by a click: its partner goes first.
            if (qobject_cast<QRadioButton*>(button) && button->isChecked())
                for (QRadioButton* other : button->parentWidget()->findChildren<QRadioButton*>())
                    if (other != button)
                        other->click();
            const Seen before = Look(window, answers);
            if (action)
                action->trigger();
            else
                button->click();
            QTRY_VERIFY2(!window.running(), qPrintable(name));
            QVERIFY2(!(Look(window, answers) == before),
                     qPrintable(name + QStringLiteral(" did nothing visible")));
            walked << name;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != &window && top->isVisible())
                    top->hide();
        }
        // The walk met the controls that work, among them each kind of effect.
        for (const char* name : {"Bpegar",
                                 "Bexclui",
                                 "ToolButton10",
                                 "ToolButton12",
                                 "Conteudo1",
                                 "Sair1",
                                 "Marcartodasasmensagens1",
                                 "desmarcartodasasmensagens1",
                                 "SBinclui",
                                 "SBExclui",
                                 "Alterarsenha1",
                                 "CBMinha",
                                 "RBNacional",
                                 "RBMinha",
                                 "ToolButton1",
                                 "English1",
                                 "N5",
                                 "Vercorpodamensagem1",
                                 "Mostrarocabealhodamensagem1",
                                 "SBFavo",
                                 "Adicionaroassuntoaofiltro1",
                                 "Adicionarnaminhalistanegra1",
                                 "BFiltros",
                                 "BFavIncluiEmail",
                                 "BFavIncluiAssunto"})
            QVERIFY2(walked.contains(QString::fromLatin1(name)), name);
    }

    void noControlIsDisabledForGood() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        Prepare(window, folder);
        // Disabled for a reason of the moment, not for good.
        const QStringList byState = {"Bcancel",
                                     "ToolButton1",
                                     "English1",
                                     "ToolButton2",
                                     "Portugus1",
                                     "BLNAdicionar",
                                     "BLNExcluir",
                                     "BFavExcluiEmail",
                                     "BFavExcluiAssunto",
                                     "Aquempertenceodomnio1",
                                     "Enviarmensagensaosselecionados1",
                                     "SBDeleta"};
        for (const Language language : {Language::Portuguese, Language::English}) {
            (language == Language::English ? window.ToolButton1 : window.ToolButton2)->trigger();
            QStringList disabled;
            for (QAction* action : ReachableActions(window))
                if (!action->isEnabled() && !byState.contains(NameOf(action)))
                    disabled << NameOf(action);
            for (QAbstractButton* button : WindowButtons(window))
                if (!button->isEnabled() && !byState.contains(NameOf(button)))
                    disabled << NameOf(button);
            // Every window of the program is built: nothing is disabled for good.
            QVERIFY2(disabled.isEmpty(), qPrintable(disabled.join(u' ')));
        }
    }

    void accountButtonsWorkOnlyWithAnAccountToActOn() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        const auto clickAccountsPage = [&window] {
            QListWidgetItem* item = window.Outlook1->item(TFmain::PageAccounts);
            QTest::mouseClick(window.Outlook1->viewport(), Qt::LeftButton, {},
                              window.Outlook1->visualItemRect(item).center());
        };
        // No account yet: only adding one can do something.
        clickAccountsPage();
        QCOMPARE(window.currentPage(), TFmain::PageAccounts);
        QVERIFY(window.SBinclui->isEnabled());
        QVERIFY(!window.SBAltera->isEnabled());
        QVERIFY(!window.SBExclui->isEnabled());
        QVERIFY(!window.Alterarsenha1->isEnabled());

        // With an account the page opens on it, and the buttons act on it.
        ExtGridData& accounts = window.state().AdvContas;
        AddAccountRow(accounts, Language::Portuguese);
        accounts.SetCells(AccountRow::Name, 1, QStringLiteral("Casa"));
        window.Outlook1ItemClick(TFmain::pageCaption(TFmain::PageInbox, Language::Portuguese));
        clickAccountsPage();
        QVERIFY(window.SBAltera->isEnabled());
        window.SBExclui->click();
        QCOMPARE(answers.texts().last(), QStringLiteral("Deseja excluir a conta Casa"));
    }

    void theHelpPagesNameOnlyControlsThatWork() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        for (const Language language : {Language::Portuguese, Language::English}) {
            (language == Language::English ? window.ToolButton1 : window.ToolButton2)->trigger();
            // Each control's words, and whether one control with those words works.
            QHash<QString, bool> works;
            const auto note = [&works](const QString& text, bool available) {
                const QString words = PlainText(text);
                if (!words.isEmpty())
                    works[words] = works.value(words) || available;
            };
            // Every action and button works (noControlIsDisabledForGood); a page may be off.
            for (QAction* action : ReachableActions(window))
                note(action->text(), true);
            for (QAbstractButton* button : WindowButtons(window))
                note(button->text(), true);
            for (int page = 0; page < window.Outlook1->count(); ++page) {
                QListWidgetItem* item = window.Outlook1->item(page);
                note(item->text(), bool(item->flags() & Qt::ItemIsEnabled));
            }
            const QStringList names = HelpNames(language);
            QVERIFY(!names.isEmpty());
            for (const QString& name : names)
                QVERIFY2(works.value(name, true),
                         qPrintable(name + QStringLiteral(" is named in the help")));
        }
    }
};

QOR_GUI_TEST_MAIN(ControlsWalkTest)
#include "ControlsWalkTest.moc"
