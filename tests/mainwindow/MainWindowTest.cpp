// The main window: start-up with a program folder of data files, the pages, the language both
// ways, the ticks of the inbox, and the close that saves what the next start reads.
#include "MainWindowFixture.h"
#include "StoredWords.h"

#include "Accounts.h"
#include "DataFileSet.h"
#include "ExtStringGrid.h"
#include "FilterRules.h"
#include "PlainIniFormat.h"
#include "Reasons.h"
#include "RuleEditing.h"
#include "RuleWords.h"
#include "UConfig.h"
#include "Wait.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

// Each slot builds its own ProgramFolder, ScriptedPrompter and ScopedPrompter before any TFmain.
// The window therefore reads its data from a fresh temporary folder, and every question or message
// box goes to the scripted prompter, whose shown() and texts() the slots check afterwards.
class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Writes each data file the start reads. It then checks that the window took each one in:
    // black list, favourites, national list, filter log, language, pictures and stored switches.
    void startUpLoadsEveryDataFile() {
        ProgramFolder folder;
        // Two CR LF lines, expected back in LBNegra as two items in the same order.
        folder.write("Conf/QorMinhaLst.ini", "spam@junk.example\r\nbulk@ads.example\r\n");
        folder.write("Conf/Lista.txt", "a@b.example\r\nc@d.example\r\ne@f.example\r\n");
        // The data files are Windows-1252.
        folder.write("Conf/QorFavoritos.ini", "E= friend@home.example\r\nA= Relat\xF3rio\r\n");
        // A first line of "1" selects English, as the LanguageFlag check after show() confirms.
        folder.write("Conf/Idioma.txt", "1\r\n");
        // Two log records are written, one dated now and one 200 days back. Loading keeps only the
        // recent one, so Log ends with one record. The text is turned into Latin-1 bytes to match
        // the single-byte files.
        const QDateTime now = QDateTime::currentDateTime();
        folder.write("Conf/Filter.log",
                     (FormatFilterLogRecord(u"2", u"x@y.example", u"Casa", now, 3) + "\r\n" +
                      FormatFilterLogRecord(u"0", u"old@y.example", u"Casa", now.addDays(-200), 3) +
                      "\r\n")
                         .toLatin1());
        // Only two switches are stored, both False. BlankSubjectSwitch has no key in the file and
        // is expected to be true, so a missing key keeps the switch's default.
        folder.write("Conf/Sistema.ini",
                     "[Sistema]\r\nCBSpammer.Checked=False\r\nCBTama.Checked=False\r\n");
        ScriptedPrompter answers;
        ScopedPrompter use(answers);

        // The window is made but not shown yet: the switches already hold their stored values, so
        // they are loaded in the constructor. LanguageFlag is still Portuguese here and English
        // after show(), so the language file takes effect when the window is shown.
        TFmain window;
        // The stored switches hold from creation on, before the window is shown.
        QVERIFY(!window.state().Switches.SpammerSwitch);
        QVERIFY(!window.state().Switches.MessageSizeSwitch);
        QVERIFY(window.state().Switches.BlankSubjectSwitch);
        QCOMPARE(window.LanguageFlag(), Language::Portuguese);
        window.show();

        QCOMPARE(ListItems(window.LBNegra), QStringList({"spam@junk.example", "bulk@ads.example"}));
        // The byte 0xF3 in the favourites file must come out as "ó", which proves the file is
        // decoded as Windows-1252 and not as UTF-8.
        QCOMPARE(ListItems(window.LBFavoritos),
                 QStringList({"E= friend@home.example", QString::fromUtf8("A= Relatório")}));
        QCOMPARE(window.state().NationalList.size(), 3);
        QCOMPARE(window.state().Log.size(), 1); // the record of 200 days ago is dropped
        // The start makes the Attachs folder inside the program folder when it is missing.
        QVERIFY(QFileInfo(folder.path("Attachs")).isDir());
        QVERIFY(!window.state().CountryNames.isEmpty()); // the shipped domain table

        QCOMPARE(window.LanguageFlag(), Language::English);
        QCOMPARE(window.Bpegar->text(), QStringLiteral("&Get messages"));
        QCOMPARE(window.state().Adv.Cells(MessageRow::Sender, 0), QStringLiteral("Sender"));
        // activityImage returns the bytes of a picture, so comparing it with the file proves the
        // English picture set came from the folder's imagens.
        QCOMPARE(window.activityImage(TFmain::PicConnecting),
                 folder.read("imagens/connecting.gif"));
        QCOMPARE(window.currentPage(), TFmain::PageInbox);
        QCOMPARE(window.pageHeaderShown(), int(TFmain::PicInbox));
        // A normal start shows no message box at all.
        QVERIFY(answers.shown().empty());
    }

    // A missing file, an empty file, a first line other than "0" or "1", or a non-number first
    // line all give Portuguese. The "not a number" row has "1" on its second line, so only the
    // first line is read.
    void theLanguageFileDecidesWithoutAnErrorBox_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        QTest::addColumn<Language>("language");
        QTest::newRow("missing") << QByteArray() << false << Language::Portuguese;
        QTest::newRow("English") << QByteArray("1\r\n") << true << Language::English;
        QTest::newRow("Portuguese") << QByteArray("0\r\n") << true << Language::Portuguese;
        QTest::newRow("other number") << QByteArray("2") << true << Language::Portuguese;
        QTest::newRow("not a number") << QByteArray("abc\r\n1\r\n") << true << Language::Portuguese;
        QTest::newRow("empty") << QByteArray() << true << Language::Portuguese;
    }

    // For each row there is no error box, the button text is in the chosen language and missing
    // lists load empty. The language file is then rewritten as "0" or "1" with CR LF, so a missing
    // or malformed file is replaced at once.
    void theLanguageFileDecidesWithoutAnErrorBox() {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        QFETCH(Language, language);
        ProgramFolder folder;
        if (present)
            folder.write("Conf/Idioma.txt", content);
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        QCOMPARE(window.LanguageFlag(), language);
        QCOMPARE(window.Bpegar->text(), Pick(language, "&Ler mensagens", "&Get messages"));
        QVERIFY(answers.shown().empty());
        // Missing lists are empty lists.
        QCOMPARE(window.LBNegra->model()->rowCount(), 0);
        QCOMPARE(window.LBFavoritos->count(), 0);
        // The choice is written back at once.
        QCOMPARE(folder.read("Conf/Idioma.txt"),
                 Pick(language, QByteArray("0\r\n"), QByteArray("1\r\n")));
    }

    // A grid file that is no grid file is told in the user's language at the start, not in
    // the grid's own words.
    void anUnreadableGridFileIsToldInTheUsersLanguage_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("rules") << QStringLiteral("QorFiltro.ini");
        QTest::newRow("accounts") << QStringLiteral("QorContas.ini");
    }
    // Content that is not a grid file ("x,y" then "0,0,a"), put into the rules or the accounts
    // file, must give exactly one message. The message is in Portuguese because Idioma.txt holds
    // 0. It names the file and wraps the grid's reason in Portuguese words, with none of the
    // English "File contains" text left.
    void anUnreadableGridFileIsToldInTheUsersLanguage() {
        QFETCH(QString, file);
        ProgramFolder folder;
        folder.write("Conf/Idioma.txt", "0\r\n");
        folder.write(QStringLiteral("Conf/") + file, "x,y\r\n0,0,a\r\n");
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        QCOMPARE(answers.texts().size(), 1);
        const QString told = answers.texts().constFirst();
        QVERIFY2(told.startsWith(
                     QString::fromUtf8("O arquivo %1 não pôde ser lido (O arquivo ").arg(file)),
                 qPrintable(told));
        QVERIFY2(told.contains(QString::fromUtf8("não contém dados ou está corrompido)")),
                 qPrintable(told));
        QVERIFY2(!told.contains(u"File contains"), qPrintable(told));
    }

    // A plain file named Attachs stands where the folder would be made. The constructor must throw
    // std::runtime_error with the Portuguese text; QFAIL runs only if construction returned.
    void aProgramFolderWithoutAttachsThatCannotBeMadeStopsTheStart() {
        ProgramFolder folder;
        folder.write("Attachs", "a file where the folder should be");
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        try {
            TFmain window;
            QFAIL("the window was made");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QString::fromUtf8("Impossível criar diretório Attachs"));
        }
    }

    // One English picture is removed. After the switch, the accounts picture keeps the Portuguese
    // bytes it had, while the connecting and inbox pictures are replaced by their English files.
    // The favourites picture must equal Favoritos.gif. No error box is shown.
    void aMissingPictureKeepsItAndTheOnesAfterIt() {
        ProgramFolder folder;
        QFile::remove(folder.path("imagens/Fmailaccounting.gif")); // picture 6 in English
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        const QByteArray portugueseInbox = window.activityImage(TFmain::PicInbox);
        const QByteArray portugueseAccounts = window.activityImage(TFmain::PicAccounts);
        window.English1->trigger();
        QCOMPARE(window.activityImage(TFmain::PicConnecting),
                 folder.read("imagens/connecting.gif"));
        QCOMPARE(window.activityImage(TFmain::PicInbox), folder.read("imagens/Finbox.gif"));
        QVERIFY(portugueseInbox != window.activityImage(TFmain::PicInbox));
        QCOMPARE(window.activityImage(TFmain::PicAccounts), portugueseAccounts);
        QCOMPARE(window.activityImage(TFmain::PicFavourites), folder.read("imagens/Favoritos.gif"));
        QVERIFY(answers.shown().empty());
    }

    // Columns 12, 14, 15, 16, 19 and 21 must stay hidden and 0, 4, 5, 6, 17 and 20 shown, in both
    // the inbox and the deleted grid. This is checked at the start, after English and after
    // Portuguese again, so neither switch brings a hidden column back.
    void messageGridsHideTheirBookkeepingColumnsInBothLanguages() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        const auto check = [&window](const char* when) {
            for (const ExtGridData* grid : {&window.state().Adv, &window.state().AdvApagadas}) {
                for (int col : {12, 14, 15, 16, 19, 21})
                    QVERIFY2(!grid->IsColumnVisible(col), when);
                for (int col : {0, 4, 5, 6, 17, 20})
                    QVERIFY2(grid->IsColumnVisible(col), when);
            }
        };
        check("at start");
        window.English1->trigger();
        check("in English");
        window.Portugus1->trigger();
        check("back in Portuguese");
        QCOMPARE(window.state().AdvApagadas.Cells(MessageRow::Tick, 0), QStringLiteral("Enviar"));
        QCOMPARE(window.state().AdvApagadas.Cells(MessageRow::MessageIndex, 0),
                 QStringLiteral("Line"));
        QCOMPARE(window.state().Adv.Cells(MessageRow::MessageIndex, 0), QStringLiteral("Linha"));
        QCOMPARE(window.state().AdvContas.Cells(AccountRow::WebMail, 0), QStringLiteral("WebMail"));
    }

    // Qt's own texts follow the program's language. Each lambda builds its widget anew, so the
    // text read reflects the language in force when the widget is made.
    void qtDialogsFollowTheLanguage() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        const auto cancelText = [] {
            QDialogButtonBox box(QDialogButtonBox::Cancel);
            return box.button(QDialogButtonBox::Cancel)->text();
        };
        QCOMPARE(cancelText(), QStringLiteral("Cancelar"));
        window.English1->trigger();
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
        window.Portugus1->trigger();
        QCOMPARE(cancelText(), QStringLiteral("Cancelar"));
        // Qt's own file dialog too (Qt's widgets, as offscreen and on desktops without a portal).
        const auto lookIn = [&window] {
            QFileDialog dialog(&window);
            // DontUseNativeDialog forces Qt's widget dialog, so its child "lookInLabel" can be
            // found by name.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            return dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
        };
        QCOMPARE(lookIn(), QStringLiteral("Procurar em:"));
        window.English1->trigger();
        QCOMPARE(lookIn(), QStringLiteral("Look in:"));

        // The file list writes a folder's kind and a file's date in the language too.
        QTemporaryDir files;
        // One folder and one file with a fixed modification time give the list exactly two rows
        // whose kind and date columns can be read.
        QVERIFY(QDir(files.path()).mkdir(QStringLiteral("pasta")));
        QFile file(files.filePath(QStringLiteral("lista.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(QDateTime(QDate(2024, 12, 13), QTime(10, 5)),
                                 QFileDevice::FileModificationTime));
        file.close();
        // Shows a dialog on the temporary folder and waits until its model lists both entries,
        // because the rows appear only after the dialog starts loading the folder. Columns 2 and 3
        // of each row are then joined with '|'.
        const auto listed = [&window, &files] {
            QFileDialog dialog(&window, QString(), files.path());
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.show();
            auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            QAbstractItemModel* model = view->model();
            const QModelIndex root = view->rootIndex();
            QStringList texts;
            QorTest::WaitUntil([&] { return model->rowCount(root) == 2; });
            for (int row = 0; row < model->rowCount(root); ++row)
                texts << model->index(row, 2, root).data().toString()
                      << model->index(row, 3, root).data().toString();
            return texts.join(u'|');
        };
        QString english = listed();
        QVERIFY2(english.contains(QStringLiteral("Folder")), qPrintable(english));
        // The English short date is month/day/two-digit year (12/13/24) and the Portuguese one is
        // day/month/four-digit year (13/12/2024). The English month abbreviation must not appear
        // in Portuguese.
        QVERIFY2(english.contains(QStringLiteral("12/13/24")), qPrintable(english));
        window.Portugus1->trigger();
        QString portuguese = listed();
        QVERIFY2(portuguese.contains(QStringLiteral("Pasta")), qPrintable(portuguese));
        QVERIFY2(portuguese.contains(QStringLiteral("13/12/2024")), qPrintable(portuguese));
        QVERIFY2(!portuguese.contains(QStringLiteral("Dec")), qPrintable(portuguese));
    }

    // language is the Idioma.txt value (0 Portuguese, 1 English). A caption of either language
    // selects its page whatever language is current. An unknown caption, and "inbox" in lower case
    // because matching is case-sensitive, leave the inbox current.
    void theSideBarSelectsPagesByCaptionInEitherLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("header");
        QTest::newRow("English caption in Portuguese")
            << 0 << "Deleted messages" << int(TFmain::PageDeleted) << int(TFmain::PicDeleted);
        QTest::newRow("Portuguese caption in English")
            << 1 << "Contas do correio" << int(TFmain::PageAccounts) << int(TFmain::PicAccounts);
        QTest::newRow("filters") << 0 << "Filtros" << int(TFmain::PageFilters)
                                 << int(TFmain::PicFilters);
        QTest::newRow("black list")
            << 1 << "Black List" << int(TFmain::PageBlackList) << int(TFmain::PicBlackList);
        QTest::newRow("favourites")
            << 0 << "Favoritos" << int(TFmain::PageFavourites) << int(TFmain::PicFavourites);
        QTest::newRow("unknown caption stays")
            << 0 << "Caixa" << int(TFmain::PageInbox) << int(TFmain::PicInbox);
        QTest::newRow("case counts")
            << 1 << "inbox" << int(TFmain::PageInbox) << int(TFmain::PicInbox);
    }

    // The page index, the stacked widget, the side bar row and the header picture must all agree.
    // SBinclui may be visible only on the accounts page, and SBCorpo stays hidden because the
    // inbox is empty.
    void theSideBarSelectsPagesByCaptionInEitherLanguage() {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(int, page);
        QFETCH(int, header);
        ProgramFolder folder;
        folder.write("Conf/Idioma.txt", language ? "1" : "0");
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        window.Outlook1ItemClick(caption);
        QCOMPARE(int(window.currentPage()), page);
        QCOMPARE(window.Pages->currentIndex(), page);
        QCOMPARE(window.Outlook1->currentRow(), page);
        QCOMPARE(window.pageHeaderShown(), header);
        QCOMPARE(window.SBinclui->isVisibleTo(&window), page == TFmain::PageAccounts);
        QVERIFY(!window.SBCorpo->isVisibleTo(&window)); // no messages in the inbox
        QVERIFY(answers.shown().empty());
    }

    // With an empty log, the charts caption shows the Portuguese message and leaves the filters
    // page and side bar row where they were instead of moving. After the switch, the English
    // caption "Chart" gives the English message.
    void theChartOfAnEmptyLogSaysSoAndStays() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        window.Outlook1ItemClick(QStringLiteral("Filtros"));
        window.Outlook1ItemClick(QStringLiteral("Gráficos"));
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("Arquivo de estatística vazio")});
        QCOMPARE(window.currentPage(), TFmain::PageFilters);
        QCOMPARE(window.Outlook1->currentRow(), int(TFmain::PageFilters));
        window.English1->trigger();
        window.Outlook1ItemClick(QStringLiteral("Chart"));
        QCOMPARE(answers.texts().last(), QStringLiteral("Chart file empty"));
    }

    // Words kept in the grids go over to the other language and come back unchanged.
    void gridWordsSwitchBothWays_data() {
        // Grid 0 is the rule grid, where column 1 holds field words, column 2 condition words and
        // column 3 content that never changes. Grid 1 is the accounts grid, where column 3 is the
        // password state and column 7 the origin. Words not in the table are left alone: "Corpo",
        // "Provedor", a condition with extra words, and "assunto" in lower case.
        QTest::addColumn<int>("grid"); // 0 rules, 1 accounts
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("english");
        QTest::newRow("field subject") << 0 << 1 << "Assunto"
                                       << "Subject";
        QTest::newRow("field sender domain") << 0 << 1 << "Emitente-domínio"
                                             << "Sender-domain";
        QTest::newRow("field header") << 0 << 1 << "Cabeçalho"
                                      << "Header";
        QTest::newRow("body field keeps its word") << 0 << 1 << "Corpo"
                                                   << "Corpo";
        QTest::newRow("condition contains") << 0 << 2 << "Igual a"
                                            << "Contains";
        QTest::newRow("condition quotes") << 0 << 2 << "Emitente igual ao \"Para\""
                                          << "Sender equal to \"To:\"";
        QTest::newRow("condition virus file") << 0 << 2 << "Arquivo com Vírus igual a"
                                              << "File name with Virus equal to";
        QTest::newRow("not a whole word") << 0 << 2 << "Igual a isto"
                                          << "Igual a isto";
        QTest::newRow("case counts") << 0 << 1 << "assunto"
                                     << "assunto";
        QTest::newRow("content is never changed") << 0 << 3 << "Assunto"
                                                  << "Assunto";
        QTest::newRow("password asked") << 1 << 3 << "Desativada"
                                        << "Disable";
        QTest::newRow("password stored") << 1 << 3 << "**********"
                                         << "**********";
        QTest::newRow("user origin") << 1 << 7 << "Usuário"
                                     << "User";
        QTest::newRow("library origin") << 1 << 7 << "Provedor"
                                        << "Provedor";
    }

    // Writes the Portuguese word into row 1, then switches to English and back, expecting the
    // English word and then the original. Idioma.txt ends as "0", so every switch writes the
    // language file.
    void gridWordsSwitchBothWays() {
        QFETCH(int, grid);
        QFETCH(int, col);
        QFETCH(QString, portuguese);
        QFETCH(QString, english);
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        ExtGridData& data = grid == 0 ? window.state().AdvFiltros : window.state().AdvContas;
        data.SetCells(col, 1, portuguese);
        window.English1->trigger();
        QCOMPARE(data.Cells(col, 1), english);
        window.Portugus1->trigger();
        QCOMPARE(data.Cells(col, 1), portuguese);
        QCOMPARE(folder.read("Conf/Idioma.txt"), QByteArray("0\r\n"));
    }

    // Every field and condition word a rule can hold goes over to the other language and comes
    // back as it was, from either language; the body field's word keeps the language its rule
    // was written in.
    void everyRuleWordSwitchesBothWays() {
        // For each starting language, one row per word is written in that language. The language
        // is switched to the other and checked, then switched back and checked again, so the
        // translation is exact both ways from both sides.
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        ExtGridData& rules = window.state().AdvFiltros;
        const auto actionOf = [&window](Language language) {
            return Pick(language, window.Portugus1, window.English1);
        };
        // count is the longer of the two tables, so every word gets a row. For example, with 8
        // field words and 14 condition words, rows 1 to 14 get condition words and rows 9 to 14
        // get an empty field word. kRuleConditionWords is indexed on every row, so it must be at
        // least as long as kRuleFieldWords.
        const int count = int(std::max(kRuleFieldWords.size(), kRuleConditionWords.size()));
        for (const Language written : {Language::Portuguese, Language::English}) {
            const Language other = OtherLanguage(written);
            actionOf(written)->trigger();
            QCOMPARE(window.LanguageFlag(), written);
            // One row more than count, because row 0 holds the titles.
            rules.SetRowCount(count + 1);
            for (int row = 1; row <= count; ++row) {
                const size_t i = size_t(row - 1);
                rules.SetCells(FilterRule::FieldWord, row,
                               i < kRuleFieldWords.size() ? Pick(written, kRuleFieldWords[i])
                                                          : QString());
                rules.SetCells(FilterRule::ConditionWord, row,
                               Pick(written, kRuleConditionWords[i]));
            }
            actionOf(other)->trigger();
            for (int row = 1; row <= count; ++row) {
                const size_t i = size_t(row - 1);
                if (i < kRuleFieldWords.size())
                    QCOMPARE(
                        rules.Cells(FilterRule::FieldWord, row),
                        Pick(i == FilterRule::FieldBody ? written : other, kRuleFieldWords[i]));
                QCOMPARE(rules.Cells(FilterRule::ConditionWord, row),
                         Pick(other, kRuleConditionWords[i]));
            }
            actionOf(written)->trigger();
            for (int row = 1; row <= count; ++row) {
                const size_t i = size_t(row - 1);
                if (i < kRuleFieldWords.size())
                    QCOMPARE(rules.Cells(FilterRule::FieldWord, row),
                             Pick(written, kRuleFieldWords[i]));
                QCOMPARE(rules.Cells(FilterRule::ConditionWord, row),
                         Pick(written, kRuleConditionWords[i]));
            }
        }
    }

    // Reasons are written anew from their kind and arguments: words of the other language
    // inside a sender or a subject stay as they are.
    void reasonsAreWrittenAnewInEachLanguage_data() {
        // Each row gives a reason kind, its arguments and the English text and filter expected
        // after a switch. The arguments hold Portuguese words that must survive into the English
        // text unchanged.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("englishText");
        QTest::addColumn<QString>("englishFilter");
        QTest::newRow("my list") << int(ReasonKind::MyList)
                                 << QStringList{"minha.lista@assunto.example"}
                                 << "My List: minha.lista@assunto.example"
                                 << "Black List";
        QTest::newRow("favourite subject")
            << int(ReasonKind::FavouriteSubject) << QStringList{"ASSUNTO EM BRANCO E DOMÍNIO"}
            << "Subject: ASSUNTO EM BRANCO E DOMÍNIO"
            << "Favorites";
        QTest::newRow("size warning")
            << int(ReasonKind::SizeWarning) << QStringList{} << "Size of message > 100 Kb"
            << "Size";
    }

    // AddReason writes row 1 of AdvMotivos in Portuguese. The Portuguese text and filter are kept,
    // so after English and back they must match exactly. Each argument must also appear in the
    // Portuguese text, which shows the text is rebuilt from kind and arguments.
    void reasonsAreWrittenAnewInEachLanguage() {
        QFETCH(int, kind);
        QFETCH(QStringList, args);
        QFETCH(QString, englishText);
        QFETCH(QString, englishFilter);
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        MainState& state = window.state();
        AddReason(state, 1, ReasonKind(kind), args);
        const QString portugueseText = state.AdvMotivos.Cells(ReasonRow::Text, 1);
        const QString portugueseFilter = state.AdvMotivos.Cells(ReasonRow::Filter, 1);
        window.English1->trigger();
        QCOMPARE(state.AdvMotivos.Cells(ReasonRow::Text, 1), englishText);
        QCOMPARE(state.AdvMotivos.Cells(ReasonRow::Filter, 1), englishFilter);
        window.Portugus1->trigger();
        QCOMPARE(state.AdvMotivos.Cells(ReasonRow::Text, 1), portugueseText);
        QCOMPARE(state.AdvMotivos.Cells(ReasonRow::Filter, 1), portugueseFilter);
        for (const QString& arg : args)
            QVERIFY(portugueseText.contains(arg));
    }

    // The filters page is chosen first, so the switch is seen to bring back the inbox. The rest
    // samples button texts, side bar items, a tool tip and grid titles in both languages.
    void theWindowTextsFollowTheLanguage() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        window.Outlook1ItemClick(QStringLiteral("Filtros"));
        window.English1->trigger();
        QCOMPARE(window.currentPage(), TFmain::PageInbox); // a switch shows the inbox
        QCOMPARE(window.ToolButton1->text(), QStringLiteral("English"));
        QCOMPARE(window.ToolButton2->text(), QStringLiteral("Portuguese"));
        QCOMPARE(window.Bexclui->text(), QStringLiteral("&Delete selected messages"));
        QCOMPARE(window.Outlook1->item(TFmain::PageAccounts)->text(),
                 QStringLiteral("Mail accounting"));
        QCOMPARE(window.CBNacional->text(), QStringLiteral("National list"));
        QCOMPARE(window.SBDeleta->toolTip(), QStringLiteral("Send message to selected"));
        QCOMPARE(window.state().AdvFiltros.Cells(FilterRule::Active, 0), QStringLiteral("Enable"));
        QCOMPARE(window.state().Adv.Cells(MessageRow::XMailer, 0),
                 QStringLiteral("Sender message program(X-Mailer)"));
        window.Portugus1->trigger();
        QCOMPARE(window.ToolButton1->text(), QString::fromUtf8("Inglês"));
        QCOMPARE(window.Bcancel->text(), QStringLiteral("&Cancelar"));
        QCOMPARE(window.Dequemodomnio1->text(), QString::fromUtf8("Quem é o dono deste &domínio?"));
        QCOMPARE(window.state().AdvContas.Cells(AccountRow::PasswordState, 0),
                 QStringLiteral("Senha"));
    }

    // The tick cells hold "T" or "F", and MarkedCount and Bexclui must follow them through menu
    // actions, clicks and a running state.
    void ticksCountTheMarkedMessages() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        MainState& state = window.state();
        QVERIFY(!window.Bexclui->isEnabled());

        // An inbox at rest: nothing to mark.
        window.Marcartodasasmensagens1->trigger();
        QCOMPARE(state.MarkedCount, 0);
        QVERIFY(state.Adv.Cells(MessageRow::Tick, 1) != QStringLiteral("T"));
        QVERIFY(!window.Bexclui->isEnabled());

        AddMessages(state, 4);
        // The StoredWord::Deleted note marks row 4 as deleted, so marking all ticks only rows 1 to
        // 3, and a second mark-all keeps the count at 3 instead of toggling.
        state.Adv.SetCells(MessageRow::DeletedNote, 4, QString::fromUtf16(StoredWord::Deleted));
        window.Marcartodasasmensagens1->trigger();
        QCOMPARE(state.MarkedCount, 3);
        QVERIFY(window.Bexclui->isEnabled());
        QCOMPARE(state.Adv.Cells(MessageRow::Tick, 4), QStringLiteral("F")); // deleted row
        window.Marcartodasasmensagens1->trigger();
        QCOMPARE(state.MarkedCount, 3);
        window.desmarcartodasasmensagens1->trigger();
        QCOMPARE(state.MarkedCount, 0);
        QVERIFY(!window.Bexclui->isEnabled());
        for (int row = 1; row <= 4; ++row)
            QCOMPARE(state.Adv.Cells(MessageRow::Tick, row), QStringLiteral("F"));

        // A click on a tick counts as well, both ways.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Column 0 of row 2 is the tick cell. One click sets "T", counts 1, enables deletion and
        // makes row 2 the current message; the second click clears it again.
        const QRect cell = window.Adv->CellRect(0, 2);
        QVERIFY(!cell.isEmpty());
        QTest::mouseClick(window.Adv->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(state.Adv.Cells(MessageRow::Tick, 2), QStringLiteral("T"));
        QCOMPARE(state.MarkedCount, 1);
        QVERIFY(window.Bexclui->isEnabled());
        QCOMPARE(state.CurrentMessageRow, 2);
        QTest::mouseClick(window.Adv->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(state.MarkedCount, 0);
        QVERIFY(!window.Bexclui->isEnabled());

        // While a run works, deletion waits even with marked messages.
        window.Marcartodasasmensagens1->trigger();
        // While running, Bexclui and Bpegar are disabled even with three rows marked and Bcancel
        // is enabled. Ending the run brings deletion back.
        window.setRunning(true);
        QVERIFY(!window.Bexclui->isEnabled());
        QVERIFY(!window.Bpegar->isEnabled());
        QVERIFY(window.Bcancel->isEnabled());
        window.setRunning(false);
        QVERIFY(window.Bexclui->isEnabled());
    }

    // A left click, a right click or a double click on an inbox row makes it the message the
    // viewers and list actions work on, but only when the row holds a message: the title row
    // and the empty row after the last message leave the current one as it was.
    void onlyMessageRowsBecomeTheCurrentMessage() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MainState& state = window.state();
        AddMessages(state, 2);
        // AddMessages(2) leaves three rows; a fourth adds the empty row 3 that must not become
        // current.
        state.Adv.SetRowCount(4); // row 3: the empty row a check keeps at the end
        QWidget* viewport = window.Adv->viewport();
        // Column 2 of a row is a data cell; any such cell stands for the whole row.
        const auto at = [&](int row) { return window.Adv->CellRect(2, row).center(); };
        const std::vector<std::pair<const char*, std::function<void(int)>>> gestures = {
            {"left click",
             [&](int row) { QTest::mouseClick(viewport, Qt::LeftButton, {}, at(row)); }},
            {"right click",
             [&](int row) {
                 // The right click is sent as a QContextMenuEvent with local and global positions,
                 // since the row choice is made on the context menu event.
                 QContextMenuEvent menu(QContextMenuEvent::Mouse, at(row),
                                        viewport->mapToGlobal(at(row)));
                 QApplication::sendEvent(viewport, &menu);
             }},
            {"double click",
             [&](int row) { QTest::mouseDClick(viewport, Qt::LeftButton, {}, at(row)); }},
        };
        // For each gesture, row 1 is made current, then the title row and the empty row are tried
        // and must leave it at 1. Row 2 must then become current. PopupMenu1 is hidden after each
        // gesture so a menu opened by a right click does not take the next one.
        for (const auto& [name, gesture] : gestures) {
            for (const int row : {0, 3}) {
                state.CurrentMessageRow = 1;
                gesture(row);
                window.PopupMenu1->hide();
                QVERIFY2(state.CurrentMessageRow == 1,
                         qPrintable(QStringLiteral("%1 on row %2").arg(name).arg(row)));
            }
            gesture(2);
            window.PopupMenu1->hide();
            QVERIFY2(state.CurrentMessageRow == 2, name);
        }
    }

    // With no accounts, Get messages shows one Portuguese message and opens the accounts page with
    // SBinclui shown. Bpegar stays enabled, since no run started.
    void getMessagesWithoutAnAccountOpensTheAccountsPage() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        window.Bpegar->trigger();
        QCOMPARE(answers.texts(),
                 QStringList{QStringLiteral("Você precisa informar as contas do correio")});
        QCOMPARE(window.currentPage(), TFmain::PageAccounts);
        QVERIFY(window.SBinclui->isVisible());
        QVERIFY(window.Bpegar->isEnabled());
    }

    // SBCorpo and SBAssunto appear as soon as the inbox grid holds messages and hide on the
    // deleted page. SBDeleta appears there only once AdvApagadas holds a row, with no further call
    // needed.
    void messageButtonsShowWhileTheInboxHoldsMessages() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        QVERIFY(!window.SBCorpo->isVisible());
        AddMessages(window.state(), 2);
        QVERIFY(window.SBCorpo->isVisible());
        QVERIFY(window.SBAssunto->isVisible());
        window.Outlook1ItemClick(QStringLiteral("Mens. Excluídas"));
        QVERIFY(!window.SBCorpo->isVisible());
        QVERIFY(!window.SBDeleta->isVisible()); // nothing deleted yet
        FillMessage(window.state().AdvApagadas, 1, QStringLiteral("gone@x.example"), false);
        QVERIFY(window.SBDeleta->isVisible());
    }

    // The first window runs in English and gets one account with a password, three messages (row
    // 2's filter image set to ImageMarked) and one deleted message. close() must accept.
    void closingSavesWhatTheNextStartReads() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        {
            TFmain window;
            window.show();
            window.English1->trigger();
            MainState& state = window.state();
            ExtGridData& accounts = state.AdvContas;
            accounts.SetCells(AccountRow::Name, 1, QStringLiteral("Casa"));
            accounts.SetCells(AccountRow::UserName, 1, QStringLiteral("ana"));
            accounts.SetCells(AccountRow::Pop3Server, 1, QStringLiteral("pop.example"));
            accounts.SetCells(AccountRow::Origin, 1, QStringLiteral("User"));
            SetAccountPassword(accounts, 1, QStringLiteral("segredo"), Language::English);
            AddMessages(state, 3);
            state.Adv.SetCellImage(MessageRow::FilterImage, 2, ImageMarked, 0, 0);
            FillMessage(state.AdvApagadas, 1, QStringLiteral("gone@x.example"), false);
            QVERIFY(window.close());
        }
        // Filter.log holds four records; the last ends with a newline, so splitting gives five
        // pieces. The deleted message's record comes first, with field 2 set to "0" and its sender
        // in field 3. The inbox rows follow in order, row 2 with "1" and rows 1 and 3 with "2".
        QCOMPARE(folder.read("Conf/Idioma.txt"), QByteArray("1\r\n"));
        const QList<QByteArray> lines = folder.read("Conf/Filter.log").split('\n');
        QCOMPARE(lines.size(), 5); // four records and the end of the last line
        QCOMPARE(lines[0].split(';').value(2), QByteArray("0"));
        QCOMPARE(lines[0].split(';').value(3), QByteArray("gone@x.example"));
        QCOMPARE(lines[1].split(';').value(2), QByteArray("2"));
        QCOMPARE(lines[2].split(';').value(2), QByteArray("1"));
        QCOMPARE(lines[3].split(';').value(2), QByteArray("2"));
        // The password is not written in clear to QorContas.ini, yet the next start recovers it
        // through AccountPassword and shows asterisks in the state column.
        QVERIFY(!folder.read("Conf/QorContas.ini").contains("segredo"));
        QVERIFY(answers.shown().empty());

        // A second window on the same folder reads back the language, all four log records and the
        // account.
        TFmain next;
        next.show();
        QCOMPARE(next.LanguageFlag(), Language::English);
        QCOMPARE(next.state().Log.size(), 4);
        QCOMPARE(next.state().AdvContas.Cells(AccountRow::Name, 1), QStringLiteral("Casa"));
        QCOMPARE(AccountPassword(next.state().AdvContas, 1), QStringLiteral("segredo"));
        QCOMPARE(next.state().AdvContas.Cells(AccountRow::PasswordState, 1),
                 QStringLiteral("**********"));
    }

    // Widths set in the grid state survive a window destroyed without a close() call. They come
    // back in the next window and are kept in Conf/Colunas.ini, and the deleted grid does not
    // share the inbox grid's widths.
    void columnWidthsComeBackAtTheNextStart() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        {
            TFmain window;
            window.show();
            window.state().Adv.SetColWidths(MessageRow::Subject, 321);
            window.state().AdvFiltros.SetColWidths(3, 77);
        }
        TFmain window;
        window.show();
        QCOMPARE(window.state().Adv.ColWidths(MessageRow::Subject), 321);
        QCOMPARE(window.state().AdvFiltros.ColWidths(3), 77);
        // Each grid keeps its own widths.
        QVERIFY(window.state().AdvApagadas.ColWidths(MessageRow::Subject) != 321);
        QVERIFY(QFileInfo::exists(folder.path("Conf/Colunas.ini")));
    }

    // A rule file whose widths are the grid's default (as tools and earlier runs wrote it), and a
    // width store that took them over, leave the rule columns as the window designs them, wide
    // enough for their words.
    void ruleColumnsShowTheirWordsWhole() {
        // A bare MainState saves two rules, and the rule file is checked to hold the width entry
        // "cw 2,64". Every rule column in the width store is then set to 64. Even so, the window
        // must show the designed kFilterRuleWidths, each wide enough for its words.
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        {
            MainState written;
            ExtGridData& rules = written.AdvFiltros;
            rules.SetRowCount(3);
            const struct {
                int field, condition;
                const char* content;
            } kRules[] = {{FilterRule::FieldAttachment, FilterRule::Virus, "nota.exe"},
                          {FilterRule::FieldSubject, 6, ""}};
            for (int row = 1; row <= 2; ++row) {
                const auto& r = kRules[row - 1];
                rules.SetCells(FilterRule::FieldWord, row,
                               FilterFieldWord(r.field, Language::Portuguese));
                rules.SetCells(FilterRule::ConditionWord, row,
                               FilterConditionWord(r.field, r.condition, Language::Portuguese));
                rules.SetCells(FilterRule::Content, row, QString::fromUtf8(r.content));
                rules.SetCellAsInteger(FilterRule::FieldIndex, row, r.field);
                rules.SetCellAsInteger(FilterRule::ConditionIndex, row, r.condition);
            }
            QVERIFY(SaveFilters(written).ok);
            QVERIFY(folder.read("Conf/QorFiltro.ini").contains("cw 2,64"));
            // The width store is written through QSettings with PlainIniFormat under the keys
            // "QorFiltro.Colunas.AdvFiltros/colN".
            QSettings stored(folder.path("Conf/Colunas.ini"), PlainIniFormat::Format());
            for (int col = 0; col < FilterRule::Count; ++col)
                stored.setValue(QStringLiteral("QorFiltro.Colunas.AdvFiltros/col%1").arg(col), 64);
        }
        TFmain window;
        ShowOnPage(window, TFmain::PageFilters, false);
        const ExtGridData& rules = window.state().AdvFiltros;
        QCOMPARE(rules.Cells(FilterRule::ConditionWord, 2), QStringLiteral("Todas maiúsculas"));
        const QFontMetrics metrics(window.AdvFiltros->font());
        // A word fits when its advance in the grid's font plus 4 pixels is within the column
        // width, from FieldWord to Content in both rows.
        for (int row = 1; row <= 2; ++row)
            for (int col = FilterRule::FieldWord; col <= FilterRule::Content; ++col)
                QVERIFY2(metrics.horizontalAdvance(rules.Cells(col, row)) + 4 <=
                             rules.ColWidths(col),
                         qPrintable(rules.Cells(col, row)));
        for (int col = 0; col < int(std::size(kFilterRuleWidths)); ++col)
            QCOMPARE(rules.ColWidths(col), kFilterRuleWidths[col]);
    }

    // A rule column the user sized keeps its width, also over a run that never shows the page
    // but writes the rule file; a stored width of nothing or past the screen is not taken.
    void ruleWidthsTheUserSetAreKept() {
        // A width set by dragging must survive a later run that never shows the filters page but
        // rewrites the rule file. A stored width of 0, or one wider than the screen, must give the
        // designed width instead.
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        {
            // A rule file as tools wrote it: every width the grid's default.
            MainState written;
            QVERIFY(SaveFilters(written).ok);
            QVERIFY(folder.read("Conf/QorFiltro.ini").contains("cw 3,64"));
        }
        int chosen = 0;
        {
            TFmain window;
            ShowOnPage(window, TFmain::PageFilters, false);
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            TExtStringGrid* grid = window.AdvFiltros;
            const int before = window.state().AdvFiltros.ColWidths(FilterRule::Content);
            const QRect title = grid->CellRect(FilterRule::Content, 0);
            // One pixel past the right edge of the Content title cell is the column border the
            // drag grabs.
            const QPoint border(title.right() + 1, title.center().y());
            // Press and release carry LeftButton as the event's button; a move carries no button
            // but keeps LeftButton held in buttons, as a drag does.
            const auto send = [grid](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
                QMouseEvent e(type, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
                QApplication::sendEvent(grid->viewport(), &e);
            };
            send(QEvent::MouseButtonPress, border, Qt::LeftButton);
            send(QEvent::MouseMove, border + QPoint(90, 0), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, border + QPoint(90, 0), Qt::NoButton);
            chosen = window.state().AdvFiltros.ColWidths(FilterRule::Content);
            // Dragging the border 90 pixels right must widen the column by exactly 90.
            QCOMPARE(chosen, before + 90);
        }
        {
            // The inbox only, and a rule from a message: the rule file is written anew.
            TFmain window;
            window.show();
            // ClassifyIntoInbox returns the new row. Clicking its sender cell makes it current,
            // and SBAssunto adds a rule from its subject, so the rule file now contains "Oferta"
            // and was written again.
            const int row = ClassifyIntoInbox(window, "From: a@b.example\r\nTo: me@acct.example"
                                                      "\r\nSubject: Oferta\r\n\r\nHi\r\n");
            QTest::mouseClick(window.Adv->viewport(), Qt::LeftButton, {},
                              window.Adv->CellRect(MessageRow::Sender, row).center());
            window.SBAssunto->click();
            QVERIFY(folder.read("Conf/QorFiltro.ini").contains("Oferta"));
        }
        {
            TFmain window;
            window.show();
            // The chosen width holds both before and after the filters page is shown, so the
            // rewritten rule file did not reset it.
            QCOMPARE(window.state().AdvFiltros.ColWidths(FilterRule::Content), chosen);
            window.Outlook1ItemClick(
                TFmain::pageCaption(TFmain::PageFilters, Language::Portuguese));
            QCOMPARE(window.state().AdvFiltros.ColWidths(FilterRule::Content), chosen);
        }
        const int designed = kFilterRuleWidths[FilterRule::Content];
        // The primary screen's width sets the too-wide value, screen + 1, for the ConditionWord
        // column.
        const int screen = QGuiApplication::primaryScreen()->geometry().width();
        {
            QSettings stored(folder.path("Conf/Colunas.ini"), PlainIniFormat::Format());
            stored.setValue(
                QStringLiteral("QorFiltro.Colunas.AdvFiltros/col%1").arg(int(FilterRule::Content)),
                0);
            stored.setValue(QStringLiteral("QorFiltro.Colunas.AdvFiltros/col%1")
                                .arg(int(FilterRule::ConditionWord)),
                            screen + 1);
            // A zero width stored for the inbox subject column is refused too, so the inbox gets
            // some width above 0.
            stored.setValue(
                QStringLiteral("Contas.ColContas.Adv/col%1").arg(int(MessageRow::Subject)), 0);
        }
        TFmain window;
        ShowOnPage(window, TFmain::PageFilters, false);
        QCOMPARE(window.state().AdvFiltros.ColWidths(FilterRule::Content), designed);
        QCOMPARE(window.state().AdvFiltros.ColWidths(FilterRule::ConditionWord),
                 kFilterRuleWidths[FilterRule::ConditionWord]);
        QVERIFY(window.state().Adv.ColWidths(MessageRow::Subject) > 0);
    }

    // The first folder's rule and subject widths must not reach a window on a second folder. There
    // the rule column keeps its designed width and the subject column is not 321.
    void columnWidthsStayWithTheirDataFolder() {
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        int designed = 0;
        {
            ProgramFolder first;
            TFmain window;
            window.show();
            designed = window.state().AdvFiltros.ColWidths(3);
            window.state().AdvFiltros.SetColWidths(3, 64);
            window.state().Adv.SetColWidths(MessageRow::Subject, 321);
        }
        ProgramFolder second;
        {
            TFmain window;
            window.show();
            QCOMPARE(window.state().AdvFiltros.ColWidths(3), designed);
            QVERIFY(window.state().Adv.ColWidths(MessageRow::Subject) != 321);
        }
        // Nor are they written into the other folder's rule file or width store.
        QVERIFY(!second.read("Conf/Colunas.ini").contains("col5=321"));
    }

    // XDG_CONFIG_HOME points at a temporary folder holding Qor/Contas.ini, written in the standard
    // ini format with a subject width of 333. The first program folder takes that width and the
    // old file is removed, so a second folder no longer sees it.
    void widthsOfEarlierRunsMoveIntoTheFirstDataFolderOnce() {
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        const QString old = config.path() + "/Qor/Contas.ini";
        {
            QSettings earlier(old, QSettings::IniFormat);
            earlier.setValue(QStringLiteral("ColContas.Adv/col5"), 333);
        }
        {
            ProgramFolder first;
            TFmain window;
            window.show();
            QCOMPARE(window.state().Adv.ColWidths(MessageRow::Subject), 333);
            QVERIFY(!QFileInfo::exists(old));
        }
        ProgramFolder second;
        TFmain window;
        window.show();
        QVERIFY(window.state().Adv.ColWidths(MessageRow::Subject) != 333);
        qunsetenv("XDG_CONFIG_HOME");
    }

    // The loop adds a row only when the last row already holds a name. The first account therefore
    // fills the empty row a new grid has, and the second one adds a row, giving the title row plus
    // two accounts.
    void deletingAnAccountAsksAndSavesTheRest() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        ExtGridData& accounts = window.state().AdvContas;
        for (const char* name : {"Casa", "Trabalho"}) {
            if (!accounts.Cells(AccountRow::Name, accounts.RowCount() - 1).isEmpty())
                accounts.SetRowCount(accounts.RowCount() + 1);
            const int row = accounts.RowCount() - 1;
            AddAccountRow(accounts, Language::Portuguese);
            accounts.SetCells(AccountRow::Name, row, QString::fromLatin1(name));
            accounts.SetCells(AccountRow::Origin, row, Pick(Language::Portuguese, kUserOrigin));
        }
        QCOMPARE(accounts.RowCount(), 3);

        // No selected account: nothing is asked.
        window.state().CurrentAccountRow = 0;
        window.Excluircontaselecionada1->trigger();
        QVERIFY(answers.shown().empty());

        // Asked with the account's name; No keeps it.
        window.AdvContasClickCell(1, 1);
        answers.queueAnswer(Prompter::Answer::No);
        window.Excluircontaselecionada1->trigger();
        QCOMPARE(answers.texts().last(), QStringLiteral("Deseja excluir a conta Casa"));
        QCOMPARE(accounts.RowCount(), 3);

        // Yes removes the row and saves the accounts at once.
        answers.queueAnswer(Prompter::Answer::Yes);
        window.Excluircontaselecionada1->trigger();
        QCOMPARE(accounts.RowCount(), 2);
        QCOMPARE(accounts.Cells(AccountRow::Name, 1), QStringLiteral("Trabalho"));
        const QByteArray saved = folder.read("Conf/QorContas.ini");
        QVERIFY(saved.contains("Trabalho"));
        QVERIFY(!saved.contains("Casa"));

        // The last account leaves one empty data row behind, as at a first start.
        answers.queueAnswer(Prompter::Answer::Yes);
        // Deleting the last account keeps two rows, the title and one empty data row, and the
        // saved file no longer holds the name.
        window.Excluircontaselecionada1->trigger();
        QCOMPARE(accounts.RowCount(), 2);
        QVERIFY(accounts.Cells(AccountRow::Name, 1).isEmpty());
        QVERIFY(!folder.read("Conf/QorContas.ini").contains("Trabalho"));

        // A click below the last row selects no account.
        window.AdvContasClickCell(5, 1);
        QCOMPARE(window.state().CurrentAccountRow, 0);
    }

    // A close during a run is refused: the window stays visible, cancelRequested is emitted once,
    // CancelRequested is set and no log is written yet. A second close does not emit again. Ending
    // the run completes the pending close, which hides the window and saves the accounts.
    void closingDuringARunCancelsFirst() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        QSignalSpy cancels(&window, &TFmain::cancelRequested);
        window.setRunning(true);
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(cancels.count(), 1);
        QVERIFY(window.state().CancelRequested);
        QVERIFY(!QFileInfo::exists(folder.path("Conf/Filter.log")));
        QVERIFY(!window.close()); // a second close while cancelling does not cancel again
        QCOMPARE(cancels.count(), 1);
        window.setRunning(false);
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(QFileInfo::exists(folder.path("Conf/QorContas.ini")));
    }

    // Only http or https links with a host, and mailto links with an address, may open; the scheme
    // is matched in any case.
    void onlyWebAndMailLinksOpen_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://www.example.com/page" << true;
        QTest::newRow("http upper case") << "HTTP://example.com" << true;
        QTest::newRow("mailto") << "mailto:ana@example.com" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("plain path") << "/usr/bin/xterm" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("smb") << "smb://server/share" << false;
        QTest::newRow("http without host") << "http:///x" << false;
        QTest::newRow("empty mailto") << "mailto:" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyWebAndMailLinksOpen() {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QCOMPARE(TFmain::isOpenableLink(link), opens);
    }

    // Six files are made in the system temp folder, and ListFiles with "qor-ind*.tmp" matches two
    // of them. Closing a window must remove exactly those two. The other four remain, and the slot
    // removes them itself.
    void closingRemovesOnlyQorsOwnTemporaryFiles() {
        QDir temp(QDir::tempPath());
        const QStringList names{"qor-ind1.tmp", "qor-indABC.tmp", "ind2.tmp",
                                "qor-ind1.txt", ".qor-ind3.tmp",  "xqor-ind4.tmp"};
        for (const QString& name : names) {
            QFile file(temp.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(TFmain::ListFiles(QDir::tempPath(), QStringLiteral("qor-ind*.tmp")).size(), 2);
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        {
            TFmain window;
            window.show();
            window.close();
        }
        QStringList left;
        for (const QString& name : names)
            if (temp.exists(name))
                left.append(name);
        QCOMPARE(left, QStringList({"ind2.tmp", "qor-ind1.txt", ".qor-ind3.tmp", "xqor-ind4.tmp"}));
        for (const QString& name : left)
            temp.remove(name);
    }
};

// QOR_GUI_TEST_MAIN gives the test program its main for this class. The moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QOR_GUI_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
