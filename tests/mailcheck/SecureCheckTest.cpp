// The check over TLS as the user meets it: a certificate that does not hold ends that account
// with a message that names it in the current language while the other accounts are read over
// TLS, and a distant server without TLS is named once per account and run before the password
// goes to it in clear.
#include "DovecotSuite.h"
#include "FakePop3Server.h"
#include "MailCheckHarness.h"
#include "TestCertificates.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Outcome = MailCheck::Outcome;

// Returns, in the order shown, the prompter's texts that contain the given part, so its size
// counts how many times one message was told.
QStringList TextsContaining(const MailCheckHarness& h, const QString& part) {
    return h.prompter.texts().filter(part);
}

// Counts the lines the fake server received that begin with the word; with "PASS" it counts how
// many times a password went out.
qsizetype CommandsStartingWith(const FakePop3Server& server, const QByteArray& word) {
    return std::count_if(server.received.cbegin(), server.received.cend(),
                         [&](const QByteArray& line) { return line.startsWith(word); });
}

// One fake server holds one message and serves two accounts, so each account reads that same
// message.
TEST(SecureCheck, ADistantServerWithoutTlsIsNamedOncePerAccountAndRun) {
    FakePop3Server server;
    ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.27")));
    server.messages.append(FakePop3Server::makeMessage("uid-1", 1));
    // No server counts as local, so this loopback server stands for a distant one.
    MailCheckHarness h(server.port(), 10'000, {QString(), false});
    h.state.LanguageFlag = Language::English;
    h.state.MyList.append(QStringLiteral("sender1@example.org"));
    h.addAccount(QStringLiteral("Home"), QStringLiteral("home"), QStringLiteral("pw"),
                 server.host());
    h.addAccount(QStringLiteral("Work"), QStringLiteral("work"), QStringLiteral("pw"),
                 server.host());

    // The check runs both accounts against the one server and must finish even though each of them
    // is warned about clear text.
    ASSERT_EQ(h.runCheck(), Outcome::Completed);
    const QStringList told = TextsContaining(h, QStringLiteral("in clear"));
    // On failure the streamed text prints every shown text, one per line, so the wrong warning can
    // be seen.
    ASSERT_EQ(told.size(), 2) << h.prompter.texts().join(u'\n').toStdString();
    // The test expects the warning for Work before the one for Home, so the order of the warnings
    // is part of what it fixes.
    EXPECT_TRUE(told[0].contains(QStringLiteral("account Work")));
    EXPECT_TRUE(told[1].contains(QStringLiteral("account Home")));
    EXPECT_TRUE(told[0].contains(server.host()));
    // Each account reads the server's one message, so the inbox has 1 + 1 = 2 subject rows.
    EXPECT_EQ(h.inboxColumn(MessageRow::Subject).size(), 2); // both accounts were read
    // Two PASS commands show that each account still sent its password after its warning was
    // shown.
    EXPECT_EQ(CommandsStartingWith(server, "PASS"), 2);

    // Told once: a second check and a deletion send the password without asking again.
    ASSERT_EQ(h.runCheck(), Outcome::Completed);
    EXPECT_EQ(h.inboxColumn(MessageRow::Subject).size(), 2);
    // After the second check both rows stand ticked; one is then unticked by its subject before
    // the deletion.
    ASSERT_EQ(h.tickedSubjects().size(), 2);
    h.untick(h.rowOfSubject(QStringLiteral("message 1")));
    ASSERT_EQ(h.runDeletion(), Outcome::Completed);
    // The deletion still reached the server, as DELE 1 shows, without a new question.
    EXPECT_TRUE(server.received.contains("DELE 1"));
    // Still two warnings: neither the second check nor the deletion added one.
    EXPECT_EQ(TextsContaining(h, QStringLiteral("in clear")).size(), 2);

    // A new run tells again, in its language.
    MailCheckHarness next(server.port(), 10'000, {QString(), false});
    // A fresh harness whose language is left as built; the expected phrase is the Portuguese
    // wording, so the new run warns again and does so in that language.
    next.addAccount(QStringLiteral("Home"), QStringLiteral("home"), QStringLiteral("pw"),
                    server.host());
    ASSERT_EQ(next.runCheck(), Outcome::Completed);
    EXPECT_EQ(TextsContaining(next, QStringLiteral("da conta Home")).size(), 1)
        << next.prompter.texts().join(u'\n').toStdString();
}

// The harness gets only the port, unlike the previous test, so a loopback server still counts as
// local and the run shows no text at all.
TEST(SecureCheck, LoopbackServerWithoutTlsNeedsNoWord) {
    FakePop3Server server;
    ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.27")));
    server.messages.append(FakePop3Server::makeMessage("uid-1", 1));
    MailCheckHarness h(server.port());
    h.addAccount(QStringLiteral("Home"), QStringLiteral("home"), QStringLiteral("pw"),
                 server.host());
    ASSERT_EQ(h.runCheck(), Outcome::Completed);
    EXPECT_TRUE(h.prompter.texts().isEmpty()) << h.prompter.texts().join(u'\n').toStdString();
    EXPECT_EQ(h.inboxColumn(MessageRow::Subject).size(), 1);
}

// Shares two TLS Dovecot servers across the suite: one with a valid certificate, one whose
// certificate has expired, both issued by one test authority.
class SecureDovecotCheck : public DovecotSuite<SecureDovecotCheck> {
protected:
    static void SetUpTestSuite() {
        // Without Dovecot nothing is made; the pointers stay null, and deleting them in
        // TearDownTestSuite does nothing.
        if (!DovecotServer::isInstalled())
            return;
        // The temporary folder holds the authority's and servers' certificate files until the
        // suite is torn down.
        folder = new QTemporaryDir;
        ca = new TestCertificateAuthority(folder->path());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime past(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        // Valid from one day back to thirty days ahead of now and issued for the good server's
        // address, so it holds while the suite runs.
        const TestCertificateFiles good =
            ca->issue(QStringLiteral("good"), {}, {kGood}, now.addDays(-1), now.addDays(30));
        // Valid for a single day long before now, so it is expired whenever the suite runs.
        const TestCertificateFiles old =
            ca->issue(QStringLiteral("old"), {}, {kExpired}, past, past.addDays(1));
        // The good server is kept so the test can deliver to it and read its ports.
        m_good = addServer(kGood, 2);
        m_good->useTls(good.certificate, good.key);
        addServer(kExpired, 2)->useTls(old.certificate, old.key);
        // The flag passed is true only when both issued certificate paths are non-empty.
        startServers(!good.certificate.isEmpty() && !old.certificate.isEmpty());
    }
    // The base teardown runs first, so the servers are handled before their certificate files and
    // the folder are deleted.
    static void TearDownTestSuite() {
        DovecotSuite::TearDownTestSuite();
        delete ca;
        delete folder;
    }

    static inline const QString kGood = QStringLiteral("127.0.0.25");
    static inline const QString kExpired = QStringLiteral("127.0.0.26");
    static inline QTemporaryDir* folder = nullptr;
    static inline TestCertificateAuthority* ca = nullptr;
    static inline DovecotServer* m_good = nullptr;
};

TEST_F(SecureDovecotCheck, AnExpiredCertificateIsNamedForItsAccountAndTheOthersAreRead) {
    struct Case {
        Language language;
        const char* told;
    };
    const Case cases[] = {
        {Language::Portuguese,
         "Não foi possível abrir uma conexão segura com o servidor da conta Old: o certificado "
         "do servidor expirou. A senha não foi enviada."},
        {Language::English,
         "No secure connection could be opened with the server of account Old: the server's "
         "certificate has expired. The password was not sent."},
    };
    // Messages are never deleted, so the good mailbox grows by one per case; delivered counts them
    // for the row check below.
    int delivered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(LanguageFlagOf(c.language));
        m_good->deliver(QStringLiteral("user1"),
                        MakeMessage("Friend <friend@example.org>", "over TLS",
                                    "<tls" + QByteArray::number(++delivered) + "@qor.test>", 800));
        // Clear text would be refused everywhere: what is read came over TLS.
        MailCheckHarness h(m_good->port(), 10'000, {ca->caFile(), false});
        // The Old account points at the server with the expired certificate, so its failure text
        // must come in this case's language.
        h.state.LanguageFlag = c.language;
        h.addAccount(QStringLiteral("Old"), QStringLiteral("user1"), QStringLiteral("secret"),
                     kExpired);
        // STLS on the plain port for one account, TLS from the first byte for the other.
        const QString implicitField =
            m_good->tlsPort() == 995
                ? kGood + QStringLiteral(":995")
                : QStringLiteral("pop3s://%1:%2").arg(kGood).arg(m_good->tlsPort());
        // Without a port the account goes to the plain port, where the client must upgrade with
        // STLS.
        h.addAccount(QStringLiteral("Plain port"), QStringLiteral("user1"),
                     QStringLiteral("secret"), kGood);
        h.addAccount(QStringLiteral("TLS port"), QStringLiteral("user1"), QStringLiteral("secret"),
                     implicitField);

        ASSERT_EQ(h.runCheck(), Outcome::Completed);
        // Exactly one text is shown, the one for Old; the two good accounts add none.
        EXPECT_EQ(h.prompter.texts(), QStringList{QString::fromUtf8(c.told)});
        // Both good accounts read the whole mailbox: in the first case 2 × 1 = 2 rows, in the
        // second 2 × 2 = 4.
        EXPECT_EQ(h.inboxColumn(MessageRow::AccountName).size(), 2 * delivered);
        EXPECT_TRUE(h.inboxColumn(MessageRow::AccountName).contains(QStringLiteral("TLS port")));
        // The expired account sent no password and read nothing, so no row carries its name.
        EXPECT_FALSE(h.inboxColumn(MessageRow::AccountName).contains(QStringLiteral("Old")));
    }
}

} // namespace
