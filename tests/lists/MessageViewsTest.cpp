// The header and body viewers over messages that come from attackers: an HTML part whose
// remote image and link reach no server, attachments that a rule blocked or that run as
// programs, the hostile attachment names of the classification fixtures, and a body fetched on
// demand from a private Dovecot after a check read only the header.
#include "MainWindowFixture.h"

#include "Classifier.h"
#include "DesktopOpener.h"
#include "DovecotServer.h"
#include "ExtStringGrid.h"
#include "GridEditing.h"
#include "GridEditors.h"
#include "MailCheck.h"
#include "Peers.h"
#include "ScriptedPrompter.h"
#include "StoredWords.h"
#include "UApres.h"
#include "UCabec.h"
#include "Ucorpo.h"
#include "Wait.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The account every message classified here is filed under. Its POP3 server is the loopback
// interface, so nothing built on it can reach a remote host.
InboxAccount HomeAccount() {
    InboxAccount account;
    account.name = QStringLiteral("Casa");
    account.userName = QStringLiteral("me");
    account.pop3Server = QStringLiteral("127.0.0.1");
    account.address = QStringLiteral("me@acct.example");
    account.webMail = QStringLiteral("N");
    return account;
}

// Classifies raw through AddMessageToInbox with the window's current rules, so whatever a test
// puts on the state first (a filter row, an entry in MyList) takes part in the result. It passes
// the grid's last row index and the raw size, and returns the row the message went to; the tests
// then view, tick or inspect that row.
int Classify(TFmain& window, const QByteArray& raw) {
    MainState& state = window.state();
    return AddMessageToInbox(state, window.rules(), raw, raw.size(), state.Adv.RowCount() - 1,
                             HomeAccount(), true);
}

// Builds a multipart/mixed message whose one HTML part carries `html`, followed by one attachment
// part per name. Boundary "b" never appears in the parts the tests pass. Each name goes verbatim
// between the quotes of the filename, so an odd name reaches the parser exactly as given.
QByteArray Multipart(const QByteArray& html, const QList<QByteArray>& attachmentNames) {
    QByteArray m = "From: Promo <promo@bulk.example>\r\nTo: me@acct.example\r\n"
                   "Subject: Oferta\r\nDate: Mon, 3 Jun 2024 10:00:00 +0000\r\n"
                   "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                   "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" +
                   html + "\r\n";
    // Every attachment has the same base64 content, so the cases that use several differ only in
    // their names.
    for (const QByteArray& name : attachmentNames)
        m += "--b\r\nContent-Type: application/octet-stream\r\n"
             "Content-Disposition: attachment; filename=\"" +
             name + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\naGVsbG8=\r\n";
    // The closing delimiter "--b--" ends the multipart after the last attachment, or after the
    // HTML part when there are no names.
    return m + "--b--\r\n";
}

// Opens the body viewer of a row and hands it to `look` while it is shown.
void ViewBody(TFmain& window, ScriptedPrompter& answers, int row,
              const std::function<void(TFcorpo&)>& look) {
    // The menu action works on CurrentMessageRow, so setting it here stands in for clicking the
    // row first.
    window.state().CurrentMessageRow = row;
    // Counted before the trigger, so the wait below succeeds only for this viewer and not for one
    // an earlier call opened.
    const qsizetype before = answers.dialogsOpened().size();
    // `look` is captured by reference. That holds because ViewBody does not return until the
    // dialog has been opened and handed over.
    answers.queueDialog([&look](QDialog& dialog) { look(dynamic_cast<TFcorpo&>(dialog)); });
    window.Vercorpodamensagem1->trigger();
    // The viewer may open only after the trigger returns, for instance once a body has been
    // fetched from the server, so the test polls instead of checking once. A failed ASSERT here
    // returns from ViewBody only, and the caller carries on.
    ASSERT_TRUE(QorTest::WaitUntil([&] { return answers.dialogsOpened().size() > before; }));
}

// Clicks the attachment row, which opens the grid's list editor over it, drops the list with
// F4 and chooses `item` with the arrow keys and Enter, as a user does.
void ChooseAttachment(TFcorpo& viewer, int item) {
    TExtStringGrid& grid = *viewer.AdvCorpo;
    // Column 1 of row 4 is the attachment row of the viewer's grid. A click there opens the grid's
    // list editor over it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(1, 4).center());
    QComboBox& combo = grid.Editing().ComboEditor();
    // The keys below must go to the list editor, so the test stops unless the combo is the active
    // editor.
    ASSERT_EQ(grid.Editing().ActiveEditor(), &combo);
    // Key clicks go to the focused widget. Without this wait, F4 could land before the editor has
    // focus and no list would drop.
    ASSERT_TRUE(QorTest::WaitUntil([&] { return combo.hasFocus(); }));
    QTest::keyClick(&combo, Qt::Key_F4);
    ASSERT_TRUE(QorTest::WaitUntil([&] { return combo.view()->isVisible(); }));
    // The move is relative to the item already chosen. For example, current index 2 and item 5
    // give three Down presses; item 0 from index 2 gives two Up presses.
    const int steps = item - combo.currentIndex();
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(combo.view(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    // Return commits the choice. That commit is what opens the attachment or asks for it, not the
    // arrow moves before it.
    QTest::keyClick(combo.view(), Qt::Key_Return);
    ASSERT_TRUE(QorTest::WaitUntil([&] { return !combo.view()->isVisible(); }));
}

// Each test gets its own program folder and scripted prompter. `use` is declared after `answers`
// because members are built in declaration order, so the prompter exists when ScopedPrompter binds
// to it.
class MessageViews : public ::testing::Test {
protected:
    void SetUp() override {
        opened.clear();
        // The recorder reports success and only appends the URL, so no program starts. The tests
        // compare `opened` against what should have been opened.
        DesktopOpener::SetOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    // An empty opener puts back the system launcher. The test that puts its own xdg-open on PATH
    // relies on this.
    void TearDown() override { DesktopOpener::SetOpener({}); }
    ProgramFolder folder;
    ScriptedPrompter answers;
    ScopedPrompter use{answers};
    QList<QUrl> opened;
};

TEST_F(MessageViews, NothingRemoteIsFetchedAndLinksOpenOnlyAfterConfirmation) {
    // Every remote resource and the link point at this listener. Any fetch the viewer made would
    // show as a pending connection at the end.
    QTcpServer tracker;
    ASSERT_TRUE(tracker.listen(QHostAddress::LocalHost));
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(tracker.serverPort());
    // One stylesheet, three images (remote, file: and relative) and one link. Each one is a
    // different way the HTML could reach out.
    const QByteArray html = "<html><head><link rel=stylesheet href=\"" + base +
                            "/s.css\"></head><body>Bem-vindo<img src=\"" + base +
                            "/pixel.gif\"><img src=\"file:///etc/hostname\"><img src=\"../x\">"
                            "<a href=\"" +
                            base + "/click?id=42\">aqui</a></body></html>";
    TFmain window;
    window.show();
    const int row = Classify(window, Multipart(html, {}));
    // Read inside the viewer callback, while the browser still exists.
    int refused = 0;
    ViewBody(window, answers, row, [&](TFcorpo& viewer) {
        EXPECT_TRUE(viewer.WebBrowser1->toPlainText().contains(u"Bem-vindo"));
        refused = viewer.WebBrowser1->refusedResources();
        const QUrl link(QString::fromLatin1(base + "/click?id=42"));
        // Refused at the confirmation, which shows the whole address.
        viewer.linkClicked(link);
        // The first click had no answer queued. The question was still shown, and the full link
        // appears in its text.
        EXPECT_TRUE(answers.texts().last().contains(link.toString()));
        // Files and scripts never open, and are not even asked about.
        const size_t asked = answers.shown().size();
        viewer.linkClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        viewer.linkClicked(QUrl(QStringLiteral("javascript:alert(1)")));
        EXPECT_EQ(answers.shown().size(), asked);
        // With Yes queued, only this third click is expected to hand the link to the opener.
        answers.queueAnswer(Prompter::Answer::Yes);
        viewer.linkClicked(link);
    });
    // At least three of the four resources must be refused: the stylesheet, the remote image and
    // the file: image. The relative image is not counted on.
    EXPECT_GE(refused, 3);
    // Exactly one URL was opened: the confirmed link, unchanged.
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QString::fromLatin1(base + "/click?id=42"))}));
    // This gives any delayed request time to connect before the listener is checked.
    QorTest::RunUntilIdle(300);
    EXPECT_FALSE(tracker.hasPendingConnections());
    // Viewing the body marks the row as read in full.
    EXPECT_EQ(window.state().Adv.Cells(MessageRow::WholeRead, row), u"Lida");
}

TEST_F(MessageViews, AttachmentsOpenOnlyWhenSafeAndAsked) {
    TFmain window;
    window.show();
    // A virus rule on one of the names.
    ExtGridData& rules = window.state().AdvFiltros;
    // Row 1 of the filter grid becomes an active virus rule on attachments whose content is
    // "Happy99.exe". All five cells are set because the classifier reads the indexes as well as
    // the words.
    rules.SetCells(FilterRule::FieldWord, 1, QStringLiteral("Anexo"));
    rules.SetCells(FilterRule::Content, 1, QStringLiteral("Happy99.exe"));
    rules.SetCells(FilterRule::Active, 1, QStringLiteral("T"));
    rules.SetCellAsInteger(FilterRule::FieldIndex, 1, FilterRule::FieldAttachment);
    rules.SetCellAsInteger(FilterRule::ConditionIndex, 1, FilterRule::Virus);
    const int row = Classify(
        window, Multipart("<html><body>Veja</body></html>",
                          {"fatura.zip", "Happy99.exe", "setup.sh", "Carta.Doc", "atalho.desktop",
                           "setup.msi", "pacote.rpm", "loja.flatpakref"}));
    using Answer = Prompter::Answer;
    // Only fatura.zip may open, and only on Yes. Every other name is refused even with Yes queued.
    const struct {
        QString name;
        Answer answer;
        bool opens;
    } cases[] = {{QStringLiteral("fatura.zip"), Answer::No, false},
                 {QStringLiteral("fatura.zip"), Answer::Yes, true},
                 {QStringLiteral("Happy99.exe"), Answer::Yes, false},
                 {QStringLiteral("setup.sh"), Answer::Yes, false},
                 {QStringLiteral("Carta.Doc"), Answer::Yes, false},
                 {QStringLiteral("atalho.desktop"), Answer::Yes, false},
                 {QStringLiteral("setup.msi"), Answer::Yes, false},
                 {QStringLiteral("pacote.rpm"), Answer::Yes, false},
                 {QStringLiteral("loja.flatpakref"), Answer::Yes, false}};
    ViewBody(window, answers, row, [&](TFcorpo& viewer) {
        // The list editor shows over the attachment row with the first item chosen by the
        // program, which opens nothing; so does every reopening below.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
        GridEditing& editing = viewer.AdvCorpo->Editing();
        ASSERT_TRUE(QorTest::WaitUntil([&] { return editing.EditActive(); }));
        EXPECT_EQ(editing.EditorType(), etComboList);
        EXPECT_EQ(editing.ComboEditor().currentIndex(), 0);
        // One item per attachment, eight in all. Items may hold more than the name, hence the end
        // match below.
        ASSERT_GE(editing.ComboEditor().count(), 8);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(answers.shown().empty());
        for (const auto& c : cases) {
            const int item = editing.ComboEditor().findText(c.name, Qt::MatchEndsWith);
            ASSERT_GE(item, 0) << c.name.toStdString();
            const qsizetype before = opened.size();
            // The answer is queued before the choice. A refused attachment leaves it unused, which
            // the check below relies on.
            answers.queueAnswer(c.answer);
            ChooseAttachment(viewer, item);
            EXPECT_EQ(opened.size() > before, c.opens) << c.name.toStdString();
            // Only the safe attachment asks for confirmation; a refused one asks nothing, and
            // its answer is not left for the next one.
            EXPECT_EQ(answers.unusedAnswers() == 0, c.name == u"fatura.zip")
                << c.name.toStdString();
            // This drains any leftover answer, so it cannot confirm the next attachment by
            // accident.
            while (answers.unusedAnswers() > 0)
                answers.question({}, {});
        }
    });
    ASSERT_EQ(opened.size(), 1);
    // The single opened file lies in a folder named after the message index. It has no execute bit
    // for owner, group or others.
    const QFileInfo file(opened.first().toLocalFile());
    EXPECT_EQ(file.fileName(), u"fatura.zip");
    EXPECT_EQ(file.dir().dirName(), window.state().Adv.Cells(MessageRow::MessageIndex, row));
    EXPECT_FALSE(file.permissions() &
                 (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
}

// A desktop where no program opens the attachment's kind: the launcher gives up, and the user
// is told so with the file's folder, in the language in use.
TEST_F(MessageViews, AnAttachmentNoProgramOpensIsReportedWithItsFolder) {
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile launcher(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    // The script appends its argument to a file named "asked" beside itself, then exits with
    // status 3. A count of its lines later shows how often it ran.
    launcher.write("#!/bin/sh\necho \"$1\" >>\"$(dirname \"$0\")/asked\"\nexit 3\n");
    launcher.close();
    // Owner read and execute only is enough for the shell to run the script.
    launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put first on PATH, this xdg-open is found before the system one.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    // This clears the recorder the fixture installed, so the attachment goes through the real
    // launch path.
    DesktopOpener::SetOpener({});

    TFmain window;
    window.show();
    const int row = Classify(window, Multipart("<html><body>Veja</body></html>", {"fatura.zip"}));
    const QString folderOfMessage =
        QDir(folder.path(QStringLiteral("Attachs")))
            .filePath(window.state().Adv.Cells(MessageRow::MessageIndex, row));
    for (const Language language : {Language::Portuguese, Language::English}) {
        // The language is switched on the state directly. The warning is expected in that language
        // on the next view.
        window.state().LanguageFlag = language;
        const size_t before = answers.shown().size();
        ViewBody(window, answers, row, [&](TFcorpo& viewer) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
            const int item =
                viewer.AdvCorpo->Editing().ComboEditor().findText("fatura.zip", Qt::MatchEndsWith);
            ASSERT_GE(item, 0);
            answers.queueAnswer(Prompter::Answer::Yes);
            ChooseAttachment(viewer, item);
            // Two new prompts are expected: the confirmation and then the warning that no program
            // opened the file.
            ASSERT_TRUE(QorTest::WaitUntil([&] { return answers.shown().size() > before + 1; }));
        });
        const ScriptedPrompter::Shown& told = answers.shown().back();
        EXPECT_EQ(told.kind, ScriptedPrompter::Kind::Warning);
        // The folder is compared in native separators, the form the warning is expected to show it
        // in.
        EXPECT_TRUE(told.text.contains(QDir::toNativeSeparators(folderOfMessage)))
            << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(language == Language::Portuguese ? u"Nenhum programa"
                                                                        : u"No program"))
            << told.text.toStdString();
    }
    // PATH is put back before the log is read, so later tests use the system launcher again.
    qputenv("PATH", path);
    QFile asked(bin.filePath(QStringLiteral("asked")));
    ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
    // The script ran once per language, with the attachment each time.
    EXPECT_EQ(asked.readAll().count("fatura.zip"), 2);
}

// Escape closes the body viewer wherever the focus is: on the list editor of the saved parts
// (a dropped list closes first, as lists do), or on a message without parts.
TEST_F(MessageViews, EscapeClosesTheBodyViewer) {
    TFmain window;
    window.show();
    const int withParts =
        Classify(window, Multipart("<html><body>Veja</body></html>", {"fatura.zip"}));
    // A message with no MIME parts, so its viewer has no attachment list to focus.
    const int plain = Classify(window, "From: ana@a.example\r\nTo: me@acct.example\r\n"
                                       "Subject: Oi\r\n\r\nTudo bem?\r\n");
    // Escape goes to whatever has focus, so each case tests the focus the viewer set up itself. A
    // failed ASSERT leaves only this lambda.
    const auto pressEscape = [] {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_Escape);
    };
    // The first pass presses Escape with the list closed. The second drops the list first and
    // needs two presses.
    for (const bool dropped : {false, true}) {
        ViewBody(window, answers, withParts, [&](TFcorpo& viewer) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
            GridEditing& editing = viewer.AdvCorpo->Editing();
            ASSERT_TRUE(QorTest::WaitUntil([&] { return editing.EditActive(); }));
            QComboBox& combo = editing.ComboEditor();
            ASSERT_TRUE(QorTest::WaitUntil([&] { return combo.hasFocus(); }));
            if (dropped) {
                QTest::keyClick(&combo, Qt::Key_F4);
                ASSERT_TRUE(QorTest::WaitUntil([&] { return combo.view()->isVisible(); }));
                // The first Escape only closes the dropped list, and the viewer stays open.
                QTest::keyClick(combo.view(), Qt::Key_Escape);
                ASSERT_TRUE(QorTest::WaitUntil([&] { return !combo.view()->isVisible(); }));
                EXPECT_TRUE(viewer.isVisible());
            }
            pressEscape();
            EXPECT_TRUE(QorTest::WaitUntil([&] { return !viewer.isVisible(); }));
            // Closing by Escape rejects the dialog and opens nothing.
            EXPECT_EQ(viewer.result(), QDialog::Rejected);
            EXPECT_TRUE(opened.isEmpty());
        });
    }
    ViewBody(window, answers, plain, [&](TFcorpo& viewer) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
        pressEscape();
        EXPECT_TRUE(QorTest::WaitUntil([&] { return !viewer.isVisible(); }));
    });
    EXPECT_TRUE(answers.shown().empty());
}

TEST_F(MessageViews, HostileAttachmentNamesStayInTheirFolder) {
    // The fixture path comes from the QOR_CLASSIFY_FIXTURES macro given at build time.
    QFile fixture(QStringLiteral(QOR_CLASSIFY_FIXTURES "/hostile_names.eml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    TFmain window;
    window.show();
    const int row = Classify(window, fixture.readAll());
    const QString folderOfMessage =
        QDir(folder.path(QStringLiteral("Attachs")))
            .filePath(window.state().Adv.Cells(MessageRow::MessageIndex, row));
    ViewBody(window, answers, row, [&](TFcorpo& viewer) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
        // The count comes from the grid's data, so every saved part is tried, whatever names the
        // fixture holds.
        const int items = int(viewer.AdvCorpo->Data().ComboItems().size());
        EXPECT_GT(items, 1);
        for (int item = 0; item < items; ++item) {
            // Yes is queued for each part so that any one that asks gets confirmed. Parts that
            // refuse leave the answer, which is drained before the next.
            answers.queueAnswer(Prompter::Answer::Yes);
            ChooseAttachment(viewer, item);
            while (answers.unusedAnswers() > 0)
                answers.question({}, {});
        }
    });
    // canonicalPath resolves ".." and symbolic links. A part saved outside the message folder
    // would show a different directory here.
    for (const QUrl& url : std::as_const(opened))
        EXPECT_EQ(QFileInfo(url.toLocalFile()).canonicalPath(),
                  QFileInfo(folderOfMessage).canonicalFilePath())
            << url.toString().toStdString();
}

TEST_F(MessageViews, TheHeaderViewerShowsTheHeaderAndTheReasons) {
    TFmain window;
    window.show();
    // With the sender on the user's list, classification gives exactly one reason.
    window.state().MyList.append(QStringLiteral("promo@bulk.example"));
    const int row = Classify(window, Multipart("<html>x</html>", {}));
    window.state().CurrentMessageRow = row;
    answers.queueDialog([](QDialog& dialog) {
        auto& viewer = dynamic_cast<TFCabec&>(dialog);
        EXPECT_TRUE(viewer.RE->toPlainText().contains(u"Subject: Oferta"));
        const ExtGridData& reasons = viewer.AdvCabec->Data();
        // Three rows: the title row, the reason and the empty row after it.
        EXPECT_EQ(reasons.RowCount(), 3); // one reason and the empty row
        EXPECT_FALSE(reasons.Cells(2, 1).isEmpty());
        EXPECT_EQ(reasons.Cells(2, 0), u"Motivo da filtragem");
    });
    // N5 opens the header viewer for CurrentMessageRow. Only that dialog is expected.
    window.N5->trigger();
    EXPECT_EQ(answers.dialogsOpened(), QStringList({"TFCabec"}));
}

// While a deletion holds the POP3 session (here a server on the loopback interface that never
// greets), the body viewer waits: the speed button says so and opens nothing, and the inbox
// menu offers no body.
TEST_F(MessageViews, TheBodyWaitsWhileTheSessionIsBusy) {
    // This listener accepts connections but never sends a greeting, so a session started against
    // it stays busy.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    TFmain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QByteArray plain = "From: Ana <ana@home.example>\r\nTo: me@acct.example\r\n"
                             "Subject: Oi\r\n\r\nCorpo\r\n";
    // The two rows hold the same message. One is ticked and deleted; the other is the one whose
    // body is asked for.
    const int kept = Classify(window, plain);
    const int deleted = Classify(window, plain);
    ExtGridData& adv = window.state().Adv;
    // The server, account and key of the rows, as a check leaves them.
    for (const int row : {kept, deleted}) {
        adv.SetCells(MessageRow::UserName, row, QStringLiteral("me"));
        adv.SetCells(MessageRow::Password, row, QStringLiteral("secret"));
        adv.SetCells(MessageRow::Pop3Server, row,
                     QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        // A distinct key per row, so the deletion can tell its message apart from the kept one.
        adv.SetCells(MessageRow::Uidl, row, QStringLiteral("uid-%1").arg(row));
    }
    QWidget* viewport = window.Adv->viewport();
    // A click in column 0 ticks the row, which the deletion then acts on.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, window.Adv->CellRect(0, deleted).center());
    ASSERT_EQ(adv.Cells(MessageRow::Tick, deleted), u"T");
    answers.queueAnswer(Prompter::Answer::Yes); // the deletion's confirmation
    window.Bexclui->trigger();
    // The session counts as held only once the window is running and the silent server has a
    // connection.
    ASSERT_TRUE(
        QorTest::WaitUntil([&] { return window.running() && silent.hasPendingConnections(); }));

    // A click in column 2 selects the kept row without ticking it.
    const QPoint cell = window.Adv->CellRect(2, kept).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell);
    ASSERT_EQ(window.state().CurrentMessageRow, kept);
    ASSERT_TRUE(window.SBCorpo->isVisible());
    QTest::mouseClick(window.SBCorpo, Qt::LeftButton);
    EXPECT_EQ(answers.texts().last().toStdString(),
              "Aguarde o fim da leitura ou da exclusão das mensagens.");
    // The event is sent synchronously, so the menu has been built and shown when the checks below
    // run.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, cell, viewport->mapToGlobal(cell));
    QApplication::sendEvent(viewport, &menu);
    EXPECT_TRUE(window.PopupMenu1->isVisible());
    EXPECT_FALSE(window.Vercorpodamensagem1->isEnabled());
    window.PopupMenu1->hide();
    EXPECT_FALSE(answers.dialogsOpened().contains(u"TFcorpo"));

    // Cancelling ends the held session. Up to 30 seconds are allowed so that no running check
    // outlives the test.
    window.Bcancel->trigger();
    ASSERT_TRUE(QorTest::WaitUntil([&] { return !window.running(); }, 30'000));
}

TEST_F(MessageViews, ABodyReadOnlyInPartIsFetchedOnDemand) {
    if (!DovecotServer::isInstalled())
        QOR_SKIP_UNLESS_REQUIRED("dovecot is not on PATH (package dovecot-pop3d)");
    // The server listens on its own loopback address so it cannot clash with other local services.
    DovecotServer server(QStringLiteral("127.0.0.43"), 1);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    // Larger than a check reads whole.
    const QByteArray big = "From: Big <big@example.org>\r\nTo: user1@example.net\r\n"
                           "Subject: Grande\r\nMessage-ID: <big@qor.test>\r\n"
                           "Date: Mon, 3 Jun 2024 10:00:00 +0000\r\n\r\nInicio do corpo\r\n" +
                           QByteArray(70'000, 'x') + "\r\nFim do corpo\r\n";
    ASSERT_TRUE(server.deliver(QStringLiteral("user1"), big));

    TFmain window;
    window.show();
    SetUpAccount(window, QStringLiteral("user1"), server.address(), server.port());
    window.Bpegar->trigger();
    ASSERT_TRUE(QorTest::WaitUntil([&] { return !window.running(); }, 30'000));
    const MainState& state = window.state();
    ASSERT_EQ(state.Adv.Cells(MessageRow::Subject, 1), u"Grande");
    const int index = state.Adv.CellAsInteger(MessageRow::MessageIndex, 1);
    // After the check the stored body is only the header-only marker, so viewing it must fetch.
    ASSERT_EQ(state.BodyTexts.at(index), QString::fromUtf16(StoredWord::HeaderOnlyBody));

    QString shownBody;
    ViewBody(window, answers, 1,
             [&](TFcorpo& viewer) { shownBody = viewer.WebBrowser1->toPlainText(); });
    EXPECT_TRUE(shownBody.contains(u"Inicio do corpo"));
    EXPECT_TRUE(shownBody.contains(u"Fim do corpo"));
    // The wait window shown during the fetch is gone once the viewer has opened.
    EXPECT_FALSE(window.FApres->isVisible());
    EXPECT_EQ(state.Adv.Cells(MessageRow::WholeRead, 1), u"Lida");

    // A fetch that fails shows no viewer and leaves no wait window behind.
    window.state().BodyTexts.set(index, QString::fromUtf16(StoredWord::HeaderOnlyBody));
    window.state().Adv.SetCells(MessageRow::WholeRead, 1, QString());
    server.stop();
    const qsizetype viewers = answers.dialogsOpened().size();
    window.Vercorpodamensagem1->trigger();
    ASSERT_TRUE(QorTest::WaitUntil([&] { return !window.running(); }, 30'000));
    QorTest::RunUntilIdle(200);
    // No viewer opened for the failed fetch.
    EXPECT_EQ(answers.dialogsOpened().size(), viewers);
    EXPECT_FALSE(window.FApres->isVisible());
}

} // namespace
