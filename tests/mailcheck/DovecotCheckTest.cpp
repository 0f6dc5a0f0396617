// The main road against a private Dovecot: accounts set up through the account form, a check of
// three accounts (one WebMail with its password asked, one with a wrong password), the rows,
// ticks and reasons, then deletions, after which Dovecot is asked which messages remain.
#include "Accounts.h"
#include "DovecotSuite.h"
#include "MailCheckHarness.h"
#include "MailCheckTexts.h"
#include "Pop3Session.h"
#include "UIncluiContas.h"
#include "USenhaTMP.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using Outcome = MailCheck::Outcome;

const QByteArray kSpammer = "Spam <spamer@example.org>";
const QByteArray kFriend = "Friend <friend@example.org>";

class DovecotCheck : public DovecotSuite<DovecotCheck> {
protected:
    static void SetUpTestSuite() {
        if (!DovecotServer::isInstalled())
            return;
        server = addServer(QStringLiteral("127.0.0.7"), 4);
        startServers();
    }
    void SetUp() override {
        DovecotSuite::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        h = std::make_unique<MailCheckHarness>(server->port());
        h->state.MyList.append(QStringLiteral("spamer@example.org"));
    }

    // Sets an account up as the user does, through the account form.
    void addAccountWithForm(const QString& name, const QString& user, const QString& password,
                            bool webMail) {
        h->prompter.queueDialog([=](QDialog& dialog) {
            auto& form = dynamic_cast<TFincluiconta&>(dialog);
            form.Econta->setText(name);
            form.Eidentificacao->setText(user);
            form.Eservidorpop->setText(server->address());
            form.Eservidorsmtp->setText(server->address());
            form.Eemail->setText(user + QStringLiteral("@example.net"));
            form.Es1->setText(password);
            form.Es2->setText(password);
            form.Ewebmail->setChecked(webMail);
            form.Button1->click();
        });
        ASSERT_TRUE(AddAccountWithForm(h->state));
    }

    static void deliver(const QString& user, const QByteArray& from, const QByteArray& id,
                        qint64 size) {
        server->deliver(user, MakeMessage(from, id, "<" + id + "@qor.test>", size));
    }
    static QSet<QByteArray> remaining(const QString& user) {
        QSet<QByteArray> ids;
        for (const QByteArray& id : server->messageIds(user))
            ids.insert(id.mid(1, id.indexOf('@') - 1));
        return ids;
    }
    // The texts of the reason rows of an inbox row.
    QStringList reasonsOf(int row) const {
        const ExtGridData& reasons = h->state.AdvMotivos;
        const int index = h->state.Adv.CellAsInteger(MessageRow::MessageIndex, row);
        QStringList texts;
        for (int r = 1; r < reasons.RowCount(); ++r)
            if (!reasons.CellIsEmpty(ReasonRow::Text, r) &&
                reasons.CellAsInteger(ReasonRow::MessageIndex, r) == index)
                texts << reasons.Cells(ReasonRow::Text, r);
        return texts;
    }
    int row(const char* subject) const { return h->rowOfSubject(QString::fromLatin1(subject)); }

    static inline DovecotServer* server = nullptr;
    std::unique_ptr<MailCheckHarness> h;
};

TEST_F(DovecotCheck, CheckReviewAndDeleteExactlyTheTickedMessages) {
    deliver("user1", kSpammer, "m1", 50'000);
    deliver("user1", kFriend, "m2", 50'001);
    deliver("user1", kSpammer, "m3", 2'000);
    deliver("user1", kSpammer, "m4", 3'000);
    deliver("user2", kSpammer, "w1", 1'000);
    deliver("user2", kFriend, "w2", 1'000);

    addAccountWithForm(QStringLiteral("Casa"), QStringLiteral("user1"), QStringLiteral("secret"),
                       false);
    addAccountWithForm(QStringLiteral("Errada"), QStringLiteral("user3"), QStringLiteral("wrong"),
                       false);
    addAccountWithForm(QStringLiteral("Web"), QStringLiteral("user2"), QString(), true);
    ASSERT_EQ(h->state.AdvContas.RowCount(), 4);

    // "Web" keeps no password: the check asks for it.
    h->prompter.queueDialog([](QDialog& dialog) {
        auto& prompt = dynamic_cast<TFsenhaTMP&>(dialog);
        EXPECT_EQ(prompt.Label6->text(), "Web");
        prompt.Esenha->setText(QStringLiteral("secret"));
        prompt.Button1->click();
    });
    ASSERT_EQ(h->runCheck(), Outcome::Completed);

    // From the last account row up; the wrong password is told once, naming the account, and
    // the check goes on.
    EXPECT_EQ(h->inboxColumn(MessageRow::Subject),
              (QStringList{"w1", "w2", "m1", "m2", "m3", "m4"}));
    EXPECT_EQ(h->prompter.texts().count(QString::fromUtf8(
                  "Falha na conexão com a conta Errada: identificação ou senha recusada.")),
              1);
    // 50,000 bytes whole, 50,001 header only; WebMail always header only.
    EXPECT_EQ(h->inboxColumn(MessageRow::WholeRead),
              (QStringList{"", "", "Lida", "", "Lida", "Lida"}));
    EXPECT_EQ(h->state.BodyTexts[row("m2")], "&&&&NO&&&&");
    EXPECT_EQ(h->state.BodyTexts[row("w1")], "&&&&NO&&&&");
    EXPECT_TRUE(h->state.BodyTexts[row("m1")].contains("quick brown fox"));
    EXPECT_EQ(h->inboxColumn(MessageRow::SizeKb), (QStringList{"0", "0", "48", "48", "1", "2"}));
    EXPECT_FALSE(h->inboxColumn(MessageRow::Uidl).contains(QString()));
    EXPECT_EQ(h->state.AdvContas.CellAsInteger(AccountRow::MessageCount, 1), 4);
    EXPECT_EQ(h->state.AdvContas.CellAsInteger(AccountRow::MessageCount, 3), 2);
    // The end tells that one account was not read.
    EXPECT_EQ(h->status(0), QString::fromUtf8("6 de 6 mensagens lidas. Falha na conexão com a "
                                              "conta Errada: identificação ou senha recusada."));
    EXPECT_EQ(h->status(1), "Mens: 6");
    EXPECT_TRUE(h->contextMenuEnabled());

    // The black-listed sender is ticked with its reason; the friend is not.
    EXPECT_EQ(h->tickedSubjects(), (QStringList{"w1", "m1", "m3", "m4"}));
    EXPECT_EQ(h->state.MarkedCount, 4);
    for (const char* spam : {"w1", "m1", "m3", "m4"})
        EXPECT_FALSE(reasonsOf(row(spam)).isEmpty()) << spam;
    for (const char* ham : {"w2", "m2"})
        EXPECT_TRUE(reasonsOf(row(ham)).isEmpty()) << ham;

    // The user keeps m4; the other ticked messages go.
    h->untick(row("m4"));
    ASSERT_EQ(h->runDeletion(), Outcome::Completed);
    EXPECT_EQ(remaining("user1"), (QSet<QByteArray>{"m2", "m4"}));
    EXPECT_EQ(remaining("user2"), QSet<QByteArray>{"w2"});
    EXPECT_EQ(h->status(0), "Excluídas 3 mensagens com 49,00 Kb");
    // The count follows what the servers still hold.
    EXPECT_EQ(h->status(1), "Mens: 3");
    for (const char* gone : {"w1", "m1", "m3"}) {
        EXPECT_EQ(h->state.Adv.Cells(MessageRow::DeletedNote, row(gone)), "Excluída");
        int image = 0;
        EXPECT_TRUE(h->state.Adv.GetCellImage(MessageRow::Tick, row(gone), image));
        EXPECT_EQ(image, ImageDeleted);
    }
    const ExtGridData& deleted = h->state.AdvApagadas;
    ASSERT_EQ(deleted.RowCount(), 5); // title, three messages, the empty row
    EXPECT_EQ(deleted.Cells(MessageRow::Subject, 2), "m1");
    EXPECT_EQ(deleted.CellAsInteger(MessageRow::MessageIndex, 2), row("m1"));
    EXPECT_EQ(deleted.Cells(MessageRow::Tick, 2), "T"); // selected for sending
    EXPECT_EQ(h->state.MarkedCount, 0);

    // A second run: m4 is now number 2 on the server, and is still the one deleted.
    h->tick(row("m4"));
    ASSERT_EQ(h->runDeletion(), Outcome::Completed);
    EXPECT_EQ(remaining("user1"), QSet<QByteArray>{"m2"});
    EXPECT_EQ(remaining("user2"), QSet<QByteArray>{"w2"});
    EXPECT_EQ(h->status(0), "Excluídas 1 mensagens com 2,00 Kb");
    EXPECT_EQ(h->status(1), "Mens: 2");
}

TEST_F(DovecotCheck, AMessageDeletedElsewhereIsReportedAndNoOtherTakesItsPlace) {
    for (const char* id : {"a1", "a2", "a3"})
        deliver("user4", kSpammer, id, 1'500);
    h->addAccount(QStringLiteral("Outra"), QStringLiteral("user4"), QStringLiteral("secret"),
                  server->address());
    ASSERT_EQ(h->runCheck(), Outcome::Completed);
    ASSERT_EQ(h->tickedSubjects(), (QStringList{"a1", "a2", "a3"}));
    h->untick(row("a3"));

    // Another program deletes a1 meanwhile: a2 becomes message 1 and a3 message 2.
    Pop3Session other;
    ASSERT_TRUE(other.connectToHost(server->address(), server->port()).ok());
    ASSERT_TRUE(other.login(QStringLiteral("user4"), QStringLiteral("secret")).ok());
    ASSERT_TRUE(other.markDeleted(1).ok());
    ASSERT_TRUE(other.quit().ok());

    ASSERT_EQ(h->runDeletion(), Outcome::Completed);
    EXPECT_EQ(remaining("user4"), QSet<QByteArray>{"a3"});
    EXPECT_EQ(h->prompter.texts().last(),
              MailCheckTexts::MessagesGone(Language::Portuguese, QStringLiteral("Outra"), 1));
    EXPECT_EQ(h->state.DeletedCount, 1);
    EXPECT_EQ(h->tickedSubjects(), QStringList{"a1"});
}

} // namespace
