// Every run ends with a status that says what happened: a refused or silent server, a wrong or
// withheld password, a read that stopped, a cancel, a deletion whose connection dropped. The
// texts name the account and the kind of failure, come in the current language, follow a
// language switch, and the run reports a failure for the LED.
#include "FakePop3Server.h"
#include "MailCheckHarness.h"
#include "MailCheckTexts.h"

#include <QTcpServer>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <netdb.h>

namespace {

using Outcome = MailCheck::Outcome;

// Long enough for every answer of a local server under load, short enough for a quick test.
constexpr int kStallTimeoutMs = 3'000;

// A loopback port where nothing listens: a connection there is refused.
quint16 ClosedPort() {
    // The probe listens on a port the system picks and returns it; the probe closes when it goes
    // out of scope, so nothing listens there afterwards. If listening fails it returns 0.
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.1"))))
        return 0;
    return probe.serverPort();
}

// One fake server serves every case; each harness is made by the case itself, since the port and
// the time-out vary.
class StatusReport : public ::testing::Test {
public: // the cases' set-up steps reach the server and the harness
    void SetUp() override {
        // Three messages, "uid-1" to "uid-3", so a read can stop part way, as in "1 de 3".
        ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.1")));
        for (int i = 1; i <= 3; ++i)
            server.messages.append(FakePop3Server::makeMessage("uid-" + QByteArray::number(i), i));
    }
    // Builds a harness and records the failed flag of each run's end in runsFailed, in order.
    void makeHarness(quint16 port, int timeoutMs) {
        h.reset(); // its prompter stops being the one in use before the next one starts
        h = std::make_unique<MailCheckHarness>(port, timeoutMs);
        QObject::connect(h->check.get(), &MailCheck::runEnded,
                         [this](bool failed) { runsFailed << failed; });
    }
    // Both languages of the status as it stands: as shown, then after a switch to English.
    std::pair<QString, QString> statusInBothLanguages() {
        // The status is read as shown, then in English, and then switched back to Portuguese, so
        // texts read later by the test are Portuguese again.
        const QString portuguese = h->status(0);
        h->state.LanguageFlag = Language::English;
        h->check->retranslateStatus();
        const QString english = h->status(0);
        h->state.LanguageFlag = Language::Portuguese;
        h->check->retranslateStatus();
        return {portuguese, english};
    }

    FakePop3Server server;
    std::unique_ptr<MailCheckHarness> h;
    // One entry per finished run: true when the run reported a failure.
    QList<bool> runsFailed;
};

// Each case makes a fresh harness and sets the server back to a normal greeting with no scripted
// answers, since the server is shared by all the cases.
TEST_F(StatusReport, EveryFailedCheckSaysWhatHappenedToWhichAccount) {
    struct Case {
        const char* name;
        bool closedServer;                          // connect where nothing listens
        std::function<void(StatusReport&)> arrange; // scripts and accounts
        Outcome outcome;
        const char* portuguese;
        const char* english;
        const char* box; // the message box, "" for none
    };
    // Adds the one account, "Casa", on loopback; the password defaults to "secret", which is what
    // the scripts match.
    const auto account = [](StatusReport& t, const QString& password = QStringLiteral("secret")) {
        t.h->addAccount(QStringLiteral("Casa"), QStringLiteral("user"), password,
                        QStringLiteral("127.0.0.1"));
    };
    const Case cases[] = {
        {"refused connection", true, [&](StatusReport& t) { account(t); }, Outcome::Completed,
         "0 de 0 mensagens lidas. Falha na conexão com a conta Casa: conexão recusada.",
         "0 of 0 messages read. Connection failed for account Casa: connection refused.",
         "Falha na conexão com a conta Casa: conexão recusada."},
        {"wrong password", false,
         [&](StatusReport& t) {
             // The server answers the password with an error instead of +OK.
             t.server.script("PASS secret", {"-ERR [AUTH] Authentication failed.\r\n"});
             account(t);
         },
         Outcome::Completed,
         "0 de 0 mensagens lidas. Falha na conexão com a conta Casa: identificação ou senha "
         "recusada.",
         "0 of 0 messages read. Connection failed for account Casa: user ID or password "
         "refused.",
         "Falha na conexão com a conta Casa: identificação ou senha recusada."},
        {"silent greeting", false,
         [&](StatusReport& t) {
             // An empty greeting leaves the check waiting until kStallTimeoutMs runs out.
             t.server.greeting = {""};
             account(t);
         },
         Outcome::Completed,
         "0 de 0 mensagens lidas. Falha na conexão com a conta Casa: o servidor não respondeu a "
         "tempo.",
         "0 of 0 messages read. Connection failed for account Casa: the server did not answer "
         "in time.",
         "Falha na conexão com a conta Casa: o servidor não respondeu a tempo."},
        {"password prompt closed", false,
         [&](StatusReport& t) {
             // An empty password makes the check ask for one; the queued step closes that dialog,
             // so no password is given and no message box is shown.
             account(t, QString());
             t.h->prompter.queueDialog([](QDialog& dialog) { dialog.close(); });
         },
         Outcome::Completed,
         "0 de 0 mensagens lidas. Conta Casa não verificada: a senha não foi informada.",
         "0 of 0 messages read. Account Casa not checked: no password was given.", ""},
        {"read time-out", false,
         [&](StatusReport& t) {
             // RETR 2 gets no answer, so the read stops after message 1 of 3.
             t.server.script("RETR 2", {""});
             account(t);
         },
         Outcome::Completed,
         "1 de 3 mensagens lidas. Leitura interrompida na conta Casa (o servidor não respondeu "
         "a tempo).",
         "1 of 3 messages read. Reading stopped at account Casa (the server did not answer in "
         "time).",
         "Erro na leitura das mensagens da conta Casa: o servidor não respondeu a tempo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.greeting = {"+OK fake POP3 ready\r\n"};
        server.unscript("PASS secret");
        server.unscript("RETR 2");
        runsFailed.clear();
        // The refused case connects to a port where nothing listens; the others connect to the
        // fake server.
        makeHarness(c.closedServer ? ClosedPort() : server.port(), kStallTimeoutMs);
        c.arrange(*this);
        // Waits up to 30 seconds, long enough for the stall time-out of 3 seconds.
        ASSERT_EQ(h->runCheck(30'000), c.outcome);
        const auto [portuguese, english] = statusInBothLanguages();
        EXPECT_EQ(portuguese, QString::fromUtf8(c.portuguese));
        EXPECT_EQ(english, QString::fromUtf8(c.english));
        // An empty box string means no message box may be shown.
        EXPECT_EQ(h->prompter.texts(), QByteArray(c.box).isEmpty()
                                           ? QStringList()
                                           : QStringList{QString::fromUtf8(c.box)});
        // Each case is one run, and each one must report a failure.
        EXPECT_EQ(runsFailed, QList<bool>{true});
    }
}

// The greeting never comes and the long 60-second time-out cannot end the wait, so only the cancel
// can.
TEST_F(StatusReport, ACheckCancelledWhileConnectingSaysSo) {
    makeHarness(server.port(), 60'000);
    server.greeting = {""}; // the server keeps the check waiting for its greeting
    h->addAccount(QStringLiteral("Casa"), QStringLiteral("user"), QStringLiteral("secret"),
                  QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(h->check->startCheck());
    // Waits until the fake server has accepted the connection, so the cancel comes while
    // connecting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connections == 1; }, 20'000));
    EXPECT_TRUE(h->status(0).startsWith("Aguarde...conectando:"));
    h->check->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h->check->isBusy(); }, 10'000));
    EXPECT_EQ(statusInBothLanguages(),
              std::make_pair(QStringLiteral("Leitura cancelada: 0 de 0 mensagens lidas."),
                             QStringLiteral("Reading cancelled: 0 of 0 messages read.")));
    EXPECT_EQ(runsFailed, QList<bool>{false}); // the user's own choice, not a failure
    EXPECT_TRUE(h->prompter.texts().isEmpty());
}

TEST_F(StatusReport, ADeletionWhoseConnectionDroppedSaysNothingWasDeleted) {
    makeHarness(server.port(), 20'000);
    h->addAccount(QStringLiteral("Casa"), QStringLiteral("user"), QStringLiteral("secret"),
                  QStringLiteral("127.0.0.1"));
    for (int i = 1; i <= 3; ++i)
        h->state.MyList.append(QStringLiteral("sender%1@example.org").arg(i));
    ASSERT_EQ(h->runCheck(), Outcome::Completed);
    EXPECT_EQ(h->status(0), QString::fromUtf8("Término da leitura dos cabeçalhos."));

    server.script("QUIT", {"", true}); // the connection closes without the +OK
    ASSERT_EQ(h->runDeletion(), Outcome::Failed);
    EXPECT_EQ(statusInBothLanguages(),
              std::make_pair(QString::fromUtf8("Excluídas 0 mensagens com 0,00 Kb. A conexão caiu "
                                               "antes do fim: nenhuma mensagem da conta Casa foi "
                                               "excluída."),
                             QStringLiteral("Message 0 deleted with 0.00 Kb. The connection broke "
                                            "before the end: no message of account Casa was "
                                            "deleted.")));
    // The check succeeded and the deletion failed: false, then true.
    EXPECT_EQ(runsFailed, (QList<bool>{false, true}));

    // Cancelled while the server keeps the deletion waiting: told as such, and not a failure.
    server.unscript("QUIT");
    // DELE 1 gets no answer, holding the deletion until the cancel.
    server.script("DELE 1", {""});
    // The Yes answers the confirmation that deleteMarked asks for.
    h->prompter.queueAnswer(Prompter::Answer::Yes);
    ASSERT_TRUE(h->check->deleteMarked());
    // The cancel is sent only once DELE 1 has reached the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received.contains("DELE 1"); }, 20'000));
    h->check->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h->check->isBusy(); }, 10'000));
    EXPECT_EQ(
        statusInBothLanguages(),
        std::make_pair(QString::fromUtf8("Exclusão cancelada. Excluídas 0 mensagens com 0,00 Kb"),
                       QStringLiteral("Deletion cancelled. Message 0 deleted with 0.00 Kb")));
    // A third run, the cancelled deletion, adds false.
    EXPECT_EQ(runsFailed, (QList<bool>{false, true, false}));
}

// Failures that a test cannot cause without other machines are told by the system's own words
// for them, which the transport passes on.
TEST(ConnectionFailureKinds, TheSystemsWordsNameTheKindInEitherLanguage) {
    struct Case {
        Pop3Status status;
        bool connected;
        ConnectionFailure kind;
        const char* portuguese;
        const char* english;
    };
    // Wraps the system's words in a ConnectFailed status as the transport would report them.
    const auto connectFailed = [](const char* words) {
        return Pop3Status{Pop3Error::ConnectFailed, QString::fromLocal8Bit(words)};
    };
    // The words come from strerror and gai_strerror at run time, so the test matches whatever this
    // system's C library says; "out of memory" matches no known kind and falls to Other.
    const Case cases[] = {
        {connectFailed(std::strerror(ENETUNREACH)), false, ConnectionFailure::Unreachable,
         "servidor inalcançável", "server unreachable"},
        {connectFailed(std::strerror(EHOSTUNREACH)), false, ConnectionFailure::Unreachable,
         "servidor inalcançável", "server unreachable"},
        {connectFailed(gai_strerror(EAI_NONAME)), false, ConnectionFailure::NameNotFound,
         "nome do servidor não encontrado", "server name not found"},
        {connectFailed(gai_strerror(EAI_AGAIN)), false, ConnectionFailure::NameNotFound,
         "nome do servidor não encontrado", "server name not found"},
        {connectFailed(std::strerror(ECONNREFUSED)), false, ConnectionFailure::Refused,
         "conexão recusada", "connection refused"},
        {connectFailed("out of memory"), false, ConnectionFailure::Other,
         "não foi possível conectar", "could not connect"},
        {{Pop3Error::Timeout, "the server did not answer in time"},
         true,
         ConnectionFailure::TimedOut,
         "o servidor não respondeu a tempo",
         "the server did not answer in time"},
        {{Pop3Error::NotConnected, "not connected"},
         true,
         ConnectionFailure::ConnectionLost,
         "a conexão caiu",
         "the connection was lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.serverText.toStdString());
        // The connected flag separates failures after the connection was made (time-out, lost
        // connection) from failures while connecting.
        const ConnectionFailure kind = ClassifyConnectionFailure(c.status, c.connected);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(MailCheckTexts::FailureReason(Language::Portuguese, kind),
                  QString::fromUtf8(c.portuguese));
        EXPECT_EQ(MailCheckTexts::FailureReason(Language::English, kind),
                  QString::fromUtf8(c.english));
    }
}

} // namespace
