// Teaching Qor in the running window, as the user does it: both black lists on their page, the
// favourites from the inbox menu, a subject turned into a rule by the menu and by the wizard
// (every page, back and forth, cancel and finish), a rule's box toggled and kept over a restart,
// and then a classification of real messages that follows what was taught.
#include "MainWindowFixture.h"

#include "BlackListModel.h"
#include "Classifier.h"
#include "ExtGridFile.h"
#include "ExtStringGrid.h"
#include "FilterRules.h"
#include "Reasons.h"
#include "UAssFiltro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

QByteArray Message(const QByteArray& from, const QByteArray& subject) {
    return "From: " + from + "\r\nTo: me@acct.example\r\nSubject: " + subject +
           "\r\nDate: Mon, 3 Jun 2024 10:00:00 +0000\r\n\r\nHello.\r\n";
}

bool Ticked(TFmain& window, int row) {
    return window.state().Adv.Cells(MessageRow::Tick, row) == u"T";
}

// The reasons the classifier gave the message of an inbox row: kind and arguments.
QList<QPair<ReasonKind, QStringList>> ReasonsOf(TFmain& window, int row) {
    const MainState& state = window.state();
    const int index = state.Adv.CellAsInteger(MessageRow::MessageIndex, row);
    QList<QPair<ReasonKind, QStringList>> found;
    for (int r = 1; r < state.AdvMotivos.RowCount(); ++r)
        if (!state.AdvMotivos.CellIsEmpty(ReasonRow::Text, r) &&
            state.AdvMotivos.CellAsInteger(ReasonRow::MessageIndex, r) == index)
            found.append({ReasonKindAt(state.AdvMotivos, r), ReasonArgsAt(state.AdvMotivos, r)});
    return found;
}

void ClickItem(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    QVERIFY(item);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void ClickCell(TExtStringGrid* grid, int col, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
}

} // namespace

class ListsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blackListsAreEditedOnTheirPage() {
        ProgramFolder folder;
        folder.write("Conf/Lista.txt", "a@b.example\r\n");
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        window.Outlook1ItemClick(TFmain::pageCaption(TFmain::PageBlackList, Language::Portuguese));
        QVERIFY(!window.BLNAdicionar->isEnabled()); // nothing typed yet

        const struct {
            QRadioButton* shown;
            const char* file;
            QStringList before;
        } lists[] = {{window.RBMinha, "Conf/QorMinhaLst.ini", {}},
                     {window.RBNacional, "Conf/Lista.txt", {"a@b.example"}}};
        for (const auto& list : lists) {
            list.shown->click();
            QCOMPARE(ListItems(window.LBNegra), list.before);
            QTest::keyClicks(window.ENegra, "Spam@Junk.example");
            window.BLNAdicionar->click();
            QVERIFY(window.ENegra->text().isEmpty());
            // The same address in other letter case adds nothing and stays in the edit.
            QTest::keyClicks(window.ENegra, "spam@JUNK.example");
            window.BLNAdicionar->click();
            QCOMPARE(window.ENegra->text(), QStringLiteral("spam@JUNK.example"));
            const QStringList added = list.before + QStringList{"Spam@Junk.example"};
            QCOMPARE(ListItems(window.LBNegra), added);
            QCOMPARE(QString::fromLatin1(folder.read(list.file)),
                     added.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
            // A double click puts the entry into the edit, and "Excluir" removes it.
            window.ENegra->clear();
            const QModelIndex last = window.LBNegraModel->index(added.size() - 1);
            window.LBNegra->setCurrentIndex(last);
            const QPoint at = window.LBNegra->visualRect(last).center();
            QTest::mouseClick(window.LBNegra->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(window.LBNegra->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(window.ENegra->text(), QStringLiteral("Spam@Junk.example"));
            window.BLNExcluir->click();
            QCOMPARE(ListItems(window.LBNegra), list.before);
        }
        QCOMPARE(window.state().MyList.size(), 0);
        QCOMPARE(window.state().NationalList.size(), 1);
        QCOMPARE(answers.shown().size(), size_t(0));
    }

    void theInboxMenuTeachesListsFavouritesAndRules() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        window.RBNacional->click();
        const int spam =
            ClassifyIntoInbox(window, Message("Offers <offers@bulk.example>", "Grande oferta"));
        const int news =
            ClassifyIntoInbox(window, Message("Friend <friend@home.example>", "Notícias"));
        QVERIFY(!Ticked(window, spam));
        QVERIFY(!Ticked(window, news));
        // The title row and rows without a message change nothing.
        window.state().CurrentMessageRow = 0;
        window.Adicionarnaminhalistanegra1->trigger();
        QCOMPARE(window.state().MyList.size(), 0);

        ClickCell(window.Adv, 5, spam);
        QCOMPARE(window.state().CurrentMessageRow, spam);
        // The empty row after the messages is not a message to act on.
        ClickCell(window.Adv, 5, window.state().Adv.RowCount() - 1);
        QCOMPARE(window.state().CurrentMessageRow, spam);
        window.SBlistanegra->click();
        QVERIFY(window.RBMinha->isChecked()); // the page shows the user's list now
        QCOMPARE(ListItems(window.LBNegra), QStringList({"offers@bulk.example"}));
        window.Adicionaroassuntoaofiltro1->trigger();
        window.Adicionaroassuntoaofiltro1->trigger(); // already a rule: nothing more
        QCOMPARE(window.state().AdvFiltros.RowCount(), 3);
        QVERIFY(folder.read("Conf/QorFiltro.ini").contains("Grande oferta"));

        ClickCell(window.Adv, 5, news);
        window.Adicionaraosmeusfavoritos1->trigger();
        QCOMPARE(ListItems(window.LBFavoritos), QStringList({"E= friend@home.example"}));
        QCOMPARE(folder.read("Conf/QorFavoritos.ini"), QByteArray("E= friend@home.example\r\n"));

        // A favourite subject needs its text.
        window.BFavIncluiAssunto->click();
        QCOMPARE(answers.texts().last(), QStringLiteral("Falta informar o assunto favorito"));

        // The next check follows what was taught.
        window.state().resetForCheck();
        const int fromList = ClassifyIntoInbox(window, Message("other@x.example", "Oi"));
        QCOMPARE(fromList, 1);
        Q_UNUSED(fromList);
        const int listed = ClassifyIntoInbox(window, Message("OFFERS@bulk.example", "Oi"));
        const int bySubject =
            ClassifyIntoInbox(window, Message("x@y.example", "Re: grande OFERTA hoje"));
        const int friendly =
            ClassifyIntoInbox(window, Message("friend@home.example", "grande oferta"));
        QVERIFY(!Ticked(window, 1));
        QVERIFY(Ticked(window, listed));
        QVERIFY(Ticked(window, bySubject));
        QVERIFY(!Ticked(window, friendly));
    }

    // The status bar says what a menu or speed button of the inbox added where, or that it was
    // there already; the note follows a switch of the language.
    void teachingFromTheInboxSaysWhatWentWhere_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("Portuguese")
            << Language::Portuguese
            << QStringList{QString::fromUtf8("Adicionado à minha Lista Negra: offers@bulk.example"),
                           QString::fromUtf8("offers@bulk.example já está na minha Lista Negra."),
                           "Adicionado aos Favoritos: offers@bulk.example",
                           QString::fromUtf8("offers@bulk.example já está nos Favoritos."),
                           "Assunto adicionado aos Filtros: Grande oferta",
                           QString::fromUtf8("O assunto já está nos Filtros: Grande oferta")};
        QTest::newRow("English") << Language::English
                                 << QStringList{
                                        "Added to my Black List: offers@bulk.example",
                                        "offers@bulk.example is already on my Black List.",
                                        "Added to Favorites: offers@bulk.example",
                                        "offers@bulk.example is already among the Favorites.",
                                        "Subject added to the Filters: Grande oferta",
                                        "The subject is already in the Filters: Grande oferta"};
    }

    void teachingFromTheInboxSaysWhatWentWhere() {
        QFETCH(Language, language);
        QFETCH(QStringList, notes);
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        (language == Language::English ? window.ToolButton1 : window.ToolButton2)->trigger();
        const int row =
            ClassifyIntoInbox(window, Message("Offers <offers@bulk.example>", "Grande oferta"));
        ClickCell(window.Adv, 5, row);
        QStringList shown;
        for (int twice = 0; twice < 2; ++twice) {
            window.SBlistanegra->click();
            shown << window.statusText(0);
        }
        for (int twice = 0; twice < 2; ++twice) {
            window.Adicionaraosmeusfavoritos1->trigger();
            shown << window.statusText(0);
        }
        for (int twice = 0; twice < 2; ++twice) {
            window.SBAssunto->click();
            shown << window.statusText(0);
        }
        // Each action twice: what it added, then that it was there already.
        for (int i = 0; i < notes.size(); ++i)
            QCOMPARE(shown.value(i), notes[i]);
        QCOMPARE(window.state().MyList.size(), 1);
        QCOMPARE(window.state().Favourites.size(), 1);
        QCOMPARE(window.state().AdvFiltros.RowCount(), 3);
        QVERIFY(answers.texts().isEmpty());

        // The other language says the same.
        (language == Language::English ? window.ToolButton2 : window.ToolButton1)->trigger();
        QCOMPARE(window.statusText(0), language == Language::English
                                           ? QString::fromUtf8("O assunto já está nos "
                                                               "Filtros: Grande oferta")
                                           : QStringLiteral("The subject is already in "
                                                            "the Filters: Grande oferta"));
    }

    // A message without a subject gives no rule, and the status bar says why.
    void anEmptySubjectMakesNoRuleAndSaysWhy_data() {
        AddLanguageRows("note", "A mensagem não tem assunto: nenhum filtro foi incluído.",
                        "The message has no subject: no filter was added.");
    }

    void anEmptySubjectMakesNoRuleAndSaysWhy() {
        QFETCH(bool, english);
        QFETCH(QString, note);
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        if (english)
            window.ToolButton1->trigger();
        const int row = ClassifyIntoInbox(window, "From: a@b.example\r\nTo: me@acct.example\r\n"
                                                  "Date: Mon, 3 Jun 2024 10:00:00 +0000\r\n\r\n"
                                                  "Hello.\r\n");
        QCOMPARE(window.state().Adv.Cells(MessageRow::Subject, row), QString());
        ClickCell(window.Adv, MessageRow::Sender, row);
        window.SBAssunto->click();
        QCOMPARE(window.statusText(0), note);
        QCOMPARE(window.state().AdvFiltros.RowCount(), 2);
        QVERIFY(!HoldsRule(window.state().AdvFiltros, 1));
        QVERIFY(answers.texts().isEmpty());
    }

    // Every rule carries its number, however it came: the inbox's subject, the wizard; and the
    // numbers follow when a rule goes.
    void everyRuleIsNumbered() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        const ExtGridData& rules = window.state().AdvFiltros;
        const auto numbers = [&rules] {
            QStringList texts;
            for (int row = 1; row < rules.RowCount(); ++row)
                texts << rules.Cells(FilterRule::Number, row);
            return texts;
        };
        for (const char* subject : {"Grande oferta", "Outra oferta"}) {
            const int row = ClassifyIntoInbox(window, Message("offers@bulk.example", subject));
            ClickCell(window.Adv, MessageRow::Sender, row);
            window.SBAssunto->click();
        }
        // The menu appends after the empty first row, as it always did.
        QCOMPARE(numbers(), (QStringList{"", "2", "3"}));
        answers.queueDialog([](QDialog& dialog) {
            auto& w = dynamic_cast<TFAssFiltro&>(dialog);
            w.AssBAvancar->click();
            ClickItem(w.CBOque, 1);
            w.AssBAvancar->click();
            ClickItem(w.CBCondicao, 5); // all numbers: no content
            w.AssBAvancar->click();
            w.AssBConcluir->click();
        });
        window.Outlook1ItemClick(TFmain::pageCaption(TFmain::PageFilters, Language::Portuguese));
        window.BFiltros->click(); // the wizard fills the empty first row
        QCOMPARE(numbers(), (QStringList{"1", "2", "3"}));
        // Removing rule 2 moves the rules below it up, with their numbers.
        answers.queueDialog([](QDialog& dialog) {
            auto& w = dynamic_cast<TFAssFiltro&>(dialog);
            w.RBExcluir->click();
            w.AssBAvancar->click();
            w.AssBConcluir->click();
        });
        ClickCell(window.AdvFiltros, FilterRule::Content, 2);
        QCOMPARE(rules.Cells(FilterRule::Content, 2), QStringLiteral("Outra oferta"));
        QCOMPARE(numbers(), (QStringList{"1", "2"}));
        // The file keeps them, and the next start shows them.
        TFmain next;
        QCOMPARE(next.state().AdvFiltros.Cells(FilterRule::Number, 2), QStringLiteral("2"));
    }

    void theWizardWritesOneRuleAtATime() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        window.Outlook1ItemClick(TFmain::pageCaption(TFmain::PageFilters, Language::Portuguese));

        // Cancel writes nothing.
        answers.queueDialog([](QDialog& dialog) {
            auto& w = dynamic_cast<TFAssFiltro&>(dialog);
            QVERIFY(w.RBIncluir->isChecked());
            QVERIFY(!w.RBAlterar->isEnabled());
            w.AssBAvancar->click();
            ClickItem(w.CBOque, 0);
            w.AssBCancelar->click();
        });
        window.BFiltros->click();
        QVERIFY(!QFileInfo::exists(folder.path("Conf/QorFiltro.ini")));

        // All four pages, back and forth.
        answers.queueDialog([](QDialog& dialog) {
            auto& w = dynamic_cast<TFAssFiltro&>(dialog);
            QCOMPARE(w.windowTitle(), QStringLiteral("Assistente para composição do filtro"));
            w.AssBAvancar->click();
            QCOMPARE(w.PageManager1->currentIndex(), int(TFAssFiltro::PageOque));
            QCOMPARE(w.CBOque->count(), 6);
            // No field chosen: the field page again.
            w.AssBAvancar->click();
            QCOMPARE(w.PageManager1->currentIndex(), int(TFAssFiltro::PageOque));
            ClickItem(w.CBOque, 1); // sender
            w.AssBAvancar->click();
            QCOMPARE(w.PageManager1->currentIndex(), int(TFAssFiltro::PageCondicao));
            QCOMPARE(w.Eoque->text(), QStringLiteral("Emitente"));
            QCOMPARE(w.CBCondicao->count(), 8);
            // No condition chosen: the condition page again.
            w.AssBAvancar->click();
            QCOMPARE(w.PageManager1->currentIndex(), int(TFAssFiltro::PageCondicao));
            ClickItem(w.CBCondicao, 4); // "Em branco": no content
            // Back to the field, another field: the condition chosen no longer holds.
            w.AssBVoltar->click();
            ClickItem(w.CBOque, 0); // subject
            QCOMPARE(w.WizardConditionIndex(), -1);
            w.AssBAvancar->click();
            ClickItem(w.CBCondicao, 0); // contains
            w.AssBAvancar->click();
            QCOMPARE(w.PageManager1->currentIndex(), int(TFAssFiltro::PageConteudo));
            QVERIFY(w.CBConteudo->isVisible());
            QVERIFY(!w.AssBConcluir->isVisible());
            // Pasted, with a control character a line file cannot keep.
            w.CBConteudo->lineEdit()->insert(QStringLiteral("ganhe\x1A\x01"
                                                            "dinheiro"));
            QVERIFY(w.AssBConcluir->isVisible());
            w.AssBConcluir->click();
        });
        window.BFiltros->click();
        QVERIFY(answers.unusedAnswers() == 0);
        const ExtGridData& rules = window.state().AdvFiltros;
        QCOMPARE(rules.RowCount(), 2); // into row 1 of the empty grid
        QCOMPARE(rules.RowTexts(1).mid(1),
                 QStringList({"Assunto", "Igual a", "ganhedinheiro", "T", "0", "0"}));
        const QByteArray saved = folder.read("Conf/QorFiltro.ini");
        QVERIFY(saved.contains("ganhedinheiro"));

        // "Novo filtro" adds a rule, even with rule 1 there: the wizard opens on "Incluir"
        // (changing rule 1 stays a choice). A condition without content finishes without any.
        answers.queueDialog([](QDialog& dialog) {
            auto& w = dynamic_cast<TFAssFiltro&>(dialog);
            QVERIFY(w.RBIncluir->isChecked());
            QVERIFY(w.RBAlterar->isEnabled());
            QCOMPARE(w.LBOque->text(), QString());
            w.AssBAvancar->click();
            ClickItem(w.CBOque, 2);
            w.AssBAvancar->click();
            ClickItem(w.CBCondicao, 5); // all numbers
            w.AssBAvancar->click();
            QVERIFY(!w.CBConteudo->isVisible());
            QVERIFY(w.AssBConcluir->isVisible());
            w.AssBConcluir->click();
        });
        window.BFiltros->click();
        QCOMPARE(rules.RowCount(), 3);
        QCOMPARE(rules.RowTexts(1).mid(1),
                 QStringList({"Assunto", "Igual a", "ganhedinheiro", "T", "0", "0"}));
        QCOMPARE(rules.RowTexts(2).mid(1, 3),
                 QStringList({QStringLiteral("Emitente-domínio"), "Todo numérico", ""}));

        // A click on a rule's words opens that rule in the wizard; removing it asks no content.
        answers.queueDialog([](QDialog& dialog) {
            auto& w = dynamic_cast<TFAssFiltro&>(dialog);
            QVERIFY(w.RBAlterar->isChecked());
            QCOMPARE(w.LBOque->text(), QStringLiteral("Assunto"));
            w.RBExcluir->click();
            w.AssBAvancar->click();
            QCOMPARE(w.PageManager1->currentIndex(), int(TFAssFiltro::PageConteudo));
            QVERIFY(w.AssBConcluir->isVisible());
            w.AssBConcluir->click();
        });
        ClickCell(window.AdvFiltros, 1, 1);
        QCOMPARE(answers.dialogsOpened().size(), 4);
        QCOMPARE(rules.RowCount(), 2);
        QCOMPARE(rules.Cells(FilterRule::Content, 1), QString());
        QVERIFY(!folder.read("Conf/QorFiltro.ini").contains("ganhedinheiro"));
    }

    // "Voltar" is off where there is nothing to go back to: on the first page, whichever way
    // the wizard came there.
    void backIsOffOnTheFirstPageOnly_data() { AddLanguageRows("back", "&Voltar", "&Back"); }
    void backIsOffOnTheFirstPageOnly() {
        QFETCH(bool, english);
        QFETCH(QString, back);
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        ShowOnPage(window, TFmain::PageFilters, english);
        const auto onFirstPage = [&back](TFAssFiltro& w) {
            QCOMPARE(w.PageManager1->currentIndex(), int(TFAssFiltro::PagePrincipal));
            QCOMPARE(w.AssBVoltar->text(), back);
            QVERIFY(!w.AssBVoltar->isEnabled());
        };
        answers.queueDialog([&](QDialog& dialog) {
            auto& w = dynamic_cast<TFAssFiltro&>(dialog);
            onFirstPage(w);
            QTest::mouseClick(w.AssBVoltar, Qt::LeftButton);
            onFirstPage(w);
            w.AssBAvancar->click();
            QVERIFY(w.AssBVoltar->isEnabled());
            ClickItem(w.CBOque, 0);
            w.AssBAvancar->click();
            QCOMPARE(w.PageManager1->currentIndex(), int(TFAssFiltro::PageCondicao));
            QTest::mouseClick(w.AssBVoltar, Qt::LeftButton);
            QTest::mouseClick(w.AssBVoltar, Qt::LeftButton);
            onFirstPage(w);
            ClickItem(w.CBOque, 0);
            w.AssBAvancar->click();
            ClickItem(w.CBCondicao, 4); // blank: no content asked
            w.AssBAvancar->click();
            w.AssBConcluir->click();
        });
        window.BFiltros->click();
        QCOMPARE(window.state().AdvFiltros.CellAsInteger(FilterRule::ConditionIndex, 1), 4);

        // A removal jumps from the first page to the last and straight back.
        answers.queueDialog([&](QDialog& dialog) {
            auto& w = dynamic_cast<TFAssFiltro&>(dialog);
            onFirstPage(w);
            w.RBExcluir->click();
            w.AssBAvancar->click();
            QCOMPARE(w.PageManager1->currentIndex(), int(TFAssFiltro::PageConteudo));
            QVERIFY(w.AssBVoltar->isEnabled());
            QTest::mouseClick(w.AssBVoltar, Qt::LeftButton);
            onFirstPage(w);
            w.AssBCancelar->click();
        });
        ClickCell(window.AdvFiltros, 1, 1);
        QCOMPARE(answers.dialogsOpened().size(), 2);
    }

    // The general list from its page and a rule from the wizard tick the next message they
    // meet, with their own reason; the page's switch takes the general list out of the check.
    void whatIsTaughtOnThePagesTicksTheNextMessage() {
        const auto teachGeneralList = [](TFmain& window) {
            window.Outlook1ItemClick(
                TFmain::pageCaption(TFmain::PageBlackList, Language::Portuguese));
            window.RBNacional->click();
            QTest::keyClicks(window.ENegra, "Bulk@Spam.example");
            window.BLNAdicionar->click();
        };
        const struct {
            const char* name;
            std::function<void(TFmain&, ScriptedPrompter&)> teach;
            QByteArray from, subject;
            ReasonKind kind;
            int argument; // which argument of the reason holds `expected`
            QString expected;
        } cases[] = {
            {"general list", [&](TFmain& w, ScriptedPrompter&) { teachGeneralList(w); },
             "Bulk <bulk@spam.example>", "Oi", ReasonKind::NationalList, 0, "bulk@spam.example"},
            {"general list switched off",
             [&](TFmain& w, ScriptedPrompter&) {
                 teachGeneralList(w);
                 w.CBNacional->click();
             },
             "bulk@spam.example",
             "Oi",
             ReasonKind::None,
             0,
             {}},
            {"rule from the wizard",
             [](TFmain& w, ScriptedPrompter& answers) {
                 w.Outlook1ItemClick(
                     TFmain::pageCaption(TFmain::PageFilters, Language::Portuguese));
                 answers.queueDialog([](QDialog& dialog) {
                     auto& wizard = dynamic_cast<TFAssFiltro&>(dialog);
                     wizard.AssBAvancar->click();
                     ClickItem(wizard.CBOque, 0); // subject
                     wizard.AssBAvancar->click();
                     ClickItem(wizard.CBCondicao, 0); // contains, any case
                     wizard.AssBAvancar->click();
                     QTest::keyClicks(wizard.CBConteudo->lineEdit(), "loteria");
                     wizard.AssBConcluir->click();
                 });
                 w.BFiltros->click();
             },
             "x@y.example", "Ganhe na LOTERIA hoje", ReasonKind::UserRule, 2, "loteria"},
        };
        for (const auto& c : cases) {
            ProgramFolder folder;
            ScriptedPrompter answers;
            ScopedPrompter use(answers);
            TFmain window;
            window.show();
            c.teach(window, answers);
            QVERIFY2(answers.texts().isEmpty(), c.name);
            const int row = ClassifyIntoInbox(window, Message(c.from, c.subject));
            const auto reasons = ReasonsOf(window, row);
            QVERIFY2(Ticked(window, row) == (c.kind != ReasonKind::None), c.name);
            const auto taught = std::find_if(reasons.begin(), reasons.end(), [&](const auto& r) {
                return r.first == ReasonKind::NationalList || r.first == ReasonKind::UserRule;
            });
            if (c.kind == ReasonKind::None) {
                QVERIFY2(taught == reasons.end(), c.name);
                continue;
            }
            QVERIFY2(taught != reasons.end(), c.name);
            QVERIFY2(taught->first == c.kind, c.name);
            QCOMPARE(taught->second.value(c.argument), c.expected);
        }
    }

    void aRuleSwitchedOffStaysOffAfterARestart() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        {
            TFmain window;
            window.show();
            window.state().CurrentMessageRow =
                ClassifyIntoInbox(window, Message("a@b.example", "Loteria"));
            window.Adicionaroassuntoaofiltro1->trigger();
            window.Outlook1ItemClick(
                TFmain::pageCaption(TFmain::PageFilters, Language::Portuguese));
            const int row = window.state().AdvFiltros.RowCount() - 1;
            ClickCell(window.AdvFiltros, FilterRule::Active, row);
            QCOMPARE(window.state().AdvFiltros.Cells(FilterRule::Active, row), QStringLiteral("F"));
            QCOMPARE(answers.dialogsOpened().size(), 0); // the box does not open the wizard
        }
        TFmain again;
        const ExtGridData& rules = again.state().AdvFiltros;
        QCOMPARE(rules.Cells(FilterRule::Active, rules.RowCount() - 1), QStringLiteral("F"));
        const int row = ClassifyIntoInbox(again, Message("a@b.example", "Loteria"));
        QVERIFY(!Ticked(again, row));
    }
};

QOR_GUI_TEST_MAIN(ListsWindowTest)
#include "ListsWindowTest.moc"
