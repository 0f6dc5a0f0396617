// The send window on the main road, in a private network namespace: messages are deleted from a
// private Dovecot, and their senders are sent each message kind through dnsmasq's MX answers to
// the tests' SMTP sink (one accepting, one refusing RCPT, one that never greets). Each row's
// result, picture and tick, the counters, and what the accepting sink received (one message for
// an address that sent two of the deleted ones) are checked;
// closing while a run waits on the silent exchanger leaves nothing behind.
#include "DovecotServer.h"
#include "MailCheckHarness.h"
#include "MailExchangerPeers.h"
#include "Peers.h"
#include "SmtpRelayServer.h"
#include "StoredWords.h"
#include "TestRun.h"
#include "UEnviar.h"
#include "Wait.h"

#include "ExtSpinEdit.h"
#include "ImageList.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using QorTest::WaitUntil;

namespace {

// Set by main from the private-network entry and passed to each test's peers.
QString g_refusedNamespace;

// The names dnsmasq answers for.
const char* const kDnsmasqRecords = R"(mx-host=good.example,mx.good.example,10
mx-host=other.example,mx.good.example,10
host-record=mx.good.example,127.0.0.10
mx-host=reject.example,mx.reject.example,10
host-record=mx.reject.example,127.0.0.11
mx-host=silent.example,mx.silent.example,10
host-record=mx.silent.example,127.0.0.13
)";

// One exchanger accepting, one refusing RCPT, one that never greets.
const std::vector<MailExchangerPeers::Sink> kSinks = {
    {"127.0.0.10", {"--dump"}}, {"127.0.0.11", {"--refuse", "RCPT"}}, {"127.0.0.13", {"--silent"}}};

// One 16×16 list shared by every window; on the first call it is filled with LastGridImage + 1
// blank images so that every index up to LastGridImage is valid, and later calls see a non-zero
// count and add nothing.
ImageList& Images() {
    static ImageList list(16, 16);
    if (list.count() == 0)
        for (int i = 0; i <= LastGridImage; ++i)
            list.add(QImage(16, 16, QImage::Format_ARGB32_Premultiplied));
    return list;
}

// Each test starts the DNS and SMTP peers in the private network, a one-mailbox Dovecot and a
// harness reading it.
class SendToSenders : public ::testing::Test {
protected:
    void SetUp() override {
        // Peers are built per test from the namespace, the DNS records and the three sinks; if
        // bringing them up skipped or failed the test, set-up stops there.
        peers.emplace(g_refusedNamespace, kDnsmasqRecords, kSinks);
        peers->RequireUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A missing Dovecot skips the test unless the run requires it.
        if (!DovecotServer::isInstalled())
            QOR_SKIP_UNLESS_REQUIRED("dovecot is not on PATH (package dovecot-pop3d)");
        server = std::make_unique<DovecotServer>(QStringLiteral("127.0.0.7"), 1);
        ASSERT_TRUE(server->start()) << server->log().toStdString();
        // The harness reads the Dovecot just started, at its port.
        h = std::make_unique<MailCheckHarness>(server->port());
    }

    // Deletes one message from each sender on Dovecot, as the user does: a check, every row
    // ticked, a deletion.
    void deleteMessagesFrom(const QList<QByteArray>& senders) {
        int n = 0;
        for (const QByteArray& from : senders) {
            const QByteArray id = "d" + QByteArray::number(++n);
            server->deliver(
                QStringLiteral("user1"),
                MakeMessage(from, "Oferta " + QByteArray::number(n), "<" + id + "@qor.test>", 900));
        }
        h->addAccount(QStringLiteral("Casa"), QStringLiteral("user1"), QStringLiteral("secret"),
                      server->address());
        ASSERT_EQ(h->runCheck(), MailCheck::Outcome::Completed);
        // Every message row is ticked, starting at row 1 as every loop over these grids does.
        for (int row = 1; row < h->state.Adv.RowCount(); ++row)
            h->tick(row);
        // The queued Yes answers the deletion's confirmation.
        h->prompter.queueAnswer(Prompter::Answer::Yes);
        ASSERT_EQ(h->runDeletion(), MailCheck::Outcome::Completed);
        // An empty mailbox shows that every message was deleted and so moved to the deleted grid.
        ASSERT_TRUE(server->messageIds(QStringLiteral("user1")).isEmpty());
    }

    // Collects one column of the deleted grid, skipping rows whose sender cell is empty.
    QStringList deletedColumn(int col) const {
        QStringList texts;
        const ExtGridData& deleted = h->state.AdvApagadas;
        for (int row = 1; row < deleted.RowCount(); ++row)
            if (!deleted.CellIsEmpty(MessageRow::Sender, row))
                texts << deleted.Cells(col, row);
        return texts;
    }

    // Joins every file the accepting sink wrote, each followed by a separator, so counting the
    // separator counts the messages received.
    QByteArray receivedMail() const {
        QByteArray all;
        for (const QString& path : peers->DeliveredFiles()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll() + "\n=====\n";
        }
        return all;
    }

    // Removes the sink's files so that each kind's mail is counted on its own.
    void clearReceived() {
        for (const QString& path : peers->DeliveredFiles())
            QFile::remove(path);
    }

    // Optional so that the peers are only built in SetUp, once the namespace is known.
    std::optional<MailExchangerPeers> peers;
    std::unique_ptr<DovecotServer> server;
    std::unique_ptr<MailCheckHarness> h;
};

// Six deleted messages: two spellings of one address at the accepting domain, an address at a
// second domain with the same exchanger, a refused recipient, and an address whose local part has
// bytes past ASCII.
TEST_F(SendToSenders, EachKindReachesTheSendersAndEachRowTellsItsResult) {
    ASSERT_NO_FATAL_FAILURE(
        deleteMessagesFrom({"Ana <ana@good.example>", "bia@good.example", "Cid <cid@other.example>",
                            "Bia <BIA@Good.example>", "dan@reject.example",
                            "Jo\xc3\xa3o <jo\xc3\xa3o@good.example>"}));
    // Only rows with a sender are counted, and all six deleted messages must be there.
    const QStringList senders = deletedColumn(MessageRow::Sender);
    ASSERT_EQ(senders.size(), 6) << senders.join(u',').toStdString();

    TFenviar window(h->state.AdvApagadas, Language::Portuguese, QStringLiteral("127.0.0.1"),
                    &Images());
    window.show();
    // Each kind pairs its radio button with a subject line and a body line that the received mail
    // must contain.
    const struct {
        QRadioButton* radio;
        QByteArray subjectLine, bodyLine;
    } kinds[] = {
        {window.RNexiste, "Subject: Mail Delivery Subsystem <MAILER-DAEMON>",
         "----- The following addresses had permanent fatal errors -----"},
        // Text past ASCII travels encoded: the subject as an encoded word, the body quoted.
        {window.RRetire,
         "Subject: =?UTF-8?B?UkVNT1ZBIGVzdGVzIGVuZGVyZcOnb3MgZGUgZW1haWwgZGEgc3Vh?=",
         "------- Endere=C3=A7os de email que devem ser removidos da sua lista ------"},
        {window.RLivre, "Subject: Pare de enviar", "Meu texto"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.radio->objectName().toStdString());
        // Each kind's mail is counted alone, since the sink's files are cleared first.
        clearReceived();
        // The user ticks every deleted message again before choosing the kind.
        for (int row = 1; row < h->state.AdvApagadas.RowCount(); ++row)
            h->state.AdvApagadas.SetCells(MessageRow::Tick, row,
                                          QString::fromUtf16(StoredWord::Ticked));
        // Only the free text kind takes a subject and a body from the user, so they are filled in
        // after its radio is clicked.
        kind.radio->click();
        if (kind.radio == window.RLivre) {
            window.Eassunto->setText(QStringLiteral("Pare de enviar"));
            window.Memo1->setPlainText(QStringLiteral("Meu texto\nsegunda\nminha terceira"));
        }
        window.EIPEnvia->setText(QStringLiteral("127.0.0.1"));
        // Texts shown before this send are counted, so only the texts this send adds are compared.
        const qsizetype shownBefore = h->prompter.texts().size();
        window.cone->SetValue(3);
        window.Benviar->click();
        // The send ends by showing a text; waits up to 30 seconds for it.
        ASSERT_TRUE(WaitUntil([&] { return h->prompter.texts().size() > shownBefore; }, 30000));
        EXPECT_EQ(h->prompter.texts().mid(shownBefore), QStringList{"Término do envio"});

        // Collects each row's result while checking its picture: a sent row shows ImageSent, any
        // other row ImageRead.
        QStringList results;
        for (int row = 1; row < window.sendList().RowCount(); ++row) {
            const QString address = window.sendList().Cells(TFenviar::ColAddress, row);
            const QString result = window.sendList().Cells(TFenviar::ColResult, row);
            results << result;
            int image = -1;
            window.sendList().GetCellImage(TFenviar::ColImage, row, image);
            EXPECT_EQ(image, result == QLatin1String("Enviada") ? ImageSent : ImageRead)
                << address.toStdString();
        }
        // The sink refuses RCPT with a 500.
        EXPECT_EQ(results.join(u'|').toStdString(),
                  "Enviada|Enviada|Enviada|Enviada|Falha: Erro do servidor SMTP  500|"
                  "Falha: Email inválido");
        // Four rows sent (both spellings of one address, plus the two at the accepting exchanger),
        // two errors, and nothing left waiting.
        EXPECT_EQ(window.sent(), 4);
        EXPECT_EQ(window.errors(), 2);
        EXPECT_EQ(window.waiting(), 0);
        EXPECT_EQ(window.StatusPanels[3]->text(), QStringLiteral("Enviada: 4"));
        // Sent rows are unticked and the two failed rows stay ticked, in the grid's order: four F,
        // then T, T.
        EXPECT_EQ(deletedColumn(MessageRow::Tick), (QStringList{"F", "F", "F", "F", "T", "T"}));
        // The four sent rows of the deleted grid take the sent picture too.
        for (int row = 1; row <= 4; ++row) {
            int image = -1;
            h->state.AdvApagadas.GetCellImage(MessageRow::ReadState, row, image);
            EXPECT_EQ(image, ImageSent) << row;
        }

        const QByteArray mail = receivedMail();
        // Three messages, not four: the two spellings of one address are sent a single message.
        EXPECT_EQ(mail.count("\n=====\n"), 3);
        for (const char* to : {"ana@good.example", "bia@good.example", "cid@other.example"})
            EXPECT_TRUE(mail.contains(QByteArray("To: ") + to)) << to;
        // Each received message names the checked account's own address as its sender.
        EXPECT_EQ(mail.count("From: user1@example.net"), 3) << mail.toStdString();
        EXPECT_TRUE(mail.contains(kind.subjectLine)) << mail.toStdString();
        EXPECT_TRUE(mail.contains(kind.bodyLine)) << mail.toStdString();
        // The templates name the account on their third line; a free text is left as typed.
        if (kind.radio == window.RLivre) {
            EXPECT_TRUE(mail.contains("minha terceira"));
            EXPECT_EQ(mail.count("\nuser1@example.net"), 0);
        } else {
            EXPECT_EQ(mail.count("\nuser1@example.net"), 3) << mail.toStdString();
        }
    }
}

// A window closed while its send is stuck on the exchanger that never greets must go away, drop
// that connection and change no row.
TEST_F(SendToSenders, ClosingWhileSendingLeavesNothingBehind) {
    ASSERT_NO_FATAL_FAILURE(deleteMessagesFrom({"quiet@silent.example"}));
    // Made on the heap because WA_DeleteOnClose deletes it on close; the QPointer turns null when
    // that happens.
    auto* window = new TFenviar(h->state.AdvApagadas, Language::Portuguese,
                                QStringLiteral("127.0.0.1"), &Images());
    QPointer<TFenviar> alive(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->RNexiste->click();
    window->Benviar->click();
    // Waits until a connection to the silent exchanger's SMTP port is open, so the close comes in
    // the middle of the exchange.
    ASSERT_TRUE(WaitUntil([&] { return NetPeers::HasConnectionTo("127.0.0.13", 25); }, 10000));
    window->Bsair->click();
    // The guarded pointer turns null once the window is deleted.
    ASSERT_TRUE(WaitUntil([&] { return !alive; }));
    // Pending events are run so nothing queued by the closed window is left over before the
    // connection is checked.
    ASSERT_TRUE(QorTest::RunUntilIdle());
    EXPECT_FALSE(NetPeers::HasConnectionTo("127.0.0.13", 25));
    // The one row was never sent, so its tick stays T.
    EXPECT_EQ(deletedColumn(MessageRow::Tick), QStringList{"T"});
    // The closed send never reached its end, so its end text was never shown.
    EXPECT_FALSE(h->prompter.texts().contains(QStringLiteral("Término do envio")));
}

} // namespace

// Enters the private network before anything else, then picks the offscreen platform before
// QApplication is built, since the platform is chosen when it is constructed, so windows can be
// shown without a display.
int main(int argc, char** argv) {
    g_refusedNamespace = NetPeers::EnterPrivateNetwork(argc, argv, "QOR_SEND_IN_NETNS");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return QorTest::RunGoogleTests(argc, argv);
}
