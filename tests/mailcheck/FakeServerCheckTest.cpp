// The check and the deletion against a scripted POP3 server: the failures a real server rarely
// shows on demand (a refused DELE, a connection dropped before QUIT, a server that stalls), the
// cancel, and the cases that must not reach a server at all.
#include "Accounts.h"
#include "FakePop3Server.h"
#include "MailCheckHarness.h"
#include "MailCheckTexts.h"
#include "USenhaTMP.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Outcome = MailCheck::Outcome;

// Long enough for every answer of a local server under load, short enough for a quick test.
constexpr int kStallTimeoutMs = 3'000;

class FakeServerCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.1")));
        for (int i = 1; i <= 3; ++i)
            server.messages.append(FakePop3Server::makeMessage("uid-" + QByteArray::number(i), i));
        makeHarness(20'000);
    }
    // The time-out bounds each wait for the server; the stall tests shorten it.
    void makeHarness(int timeoutMs) {
        h.reset();
        h = std::make_unique<MailCheckHarness>(server.port(), timeoutMs);
    }
    int addAccount(const QString& user = QStringLiteral("user"),
                   const QString& password = QStringLiteral("secret")) {
        return h->addAccount(QStringLiteral("Account ") + user, user, password,
                             QStringLiteral("127.0.0.1"));
    }
    // Every sender is on the user's black list: each message is ticked.
    void blackListEverySender() {
        for (int i = 1; i <= server.messages.size(); ++i)
            h->state.MyList.append(QStringLiteral("sender%1@example.org").arg(i));
    }
    QStringList deletedNotes() const { return h->inboxColumn(MessageRow::DeletedNote); }
    // Rows of the deleted-messages grid that hold a message (it keeps an empty row at its end).
    int deletedGridRows() const {
        const ExtGridData& deleted = h->state.AdvApagadas;
        EXPECT_TRUE(deleted.CellIsEmpty(MessageRow::MessageIndex, deleted.RowCount() - 1));
        return deleted.RowCount() - 2;
    }

    FakePop3Server server;
    std::unique_ptr<MailCheckHarness> h;
};

TEST_F(FakeServerCheck, ARefusedDeletionIsReportedAndTheRunGoesOn) {
    addAccount();
    blackListEverySender();
    ASSERT_EQ(h->runCheck(), Outcome::Completed);
    ASSERT_EQ(h->tickedSubjects().size(), 3);

    server.script("DELE 2", {"-ERR message locked\r\n"});
    ASSERT_EQ(h->runDeletion(), Outcome::Completed);
    EXPECT_EQ(deletedNotes(), (QStringList{"Excluída", "", "Excluída"}));
    EXPECT_EQ(h->tickedSubjects(), QStringList{"message 2"});
    EXPECT_TRUE(
        h->prompter.texts().contains("Não foi possível excluir a mensagem. Problema na conexão"));
    EXPECT_EQ(h->state.DeletedCount, 2);
    EXPECT_EQ(h->state.MarkedCount, 1);
    EXPECT_TRUE(h->check->deleteAvailable());
    EXPECT_EQ(deletedGridRows(), 2);
    EXPECT_EQ(h->status(0), "Excluídas 2 mensagens com 0,00 Kb");
    EXPECT_TRUE(server.received.endsWith("QUIT"));
}

TEST_F(FakeServerCheck, AQuitThatFailsDeletesNothingAndSaysWhy) {
    struct Case {
        const char* name;
        FakePop3Server::Scripted quit;
        const char* message;
    };
    const Case cases[] = {
        {"closed without a reply",
         {"", true},
         "A conexão caiu antes do fim: nenhuma mensagem da conta Account user foi excluída."},
        {"refused",
         {"-ERR could not expunge\r\n", true},
         "O servidor da conta Account user recusou concluir a exclusão: nenhuma mensagem foi "
         "excluída. (could not expunge)"},
    };
    addAccount();
    blackListEverySender();
    ASSERT_EQ(h->runCheck(), Outcome::Completed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.script("QUIT", c.quit);
        ASSERT_EQ(h->runDeletion(), Outcome::Failed);
        EXPECT_EQ(deletedNotes(), (QStringList{"", "", ""}));
        EXPECT_EQ(h->tickedSubjects().size(), 3);
        EXPECT_EQ(h->state.DeletedCount, 0);
        EXPECT_EQ(deletedGridRows(), 0);
        EXPECT_EQ(h->prompter.texts().last(), QString::fromUtf8(c.message));
        EXPECT_TRUE(h->check->deleteAvailable()); // the user can retry
        EXPECT_TRUE(server.received.contains("DELE 3"));
    }

    server.unscript("QUIT");
    ASSERT_EQ(h->runDeletion(), Outcome::Completed);
    EXPECT_EQ(h->state.DeletedCount, 3);
    EXPECT_EQ(deletedGridRows(), 3);
}

TEST_F(FakeServerCheck, AStalledLoginTimesOutAndTheNextAccountGoesOn) {
    makeHarness(kStallTimeoutMs);
    addAccount(QStringLiteral("good"));
    addAccount(QStringLiteral("stall")); // checked first: accounts go from the last row up
    server.script("USER stall", {""});
    ASSERT_EQ(h->runCheck(30'000), Outcome::Completed);
    EXPECT_EQ(h->prompter.texts(),
              QStringList{"Falha na conexão com a conta Account stall: o servidor não respondeu a "
                          "tempo."});
    EXPECT_EQ(h->inboxColumn(MessageRow::AccountName).size(), 3);
    EXPECT_EQ(h->inboxColumn(MessageRow::AccountName).first(), "Account good");
}

// A server that stalls or trickles a reply holds up only its own account: the idle time-out
// ends a silence, the slowest pace a trickle.
TEST_F(FakeServerCheck, AServerTooSlowMidReadEndsItsAccountAndTheNextGoesOn) {
    FakePop3Server slow;
    ASSERT_TRUE(slow.listen(QStringLiteral("127.0.0.2"), server.port()));
    slow.messages = server.messages;
    const QByteArray message2 = "+OK\r\n" + slow.messages[1].content + ".\r\n";
    struct Case {
        const char* name;
        FakePop3Server::Scripted retr;
        int rateWindowMs;
    };
    const Case cases[] = {
        {"silent", {""}, 60'000},
        {"a byte every 20 ms", {message2, false, 20, 1, 0}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pop3SessionOptions options;
        options.timeoutMs = kStallTimeoutMs;
        options.minBytesPerSecond = 10 * 1024;
        options.rateWindowMs = c.rateWindowMs;
        h.reset();
        h = std::make_unique<MailCheckHarness>(server.port(), options);
        h->addAccount(QStringLiteral("Good"), QStringLiteral("user"), QStringLiteral("secret"),
                      QStringLiteral("127.0.0.1"));
        h->addAccount(QStringLiteral("Slow"), QStringLiteral("user"), QStringLiteral("secret"),
                      QStringLiteral("127.0.0.2")); // checked first
        slow.script("RETR 2", c.retr);
        ASSERT_EQ(h->runCheck(30'000), Outcome::Completed);
        EXPECT_EQ(h->prompter.texts(),
                  QStringList{"Erro na leitura das mensagens da conta Slow: o servidor não "
                              "respondeu a tempo"});
        EXPECT_EQ(h->inboxColumn(MessageRow::AccountName),
                  (QStringList{"Slow", "Good", "Good", "Good"}));
        // The status names the account whose reading stopped; the others were read.
        EXPECT_EQ(h->status(0), "4 de 6 mensagens lidas. Leitura interrompida na conta Slow (o "
                                "servidor não respondeu a tempo).");
        EXPECT_TRUE(h->contextMenuEnabled());
    }
}

TEST_F(FakeServerCheck, AConnectionLostMidReadEndsTheCheckWithOneErrorAndTheEndSteps) {
    addAccount();
    server.script("RETR 2", {"+OK\r\nSubject: cut\r\n", true});
    ASSERT_EQ(h->runCheck(30'000), Outcome::Failed);
    ASSERT_EQ(h->prompter.shown().size(), 1u);
    EXPECT_EQ(h->prompter.shown().front().kind, ScriptedPrompter::Kind::Error);
    EXPECT_EQ(h->inboxColumn(MessageRow::Subject), QStringList{"message 1"});
    EXPECT_EQ(h->state.Adv.RowCount(), 2); // the trailing empty row was removed
    EXPECT_TRUE(h->contextMenuEnabled());
    EXPECT_FALSE(h->check->isBusy());
}

TEST_F(FakeServerCheck, CancelMidCheckEndsQuietlyAndALaterDeletionHandlesTheTickedRows) {
    makeHarness(60'000);
    addAccount();
    server.script("RETR 2", {""});
    ASSERT_TRUE(h->check->startCheck());
    ASSERT_TRUE(QTest::qWaitFor([&] { return h->state.BodyTexts.size() == 2; }, 20'000));
    ASSERT_TRUE(h->check->isBusy());
    // Busy: a deletion is refused meanwhile.
    EXPECT_FALSE(h->check->deleteMarked());
    EXPECT_EQ(h->prompter.texts(),
              QStringList{"Conexão está ativada no momento. Tente após o recebimento de todas as "
                          "mensagens"});

    h->check->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h->check->isBusy(); }, 5'000));
    EXPECT_EQ(h->prompter.texts().size(), 1); // no error box
    EXPECT_EQ(h->inboxColumn(MessageRow::Subject), QStringList{"message 1"});
    EXPECT_EQ(h->state.Adv.RowCount(), 3); // no end steps: the empty row stays
    EXPECT_FALSE(h->contextMenuEnabled());

    server.unscript("RETR 2");
    h->tick(1);
    ASSERT_EQ(h->runDeletion(), Outcome::Completed);
    EXPECT_EQ(deletedNotes(), QStringList{"Excluída"});
    EXPECT_TRUE(server.received.contains("DELE 1"));
}

TEST_F(FakeServerCheck, AMessageWithAnUnreadableSizeIsReportedAndTheRestAreRead) {
    server.script("LIST", {"+OK\r\n1 " + QByteArray::number(server.messages[0].content.size()) +
                           "\r\n2 99999999999999999999999\r\n3 " +
                           QByteArray::number(server.messages[2].content.size()) + "\r\n.\r\n"});
    const char* const messages[] = {
        "O servidor da conta Account user deu um tamanho ilegível para 1 mensagem(ns), que não "
        "foram lidas: nº 2",
        "The server of account Account user gave an unreadable size for 1 message(s), which were "
        "not read: no. 2",
    };
    for (const Language lang : {Language::Portuguese, Language::English}) {
        SCOPED_TRACE(LanguageFlagOf(lang));
        makeHarness(20'000);
        h->state.LanguageFlag = lang;
        addAccount();
        ASSERT_EQ(h->runCheck(), Outcome::Completed);
        EXPECT_EQ(h->prompter.texts(), QStringList{Pick(lang, messages[0], messages[1])});
        EXPECT_EQ(h->inboxColumn(MessageRow::Subject), (QStringList{"message 1", "message 3"}));
    }
}

// UIDL is optional: without it a message is found again by its size, header and Message-ID, and
// one that fits no message or several is left alone.
TEST_F(FakeServerCheck, WithoutUidlTheRightMessagesAreDeletedAfterTheMailboxChanged) {
    server.script("UIDL", {"-ERR unknown command\r\n"});
    server.messages.append(server.messages[2]); // message 4: a second copy of message 3
    addAccount();
    blackListEverySender();
    ASSERT_EQ(h->runCheck(), Outcome::Completed);
    ASSERT_EQ(h->tickedSubjects(),
              (QStringList{"message 1", "message 2", "message 3", "message 3"}));
    EXPECT_EQ(h->inboxColumn(MessageRow::Uidl), QStringList(4, QString()));

    // Message 1 went away and a new one came: message 2 is now number 1.
    server.messages.removeFirst();
    server.messages.append(FakePop3Server::makeMessage("uid-5", 5));
    ASSERT_EQ(h->runDeletion(), Outcome::Completed);
    QList<QByteArray> deletions;
    for (const QByteArray& line : std::as_const(server.received))
        if (line.startsWith("DELE"))
            deletions << line;
    EXPECT_EQ(deletions, QList<QByteArray>{"DELE 1"});
    EXPECT_EQ(deletedNotes(), (QStringList{"", "Excluída", "", ""}));
    EXPECT_EQ(h->tickedSubjects(), (QStringList{"message 1", "message 3", "message 3"}));
    EXPECT_EQ(
        h->prompter.texts().last(),
        MailCheckTexts::MessagesGone(Language::Portuguese, QStringLiteral("Account user"), 3));
    EXPECT_EQ(h->state.DeletedCount, 1);
}

TEST_F(FakeServerCheck, DecliningTheConfirmationChangesNothing) {
    addAccount();
    blackListEverySender();
    ASSERT_EQ(h->runCheck(), Outcome::Completed);
    const int connections = server.connections;
    h->prompter.queueAnswer(Prompter::Answer::No);
    EXPECT_FALSE(h->check->deleteMarked());
    EXPECT_EQ(h->tickedSubjects().size(), 3);
    EXPECT_TRUE(h->check->deleteAvailable());
    EXPECT_EQ(server.connections, connections);
}

TEST_F(FakeServerCheck, ACheckWithoutAccountsAsksForThemAndConnectsNowhere) {
    EXPECT_FALSE(h->check->startCheck());
    EXPECT_EQ(h->prompter.texts(), QStringList{"Você precisa informar as contas do correio"});
    EXPECT_TRUE(h->accountsPageRequested());
    EXPECT_EQ(server.connections, 0);
}

TEST_F(FakeServerCheck, APromptedPasswordIsUsedForThatAccountOnly) {
    addAccount(QStringLiteral("stored"), QStringLiteral("secret"));
    addAccount(QStringLiteral("asked"), QString());
    h->prompter.queueDialog([](QDialog& dialog) {
        dynamic_cast<TFsenhaTMP&>(dialog).Esenha->setText(QStringLiteral("typed"));
        dynamic_cast<TFsenhaTMP&>(dialog).Button1->click();
    });
    ASSERT_EQ(h->runCheck(), Outcome::Completed);
    EXPECT_EQ(h->prompter.dialogsOpened(), QStringList{"TFsenhaTMP"});
    QList<QByteArray> passwords;
    for (const QByteArray& line : std::as_const(server.received))
        if (line.startsWith("PASS"))
            passwords << line;
    EXPECT_EQ(passwords, (QList<QByteArray>{"PASS typed", "PASS secret"}));
}

TEST_F(FakeServerCheck, AccountsThatMustNotReachTheServerAreSkipped) {
    struct Case {
        const char* name;
        QString user, password;
        bool promptClosed;
        const char* message; // "" when nothing is shown
        const char* status;  // how the status begins: the account was not checked
    };
    const Case cases[] = {
        {"prompt closed by its frame", QStringLiteral("asked"), QString(), true, "",
         "0 de 0 mensagens lidas. Conta Account asked não verificada: a senha não foi "
         "informada."},
        {"CR LF in the password", QStringLiteral("user"), QStringLiteral("pw\r\nDELE 1"), false,
         "A identificação ou a senha da conta Account user contém caracteres inválidos.",
         "0 de 0 mensagens lidas. Falha na conexão com a conta Account user: a identificação ou "
         "a senha contém caracteres inválidos."},
        {"NUL in the user name", QStringView(u"us\0er", 5).toString(), QStringLiteral("secret"),
         false, "A identificação ou a senha da conta Account us",
         "0 de 0 mensagens lidas. Falha na conexão com a conta Account us"},
    };
    for (const Case& c : cases) {
        makeHarness(20'000);
        addAccount(c.user, c.password);
        if (c.promptClosed)
            h->prompter.queueDialog([](QDialog& dialog) { dialog.close(); });
        ASSERT_EQ(h->runCheck(), Outcome::Completed) << c.name;
        EXPECT_EQ(server.connections, 0) << c.name;
        EXPECT_TRUE(h->status(0).startsWith(QString::fromUtf8(c.status)))
            << c.name << ": " << h->status(0).toStdString();
        const QStringList texts = h->prompter.texts();
        if (QByteArray(c.message).isEmpty())
            EXPECT_TRUE(texts.isEmpty()) << c.name;
        else
            EXPECT_TRUE(texts.size() == 1 && texts[0].startsWith(QString::fromUtf8(c.message)))
                << c.name << ": " << texts.join(u'|').toStdString();
    }
}

TEST_F(FakeServerCheck, ABodyIsReadOnDemandByItsKeyAfterOtherMessagesWentAway) {
    const QList<FakePop3Server::Message> mailbox = server.messages;
    for (bool withUidl : {true, false}) {
        SCOPED_TRACE(withUidl ? "by UIDL" : "without UIDL");
        server.messages = mailbox;
        if (withUidl)
            server.unscript("UIDL");
        else
            server.script("UIDL", {"-ERR unknown command\r\n"});
        server.received.clear();
        makeHarness(20'000);
        // Every message is a WebMail header only; the body of message 3 is asked for after
        // message 1 was deleted, so its number on the server is now 2.
        h->addAccount(QStringLiteral("Web"), QStringLiteral("user"), QStringLiteral("secret"),
                      QStringLiteral("127.0.0.1"), true);
        ASSERT_EQ(h->runCheck(), Outcome::Completed);
        EXPECT_EQ(h->state.BodyTexts.mid(1), QStringList(3, QStringLiteral("&&&&NO&&&&")));
        server.messages.removeFirst();

        bool done = false, ok = false;
        QObject::connect(h->check.get(), &MailCheck::bodyRead, [&](int, bool success) {
            done = true;
            ok = success;
        });
        const int row = h->rowOfSubject(QStringLiteral("message 3"));
        ASSERT_TRUE(h->check->ReadSelectedBody(row));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20'000));
        EXPECT_TRUE(ok);
        EXPECT_TRUE(server.received.contains("RETR 2"));
        EXPECT_TRUE(h->state.BodyTexts[3].contains("line 0 of message 3"));

        // A message that is gone is reported, and nothing else is read in its place.
        done = false;
        ASSERT_TRUE(h->check->ReadSelectedBody(h->rowOfSubject(QStringLiteral("message 1"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20'000));
        EXPECT_FALSE(ok);
        EXPECT_EQ(h->prompter.texts().last(), "A mensagem já não está no servidor.");
        EXPECT_EQ(h->state.BodyTexts[1], "&&&&NO&&&&");
        EXPECT_FALSE(server.received.contains("RETR 1"));
    }
}

// While a check fills the inbox its view hears of the new rows in a few batches, not of every
// cell, and however the check ends the grids are left open to their views again.
TEST_F(FakeServerCheck, TheInboxViewHearsOfACheckInBatchesAndAtItsEnd) {
    struct Counter : ExtGridData::Listener {
        int cells = 0;
        int batches = 0;
        void cellChanged(int, int) override { ++cells; }
        void rowsChanged() override { ++batches; }
        void countsChanged() override { ++batches; }
    };
    for (int i = 4; i <= 40; ++i)
        server.messages.append(FakePop3Server::makeMessage("uid-" + QByteArray::number(i), i));
    addAccount();
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "connection dropped mid-check" : "check completed");
        if (dropped)
            server.script("RETR 30", {"+OK\r\nSubject: cut\r\n", true});
        Counter counter;
        h->state.Adv.AddListener(&counter);
        const std::optional<Outcome> outcome = h->runCheck();
        h->state.Adv.RemoveListener(&counter);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(*outcome, dropped ? Outcome::Failed : Outcome::Completed);
        EXPECT_EQ(h->state.Adv.RowCount(), dropped ? 30 : 41); // the rows read and the titles
        // Each message writes a dozen cells; told one by one they would be hundreds.
        EXPECT_LT(counter.cells, 40);
        EXPECT_GE(counter.batches, 1);
        for (const ExtGridData* grid : {&h->state.Adv, &h->state.AdvMotivos, &h->state.AdvAnexos})
            EXPECT_FALSE(grid->Updating());
    }
}

} // namespace
