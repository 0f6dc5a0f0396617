// The list exchange and the virus-filter update against a real FTP server on loopback, driven
// through the windows' buttons: the user's list uploaded, the general list downloaded and used
// at once, a download broken in the middle, cancelled, too large, of another size than the
// server announced, crawling or endless leaving the old list, each failure told by its own
// cause in the user's language, nothing sent after a cancelled save dialog, no clear text with
// a server that offers TLS, the virus update merged once and not twice, and nothing of a broken
// or oversized one merged.
#include "FtpPeer.h"
#include "FtpTransfer.h"
#include "MainWindowFixture.h"
#include "TestCertificates.h"
#include "UFTP.h"
#include "UFTPVirus.h"

#include "ExtGridData.h"
#include "FilterRules.h"
#include "VirusFilterUpdate.h"
#include "Wait.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>

namespace {

// Each slot gives the code under test a fresh program folder whose Conf/Sistema.ini points at the
// loopback FtpPeer. It then opens a TFFTP or TFFTPVirus window over a MainState, clicks its
// buttons with QTest, and polls with QorTest::WaitUntil until transferring() turns false or a
// label reads as expected. Dialogs the windows open are answered by a ScriptedPrompter, installed
// for the slot's scope by ScopedPrompter, whose texts() keep every message shown. The callback
// passed last to a window is counted, so a replaced list or merged rules show up only on success.
// Lower-level slots drive FtpTransfer alone and read its finished signal through RunToEnd.
// kUploaded and kDownloaded are the exact status texts after a good upload and download.
const QString kUploaded = QString::fromUtf8("Sua Lista Negra foi enviada com sucesso.");
const QString kDownloaded = QStringLiteral("Lista Negra baixada com sucesso");

// Rows run from 1 to RowCount() - 1, so row 0 is never read. A fresh MainState's rule grid has
// RowCount() 2, as the refused-update tests assert, so this yields one entry for it. The merge
// test's three rules make it four rows and three contents.
QStringList RuleContents(const ExtGridData& rules) {
    QStringList contents;
    for (int row = 1; row < rules.RowCount(); ++row)
        contents << rules.Cells(FilterRule::Content, row);
    return contents;
}

// The update server's folders and account, at the test peer's address.
FtpSettings PeerSettings() {
    // The folders and file names come from what FtpSettings::read gives for an empty path, and
    // later slots use them (uploadFolder, generalListFolder, generalListFile). Only host and port
    // are replaced, so every transfer reaches the test peer.
    FtpSettings settings = FtpSettings::read(QString());
    settings.host = QString::fromLatin1(FtpPeer::kAddress);
    settings.port = FtpPeer::kPort;
    return settings;
}

// Holds what the one finished emission carried. ended stays false when the wait ran out, and then
// outcome and failure still hold their defaults (Done and an empty failure), so callers check
// ended first.
struct TransferEnd {
    bool ended = false;
    FtpTransfer::Outcome outcome = FtpTransfer::Outcome::Done;
    FtpFailure failure;
};

// Starts a transfer and waits at most waitMs for its end.
TransferEnd RunToEnd(FtpTransfer& transfer, const std::function<void()>& start, int waitMs) {
    TransferEnd end;
    // The slot is connected before start() runs, so a finished signal sent during start() itself
    // is caught too. The transfer is also the context object, so the connection lasts as long as
    // the transfer does.
    QObject::connect(&transfer, &FtpTransfer::finished, &transfer,
                     [&end](FtpTransfer::Outcome outcome, const FtpFailure& failure) {
                         end = {true, outcome, failure};
                     });
    start();
    // The result of the wait is dropped: a timeout shows only as end.ended being false in the
    // returned copy.
    QorTest::WaitUntil([&end] { return end.ended; }, waitMs);
    return end;
}

} // namespace

// Qt Test runs each private slot as its own test function, and each one builds its own peer,
// folders and windows, so no state passes from one slot to the next.
class FtpExchangeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first click has no answer queued, so the save dialog is declined. The second picks a
    // file name, and the list is uploaded under that name plus ".txt".
    void uploadSendsTheUsersListAndACancelledDialogSendsNothing() {
        ProgramFolder folder;
        FtpPeer peer;
        // When the local FTP server could not be started, the slot ends through
        // QOR_QSKIP_UNLESS_REQUIRED, with FtpPeer::kNotStarted as its reason.
        if (!peer.ready())
            QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
        // The window reads its server from this file under the folder passed to it, which is how
        // it is pointed at the peer.
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        MainState state;
        // The second address holds a non-ASCII letter. The bytes checked below show it sent as the
        // single Latin-1 byte 0xE3, not as UTF-8.
        state.MyList.assign(
            {QStringLiteral("spam@a.example"), QString::fromUtf8("joão@b.example")});
        state.FtpUploadMode = true;
        TFFTP window(state, folder.path(QString()) + u'/', {});
        window.show();

        // No file named: nothing is written, nothing sent, the button is back.
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        // With nothing queued, the prompter declines the dialog, records the one dialog under the
        // name the window gives it, and the window goes back to idle without writing or sending
        // anything.
        QTest::mouseClick(window.Button3, Qt::LeftButton);
        QCOMPARE(answers.dialogsOpened(), QStringList{"SD"});
        QVERIFY(window.Button3->isVisible());
        QVERIFY(!window.transferring());
        QVERIFY(QDir(peer.path("web/anti-spam/listasenviadas")).isEmpty());

        const QString chosen = folder.path(QStringLiteral("minha"));
        // The queued answer runs when the window opens its save dialog. The cast holds only
        // because that dialog is a QFileDialog.
        answers.queueDialog([&chosen](QDialog& dialog) {
            auto& save = static_cast<QFileDialog&>(dialog);
            save.selectFile(chosen);
            dialog.accept(); // QFileDialog::accept, through the public QDialog one
        });
        QTest::mouseClick(window.Button3, Qt::LeftButton);
        QVERIFY(!window.Button3->isVisible());
        QVERIFY(QorTest::WaitUntil([&] { return window.Label1->text() == kUploaded; }, 15000));
        // Every address is followed by CRLF, the last one too.
        QCOMPARE(peer.read("web/anti-spam/listasenviadas/minha.txt"),
                 QByteArray("spam@a.example\r\njo\xe3o@b.example\r\n"));
        QCOMPARE(window.Edit2->text(), QStringLiteral("32"));
        // The progress bar is reset to 0 once the upload ends, not left at its maximum.
        QCOMPARE(window.ProgressBar1->value(), 0);
        QVERIFY(window.Button3->isVisible());
        // Button2 leaves the window, and on the way clears the upload mode the window was opened
        // in from the shared state.
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QVERIFY(!state.FtpUploadMode);
    }

    // The exchange window is opened from the main window here: RBNacional picks the general list
    // and BNacional opens the dialog. The queued answer then works that dialog while it is open.
    void downloadReplacesTheGeneralListAndTheProgramUsesItAtOnce() {
        ProgramFolder folder;
        FtpPeer peer;
        if (!peer.ready())
            QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        folder.write(QStringLiteral("Conf/Lista.txt"), "old@list.example\r\n");
        peer.write("web/anti-spam/listanegrageral/lista.txt",
                   "new1@list.example\r\nnew2@list.example\r\n");
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain main;
        main.show();
        // The old list must have been loaded at start, or the later comparison would not show a
        // replacement.
        QCOMPARE(main.state().NationalList.items(), QStringList{"old@list.example"});
        main.RBNacional->click();
        QString status;
        answers.queueDialog([&status](QDialog& dialog) {
            auto& exchange = static_cast<TFFTP&>(dialog);
            QTest::mouseClick(exchange.Button3, Qt::LeftButton);
            // This wait runs inside the dialog's answer, so events are processed while the main
            // window's click is still on the stack. The status is copied out before the dialog
            // goes away.
            QorTest::WaitUntil([&] { return !exchange.transferring(); }, 15000);
            status = exchange.Label1->text();
        });
        QTest::mouseClick(main.BNacional, Qt::LeftButton);
        QCOMPARE(status, kDownloaded);
        QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")),
                 QByteArray("new1@list.example\r\nnew2@list.example\r\n"));
        // The program's state and its list box both hold the new list as soon as the dialog
        // returns, with no restart or reload.
        QCOMPARE(main.state().NationalList.items(),
                 (QStringList{"new1@list.example", "new2@list.example"}));
        QCOMPARE(ListItems(main.LBNegra), main.state().NationalList.items());
        QVERIFY(!main.state().FtpDownloadMode);
    }

    void aBrokenCancelledOrOversizedDownloadLeavesTheOldList() {
        ProgramFolder folder;
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        folder.write(QStringLiteral("Conf/Lista.txt"), "old@list.example\r\n");
        // Taken before any transfer, so the last check can catch a partial or temporary file left
        // in Conf by any of the three attempts.
        const QStringList confFiles =
            QDir(folder.path(QStringLiteral("Conf"))).entryList(QDir::Files);
        MainState state;
        int replaced = 0;
        {
            // Broken: the server goes away while the list is on its way.
            FtpPeer peer(64 * 1024);
            if (!peer.ready())
                QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
            peer.write("web/anti-spam/listanegrageral/lista.txt", QByteArray(1 << 20, 'x'));
            TFFTP window(state, folder.path(QString()) + u'/', [&replaced] { ++replaced; });
            window.show();
            QTest::mouseClick(window.Button3, Qt::LeftButton);
            QVERIFY(
                QorTest::WaitUntil([&] { return window.Edit2->text().toLongLong() > 0; }, 15000));
            peer.stop();
            // The window may wait out its own stall limits before it sees the broken connection,
            // hence 90 s.
            QVERIFY(QorTest::WaitUntil([&] { return !window.transferring(); }, 90000));
            QCOMPARE(window.Label1->text(),
                     QString::fromUtf8("Falha no download: a transferência foi interrompida"));
        }
        QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")), QByteArray("old@list.example\r\n"));
        {
            // Cancelled with the window's button while the list is on its way: the transfer
            // ends as cancelled long before the whole list (a minute at this pace) could come.
            FtpPeer peer(64 * 1024);
            if (!peer.ready())
                QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
            // 4 MiB at 64 KiB a second would take 64 s, the minute the comment above speaks of, so
            // the cancel always lands well before the end.
            peer.write("web/anti-spam/listanegrageral/lista.txt", QByteArray(4 << 20, 'x'));
            TFFTP window(state, folder.path(QString()) + u'/', [&replaced] { ++replaced; });
            window.show();
            QTest::mouseClick(window.Button3, Qt::LeftButton);
            QVERIFY(
                QorTest::WaitUntil([&] { return window.Edit2->text().toLongLong() > 0; }, 15000));
            // Button1 hides the dialog and rejects it at once, while the transfer ends afterwards.
            // The label then reads the idle prompt, not a failure.
            QTest::mouseClick(window.Button1, Qt::LeftButton);
            QVERIFY(!window.isVisible());
            QCOMPARE(window.result(), int(QDialog::Rejected));
            QVERIFY(QorTest::WaitUntil([&] { return !window.transferring(); }, 30000));
            QCOMPARE(window.Label1->text(), QString::fromUtf8("Clique no botão receber"));
        }
        QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")), QByteArray("old@list.example\r\n"));
        {
            // Too large: the download stops at 10 MiB.
            FtpPeer peer;
            if (!peer.ready())
                QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
            // One byte past FtpTransfer::kMaxDownloadBytes is enough to be refused, and the status
            // names the 10 MiB bound.
            peer.write("web/anti-spam/listanegrageral/lista.txt",
                       QByteArray(FtpTransfer::kMaxDownloadBytes + 1, 'x'));
            TFFTP window(state, folder.path(QString()) + u'/', [&replaced] { ++replaced; });
            window.show();
            QTest::mouseClick(window.Button3, Qt::LeftButton);
            QVERIFY(QorTest::WaitUntil([&] { return !window.transferring(); }, 30000));
            QVERIFY(window.Label1->text().contains(u"10 MiB"));
        }
        QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")), QByteArray("old@list.example\r\n"));
        QCOMPARE(replaced, 0);
        // No partial copy is left beside the list.
        QCOMPARE(QDir(folder.path(QStringLiteral("Conf"))).entryList(QDir::Files), confFiles);
    }

    // A server that announces one size and sends another: the old list stays, and the user is
    // told why.
    void aFileOfAnotherSizeThanAnnouncedKeepsTheOldList() {
        // Each line is 17 characters plus CRLF, 19 bytes, so the two lines make 38.
        const QByteArray list = "new1@list.example\r\nnew2@list.example\r\n"; // 38 bytes
        // One announced size below the real 38 and one above it, so a short and a long file are
        // both refused.
        for (const qint64 announced : {qint64(5), qint64(100)}) {
            ProgramFolder folder;
            // The fourth argument is the size the peer announces, which the expected message
            // repeats through arg().
            FtpPeer peer(0, {}, {}, announced);
            if (!peer.ready())
                QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
            folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
            folder.write(QStringLiteral("Conf/Lista.txt"), "old@list.example\r\n");
            peer.write("web/anti-spam/listanegrageral/lista.txt", list);
            MainState state;
            int replaced = 0;
            TFFTP window(state, folder.path(QString()) + u'/', [&replaced] { ++replaced; });
            window.show();
            QTest::mouseClick(window.Button3, Qt::LeftButton);
            QVERIFY(QorTest::WaitUntil([&] { return !window.transferring(); }, 15000));
            QCOMPARE(window.Label1->text(),
                     QString::fromUtf8("Falha no download: o servidor anunciou %1 bytes e enviou "
                                       "38; o arquivo anterior foi mantido")
                         .arg(announced));
            QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")),
                     QByteArray("old@list.example\r\n"));
            QCOMPARE(replaced, 0);
        }
    }

    // Each failure is told by its own cause, in the user's language, never by what an earlier
    // step of the transfer left in the library's error text.
    void failuresAreToldByTheirCauseInTheUsersLanguage() {
        FtpPeer peer;
        if (!peer.ready())
            QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
        const QByteArray server = FtpPeer::settings();
        // Each case gives the settings file, the language set in the state, and the exact status
        // text expected. Lines are appended to the peer's own settings so only one thing is wrong
        // at a time.
        const struct {
            const char* name;
            QByteArray settings;
            Language language;
            QString status;
        } cases[] = {
            {"nothing listens", "[FTP]\r\nServidor=127.0.0.63\r\nPorta=2122\r\n",
             Language::Portuguese, QString::fromUtf8("Problema na coxeção conexão recusada")},
            {"wrong password", server + "Senha=wrong\r\n", Language::Portuguese,
             QString::fromUtf8("Problema na coxeção usuário ou senha recusados pelo servidor")},
            {"no such file", server + "ArquivoListaGeral=none.txt\r\n", Language::Portuguese,
             QString::fromUtf8("Falha no download: arquivo ou pasta não encontrado no servidor")},
            {"no such folder", server + "PastaListaGeral=web/none\r\n", Language::English,
             QStringLiteral("Download failure: file or folder not found on the server")},
            {"refused in English", "[FTP]\r\nServidor=127.0.0.63\r\nPorta=2122\r\n",
             Language::English, QStringLiteral("Connection error connection refused")},
        };
        peer.write("web/anti-spam/listanegrageral/lista.txt", "new@list.example\r\n");
        for (const auto& c : cases) {
            // A fresh folder per case has no Conf/Lista.txt, so its absence after the failure
            // shows nothing was written, not even a partial file.
            ProgramFolder folder;
            folder.write(QStringLiteral("Conf/Sistema.ini"), c.settings);
            MainState state;
            state.LanguageFlag = c.language;
            TFFTP window(state, folder.path(QString()) + u'/', {});
            window.show();
            QTest::mouseClick(window.Button3, Qt::LeftButton);
            QVERIFY2(QorTest::WaitUntil([&] { return !window.transferring(); }, 15000), c.name);
            QVERIFY2(window.Label1->text() == c.status,
                     qPrintable(QStringLiteral("%1: %2").arg(c.name, window.Label1->text())));
            QVERIFY(!QFile::exists(folder.path(QStringLiteral("Conf/Lista.txt"))));
        }
    }

    // A transfer that crawls below the slowest pace, or that would run past the overall time,
    // is given up with its cause and leaves the old file (the limits shortened for the test).
    void aCrawlingOrEndlessTransferIsGivenUp() {
        // The crawling case keeps 256 bytes a second under the first limit, 1024, with five
        // minutes overall. The endless case sends 64 KiB a second, above 1024, but 4 MiB needs 64
        // s, far past the 1.5 s given last.
        const struct {
            const char* name;
            int bytesPerSecond;
            FtpLimits limits;
            FtpFailure::Cause cause;
        } cases[] = {
            {"crawling",
             256,
             {1024, std::chrono::milliseconds(1500), std::chrono::minutes(5)},
             FtpFailure::Cause::TooSlow},
            {"endless",
             64 * 1024,
             {1024, std::chrono::minutes(1), std::chrono::milliseconds(1500)},
             FtpFailure::Cause::TimedOut},
        };
        for (const auto& c : cases) {
            QTemporaryDir local;
            // A five-byte file already lies at the target, so the test can prove the failed
            // download did not touch it.
            const QString target = local.filePath(QStringLiteral("lista.txt"));
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\r\n") == 5);
            old.close();
            FtpPeer peer(c.bytesPerSecond);
            if (!peer.ready())
                QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
            peer.write("web/anti-spam/listanegrageral/lista.txt", QByteArray(4 << 20, 'x'));
            FtpSettings settings = FtpSettings::read(QString());
            settings.host = QString::fromLatin1(FtpPeer::kAddress);
            settings.port = FtpPeer::kPort;
            // FtpTransfer is driven alone, without a window, so its limits can be set before the
            // download starts.
            FtpTransfer transfer;
            transfer.setLimits(c.limits);
            bool ended = false;
            FtpTransfer::Outcome outcome = FtpTransfer::Outcome::Done;
            FtpFailure failure;
            connect(&transfer, &FtpTransfer::finished, this,
                    [&](FtpTransfer::Outcome o, const FtpFailure& f) {
                        ended = true;
                        outcome = o;
                        failure = f;
                    });
            // moved above zero shows the transfer was given up after data had flowed, not refused
            // before the first byte.
            qint64 moved = 0;
            connect(&transfer, &FtpTransfer::progress, this,
                    [&](qint64 done, qint64) { moved = done; });
            transfer.download(settings, QStringLiteral("web/anti-spam/listanegrageral/lista.txt"),
                              target);
            // Well before the file could have come whole at the server's pace.
            QVERIFY2(QorTest::WaitUntil([&] { return ended; }, 30000), c.name);
            QCOMPARE(outcome, FtpTransfer::Outcome::TransferFailed);
            QVERIFY2(failure.cause == c.cause, c.name);
            QVERIFY(moved > 0);
            // Only the original file is in the folder: nothing partial is left beside it.
            QCOMPARE(QDir(local.path()).entryList(QDir::Files), QStringList{"lista.txt"});
            QFile kept(target);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("old\r\n"));
        }
        // FtpFailureText turns a cause and a language into the text the windows put after their
        // prefix.
        QCOMPARE(FtpFailureText({FtpFailure::Cause::TooSlow}, Language::Portuguese),
                 QString::fromUtf8("o servidor enviou os dados devagar demais"));
        QCOMPARE(FtpFailureText({FtpFailure::Cause::TimedOut}, Language::English),
                 QStringLiteral("the server did not answer in time"));
    }

    // A server that takes or sends the whole file but never confirms the transfer: the wait for
    // its word is bounded like the data, and the failure says what was missing rather than
    // blaming the pace (the limits shortened for the test).
    void anUnconfirmedTransferIsGivenUpAsUnconfirmed() {
        const QByteArray list = "new1@list.example\r\nnew2@list.example\r\n";
        for (const bool upload : {false, true}) {
            // This peer is built with -1 and false as its last two arguments, and with them it
            // never confirms the transfer.
            FtpPeer peer(0, {}, {}, -1, false);
            if (!peer.ready())
                QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
            peer.write("web/anti-spam/listanegrageral/lista.txt", list);
            QTemporaryDir local;
            const QString file = local.filePath(QStringLiteral("lista.txt"));
            QFile old(file);
            // For an upload the local file holds the list to send. For a download it holds
            // "old\r\n", which must survive.
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(upload ? list : "old\r\n") > 0);
            old.close();
            const FtpSettings settings = PeerSettings();
            FtpTransfer transfer;
            // These are the crawling case's limits, yet the cause must be NotConfirmed, not
            // TooSlow, since the data itself moved fast.
            transfer.setLimits({1024, std::chrono::milliseconds(1500), std::chrono::minutes(5)});
            const TransferEnd end = RunToEnd(
                transfer,
                [&] {
                    if (upload)
                        transfer.upload(settings, file, settings.uploadFolder,
                                        QStringLiteral("minha.txt"));
                    else
                        transfer.download(
                            settings, settings.generalListFolder + u'/' + settings.generalListFile,
                            file);
                },
                30000);
            QVERIFY(end.ended);
            QCOMPARE(end.outcome, FtpTransfer::Outcome::TransferFailed);
            QVERIFY2(end.failure.cause == FtpFailure::Cause::NotConfirmed,
                     qPrintable(FtpFailureText(end.failure, Language::English)));
            if (upload) {
                // The whole file reached the server even though the transfer counts as failed.
                QCOMPARE(peer.read("web/anti-spam/listasenviadas/minha.txt"), list);
            } else {
                QFile kept(file);
                QVERIFY(kept.open(QIODevice::ReadOnly));
                QCOMPARE(kept.readAll(), QByteArray("old\r\n"));
            }
        }
        QCOMPARE(FtpFailureText({FtpFailure::Cause::NotConfirmed}, Language::Portuguese),
                 QString::fromUtf8("o servidor não confirmou a transferência"));
        QCOMPARE(FtpFailureText({FtpFailure::Cause::NotConfirmed}, Language::English),
                 QStringLiteral("the server did not confirm the transfer"));
    }

    // A peer on the FTP port that floods its greeting, sends one endless line, or a reply code
    // no FTP server sends is told apart at once from a server that broke off or keeps silent.
    void aPeerThatDoesNotSpeakFtpIsToldSoAtOnce() {
        // Each mode makes the peer misbehave in its own way, and every one must end as
        // ConnectionFailed with cause NotFtp.
        for (const char* mode : {"flood", "long-line", "code-000", "code-2200"}) {
            HostileFtpPeer peer(QString::fromLatin1(mode));
            if (!peer.ready())
                QOR_QSKIP_UNLESS_REQUIRED("the hostile FTP peer did not start (python3)");
            QTemporaryDir local;
            const FtpSettings settings = PeerSettings();
            FtpTransfer transfer;
            // Well within the 30 s that a silent server is given.
            const TransferEnd end = RunToEnd(
                transfer,
                [&] {
                    // The remote path is only the file name, and it does not matter, since the
                    // exchange never gets past the greeting.
                    transfer.download(settings, settings.generalListFile,
                                      local.filePath(QStringLiteral("lista.txt")));
                },
                10000);
            QVERIFY2(end.ended, mode);
            QCOMPARE(end.outcome, FtpTransfer::Outcome::ConnectionFailed);
            QVERIFY2(end.failure.cause == FtpFailure::Cause::NotFtp,
                     qPrintable(QStringLiteral("%1: %2").arg(
                         mode, FtpFailureText(end.failure, Language::English))));
            // No local file is created when the peer is refused before any transfer.
            QVERIFY(QDir(local.path()).isEmpty());
        }
    }

    // Of the six lines, "A;" gives a phrase rule and "X;" a file rule. The empty and blank phrases
    // and the "Z;" line add nothing, and "FOTO.SCR" adds nothing because "foto.scr" is already a
    // rule. That leaves three contents, and the second round finds nothing new.
    void virusUpdateIsMergedOnceAndNotTwice() {
        ProgramFolder folder;
        FtpPeer peer;
        if (!peer.ready())
            QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        peer.write("quindarelo/web/anti-spam/listaassunto/listavirus.txt", "A;Seu premio chegou\r\n"
                                                                           "X;nexo.exe\r\n"
                                                                           "A;\r\n"
                                                                           "A;   \r\n"
                                                                           "Z;ignorado\r\n"
                                                                           "X;FOTO.SCR\r\n");
        MainState state;
        // One rule already: its words hold "nexo" and "5", its content is "foto.scr".
        ExtGridData& rules = state.AdvFiltros;
        // The existing rule is built by hand in row 1, with its words and indices set as the
        // comment above says.
        rules.SetCells(FilterRule::FieldWord, 1, QStringLiteral("Anexo"));
        rules.SetCells(FilterRule::ConditionWord, 1, QStringLiteral("5"));
        rules.SetCells(FilterRule::Content, 1, QStringLiteral("foto.scr"));
        rules.SetCellAsInteger(FilterRule::FieldIndex, 1, 4);
        rules.SetCellAsInteger(FilterRule::ConditionIndex, 1, 5);
        int changed = 0;
        for (int round = 0; round < 2; ++round) {
            // A new window each round, over the same state, so the second merge sees the rules the
            // first one added.
            TFFTPVirus window(state, folder.path(QString()) + u'/', [&changed] { ++changed; });
            window.show();
            QTest::mouseClick(window.Button1, Qt::LeftButton);
            // Button1 is disabled as soon as the update starts. On success the window closes
            // itself, accepted.
            QVERIFY(!window.Button1->isEnabled());
            QVERIFY(QorTest::WaitUntil([&] { return !window.isVisible(); }, 15000));
            QCOMPARE(window.result(), int(QDialog::Accepted));
            QCOMPARE(RuleContents(rules),
                     (QStringList{"foto.scr", "Seu premio chegou", "nexo.exe"}));
        }
        // The change callback fired only in the round that added rules.
        QCOMPARE(changed, 1);
        // The new rules take their field and condition words from their kind: row 2 is the phrase
        // rule, row 3 the file rule, active and with indices 4 and 5.
        QCOMPARE(rules.Cells(FilterRule::FieldWord, 2), QStringLiteral("Assunto"));
        QCOMPARE(rules.Cells(FilterRule::ConditionWord, 2),
                 QString::fromUtf8("Frase de Vírus igual a"));
        QCOMPARE(rules.Cells(FilterRule::ConditionWord, 3),
                 QString::fromUtf8("Arquivo com Vírus igual a"));
        QCOMPARE(rules.Cells(FilterRule::Active, 3), QStringLiteral("T"));
        QCOMPARE(rules.CellAsInteger(FilterRule::FieldIndex, 3), 4);
        QCOMPARE(rules.CellAsInteger(FilterRule::ConditionIndex, 3), 5);
        // Each rule has its number, the new ones too.
        for (int row = 1; row < rules.RowCount(); ++row)
            QCOMPARE(rules.Cells(FilterRule::Number, row), QString::number(row));
        // The rule file holds the merged rules, hidden columns included.
        MainState reread;
        // The merged rules are read back from the saved file into a fresh state. Row 2's field
        // index reads back as 0, a hidden column kept as it was written.
        QVERIFY(LoadFilters(reread));
        QCOMPARE(RuleContents(reread.AdvFiltros), RuleContents(rules));
        QCOMPARE(reread.AdvFiltros.CellAsInteger(FilterRule::FieldIndex, 2), 0);
    }

    // A server that offers TLS is spoken to over TLS only: its certificate, from an authority
    // the system does not know, is refused, and the list is neither logged in for nor fetched
    // in clear text (the server would allow both).
    void aServerOfferingTlsIsNeverUsedInClearText() {
        QTemporaryDir certificates;
        TestCertificateAuthority authority(certificates.path());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The authority issues a certificate for the peer's address, valid from a day ago to a day
        // ahead, so only the unknown authority can be the reason it is refused.
        const TestCertificateFiles files =
            authority.issue(QStringLiteral("ftp"), {}, {QString::fromLatin1(FtpPeer::kAddress)},
                            now.addDays(-1), now.addDays(1));
        QVERIFY(authority.ok() && !files.certificate.isEmpty());
        ProgramFolder folder;
        // The certificate and key make the peer offer TLS.
        FtpPeer peer(0, files.certificate, files.key);
        if (!peer.ready())
            QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        folder.write(QStringLiteral("Conf/Lista.txt"), "old@list.example\r\n");
        peer.write("web/anti-spam/listanegrageral/lista.txt", "new@list.example\r\n");
        MainState state;
        int replaced = 0;
        TFFTP window(state, folder.path(QString()) + u'/', [&replaced] { ++replaced; });
        window.show();
        QTest::mouseClick(window.Button3, Qt::LeftButton);
        QVERIFY(QorTest::WaitUntil([&] { return !window.transferring(); }, 30000));
        QCOMPARE(window.Label1->text(),
                 QString::fromUtf8("Problema na coxeção o certificado do servidor foi recusado"));
        // The refused connection leaves the old list in place and fires no replacement.
        QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")), QByteArray("old@list.example\r\n"));
        QCOMPARE(replaced, 0);
    }

    // The server goes away in the middle of the update, whose every line would be a rule:
    // none is merged, and the window stays open to try again.
    void aBrokenVirusUpdateMergesNothing() {
        ProgramFolder folder;
        // At 64 KiB a second the 1 MiB update takes about 16 s, so the stop lands mid-download
        // once the bar moves.
        FtpPeer peer(64 * 1024);
        if (!peer.ready())
            QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        QByteArray update;
        // Distinct numbered file names, added until the body reaches 1 MiB, so every line would
        // become a new rule.
        for (int i = 0; update.size() < (1 << 20); ++i)
            update += "X;virus" + QByteArray::number(i) + ".exe\r\n";
        peer.write("quindarelo/web/anti-spam/listaassunto/listavirus.txt", update);
        MainState state;
        const QStringList rulesBefore = RuleContents(state.AdvFiltros);
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        int changed = 0;
        TFFTPVirus window(state, folder.path(QString()) + u'/', [&changed] { ++changed; });
        window.show();
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QVERIFY(QorTest::WaitUntil([&] { return window.PB->value() > 0; }, 15000));
        peer.stop();
        QVERIFY(QorTest::WaitUntil([&] { return !window.transferring(); }, 90000));
        const QString broken =
            QString::fromUtf8("Falha no download: a transferência foi interrompida");
        QCOMPARE(window.statusText(), broken);
        // The failure is shown once in a box, with the same text as the status.
        QCOMPARE(answers.texts(), QStringList{broken});
        QVERIFY(window.isVisible());
        QVERIFY(window.Button1->isEnabled());
        QCOMPARE(RuleContents(state.AdvFiltros), rulesBefore);
        QCOMPARE(changed, 0);
        // No rule file was written, and no copy of the update was kept in the data folder.
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("Conf/QorFiltro.ini"))));
        QVERIFY(!QFile::exists(AppPaths::DataPath(kVirusUpdateFile)));
    }

    // An update that would add more rules than one may bring is refused whole, with a message,
    // and the window stays for a cancel.
    void aVirusUpdatePastItsBoundIsRefusedWhole() {
        ProgramFolder folder;
        FtpPeer peer;
        if (!peer.ready())
            QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        QByteArray update;
        // i runs from 0 to kMaxVirusUpdateRules inclusive, one phrase more than the bound. The
        // English message names that bound as 1000.
        for (int i = 0; i <= kMaxVirusUpdateRules; ++i)
            update += "A;Virus phrase " + QByteArray::number(i) + "\r\n";
        peer.write("quindarelo/web/anti-spam/listaassunto/listavirus.txt", update);
        MainState state;
        state.LanguageFlag = Language::English;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        int changed = 0;
        TFFTPVirus window(state, folder.path(QString()) + u'/', [&changed] { ++changed; });
        window.show();
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QVERIFY(QorTest::WaitUntil([&] { return !window.transferring(); }, 15000));
        const QString refused = QStringLiteral("The filter update was refused: it would add more "
                                               "than 1000 new filters. No filter was changed.");
        QCOMPARE(answers.texts(), QStringList{refused});
        QCOMPARE(window.statusText(), refused);
        QVERIFY(window.isVisible());
        QVERIFY(window.Button1->isEnabled());
        // The grid keeps its two rows: nothing of the refused update was merged.
        QCOMPARE(state.AdvFiltros.RowCount(), 2);
        QCOMPARE(changed, 0);
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("Conf/QorFiltro.ini"))));
    }

    void virusUpdateWithoutServerChangesNoRule() {
        ProgramFolder folder;
        // Nothing listens on this port of the test's address.
        folder.write(QStringLiteral("Conf/Sistema.ini"),
                     QByteArray("[FTP]\r\nServidor=127.0.0.63\r\nPorta=2122\r\n"));
        MainState state;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFFTPVirus window(state, folder.path(QString()) + u'/', {});
        window.show();
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QVERIFY(QorTest::WaitUntil([&] { return !window.transferring(); }, 15000));
        // The virus window words a refused connection differently from the list window's prefix,
        // and the texts are compared exactly.
        const QString refused = QString::fromUtf8("Falha na conexão: conexão recusada");
        QCOMPARE(answers.texts(), QStringList{refused});
        QCOMPARE(window.statusText(), refused);
        QVERIFY(window.Button1->isEnabled());
        QVERIFY(window.isVisible());
        QCOMPARE(state.AdvFiltros.RowCount(), 2);
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("Conf/QorFiltro.ini"))));
    }

    // A failure of the update is read whole in a narrow window: in a box, and in the status
    // panel, which wraps rather than cutting it at the window's edge.
    void aVirusUpdateFailureIsShownWhole() {
        ProgramFolder folder;
        FtpPeer peer;
        if (!peer.ready())
            QOR_QSKIP_UNLESS_REQUIRED(FtpPeer::kNotStarted);
        folder.write(QStringLiteral("Conf/Sistema.ini"),
                     FtpPeer::settings() + "ArquivoVirus=/quindarelo/nenhum.txt\r\n");
        MainState state;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFFTPVirus window(state, folder.path(QString()) + u'/', {});
        window.show();
        // The window is shrunk to its narrowest width so the failure text cannot fit on one line.
        window.resize(window.minimumSizeHint().width(), window.height());
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QVERIFY(QorTest::WaitUntil([&] { return !window.transferring(); }, 15000));
        const QString failure =
            QString::fromUtf8("Falha no download: arquivo ou pasta não encontrado no servidor");
        QCOMPARE(answers.texts(), QStringList{failure});
        QCOMPARE(window.statusText(), failure);
        // Pending layout events are run first, so the sizes measured below are the final ones.
        QVERIFY(QorTest::RunUntilIdle());
        const QLabel* panel = window.StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel"));
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->text(), failure);
        QVERIFY(panel->wordWrap());
        // heightForWidth gives the height the wrapped text needs at the panel's width. A shorter
        // panel would cut lines off.
        QVERIFY2(panel->height() >= panel->heightForWidth(panel->width()),
                 qPrintable(QStringLiteral("%1 high, %2 needed at %3 wide")
                                .arg(panel->height())
                                .arg(panel->heightForWidth(panel->width()))
                                .arg(panel->width())));
        // This makes sure wrapping was actually needed, so the height check above is not passing
        // trivially.
        QVERIFY(panel->fontMetrics().horizontalAdvance(failure) > panel->width());
        // The room comes from the window: the texts above keep theirs.
        QVERIFY(window.Label1->height() >= window.Label1->minimumSizeHint().height());
        QVERIFY(window.Button1->isEnabled());
    }

    void urlsKeepAbsolutePathsFromTheRoot() {
        FtpSettings s;
        s.host = QStringLiteral("ftp.example");
        s.port = 21;
        // A leading slash becomes %2F, so the path starts from the server's root and not from the
        // login folder. The space is percent-encoded as %20.
        QCOMPARE(FtpTransfer::urlOf(s, QStringLiteral("/quindarelo/web/lista virus.txt")),
                 QStringLiteral("ftp://ftp.example:21/%2Fquindarelo/web/lista%20virus.txt"));
        // Without a leading slash the path stays relative to the login folder and is kept as it
        // is.
        QCOMPARE(FtpTransfer::urlOf(s, QStringLiteral("web/anti-spam/lista.txt")),
                 QStringLiteral("ftp://ftp.example:21/web/anti-spam/lista.txt"));
        const FtpSettings defaults = FtpSettings::read(QStringLiteral("/nonexistent/Sistema.ini"));
        QCOMPARE(defaults.user, QStringLiteral("quindarelo"));
        QCOMPARE(defaults.uploadFolder, QStringLiteral("web/anti-spam/listasenviadas"));
        // With no settings file, the default host ends in ".invalid", a name reserved never to
        // resolve, so defaults reach no real server.
        QVERIFY(defaults.host.endsWith(u".invalid"));
    }
};

// The macro provides main() and runs the slots of FtpExchangeTest. The moc include below supplies
// its meta-object code.
QOR_GUI_TEST_MAIN(FtpExchangeTest)
#include "FtpExchangeTest.moc"
