// The list exchange and the virus-filter update against a real FTP server on loopback, driven
// through the windows' buttons: the user's list uploaded, the general list downloaded and used
// at once, a download broken in the middle, cancelled or too large leaving the old list, nothing
// sent after a cancelled save dialog, no clear text with a server that offers TLS, the virus
// update merged once and not twice, and nothing of a broken one merged.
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

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#define REQUIRE_PEER(peer)                                                                         \
    do {                                                                                           \
        if (!(peer).ready()) {                                                                     \
            if (QorTest::PeersRequired())                                                          \
                QFAIL("the FTP server did not start (python3-pyftpdlib)");                         \
            QSKIP("the FTP server did not start (python3-pyftpdlib)");                             \
        }                                                                                          \
    } while (false)

namespace {

const QString kUploaded = QString::fromUtf8("Sua Lista Negra foi enviada com sucesso.");
const QString kDownloaded = QStringLiteral("Lista Negra baixada com sucesso");

QStringList ruleContents(const TExtGridData& rules) {
    QStringList contents;
    for (int row = 1; row < rules.RowCount(); ++row)
        contents << rules.Cells(FilterRule::Content, row);
    return contents;
}

} // namespace

class FtpExchangeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uploadSendsTheUsersListAndACancelledDialogSendsNothing() {
        ProgramFolder folder;
        FtpPeer peer;
        REQUIRE_PEER(peer);
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        MainState state;
        state.MyList.assign(
            {QStringLiteral("spam@a.example"), QString::fromUtf8("joão@b.example")});
        state.FtpUploadMode = true;
        TFFTP window(state, folder.path(QString()) + u'/', {});
        window.show();

        // No file named: nothing is written, nothing sent, the button is back.
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        QTest::mouseClick(window.Button3, Qt::LeftButton);
        QCOMPARE(answers.dialogsOpened(), QStringList{"SD"});
        QVERIFY(window.Button3->isVisible());
        QVERIFY(!window.Transferring());
        QVERIFY(QDir(peer.path("web/anti-spam/listasenviadas")).isEmpty());

        const QString chosen = folder.path(QStringLiteral("minha"));
        answers.queueDialog([&chosen](QDialog& dialog) {
            auto& save = static_cast<QFileDialog&>(dialog);
            save.selectFile(chosen);
            dialog.accept(); // QFileDialog::accept, through the public QDialog one
        });
        QTest::mouseClick(window.Button3, Qt::LeftButton);
        QVERIFY(!window.Button3->isVisible());
        QVERIFY(QorTest::WaitUntil([&] { return window.Label1->text() == kUploaded; }, 15000));
        QCOMPARE(peer.read("web/anti-spam/listasenviadas/minha.txt"),
                 QByteArray("spam@a.example\r\njo\xe3o@b.example\r\n"));
        QCOMPARE(window.Edit2->text(), QStringLiteral("32"));
        QCOMPARE(window.ProgressBar1->value(), 0);
        QVERIFY(window.Button3->isVisible());
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QVERIFY(!state.FtpUploadMode);
    }

    void downloadReplacesTheGeneralListAndTheProgramUsesItAtOnce() {
        ProgramFolder folder;
        FtpPeer peer;
        REQUIRE_PEER(peer);
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        folder.write(QStringLiteral("Conf/Lista.txt"), "old@list.example\r\n");
        peer.write("web/anti-spam/listanegrageral/lista.txt",
                   "new1@list.example\r\nnew2@list.example\r\n");
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain main;
        main.show();
        QCOMPARE(main.State().NationalList.items(), QStringList{"old@list.example"});
        main.RBNacional->click();
        QString status;
        answers.queueDialog([&status](QDialog& dialog) {
            auto& exchange = static_cast<TFFTP&>(dialog);
            QTest::mouseClick(exchange.Button3, Qt::LeftButton);
            QorTest::WaitUntil([&] { return !exchange.Transferring(); }, 15000);
            status = exchange.Label1->text();
        });
        QTest::mouseClick(main.BNacional, Qt::LeftButton);
        QCOMPARE(status, kDownloaded);
        QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")),
                 QByteArray("new1@list.example\r\nnew2@list.example\r\n"));
        QCOMPARE(main.State().NationalList.items(),
                 (QStringList{"new1@list.example", "new2@list.example"}));
        QCOMPARE(listItems(main.LBNegra), main.State().NationalList.items());
        QVERIFY(!main.State().FtpDownloadMode);
    }

    void aBrokenCancelledOrOversizedDownloadLeavesTheOldList() {
        ProgramFolder folder;
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        folder.write(QStringLiteral("Conf/Lista.txt"), "old@list.example\r\n");
        const QStringList confFiles =
            QDir(folder.path(QStringLiteral("Conf"))).entryList(QDir::Files);
        MainState state;
        int replaced = 0;
        {
            // Broken: the server goes away while the list is on its way.
            FtpPeer peer(64 * 1024);
            REQUIRE_PEER(peer);
            peer.write("web/anti-spam/listanegrageral/lista.txt", QByteArray(1 << 20, 'x'));
            TFFTP window(state, folder.path(QString()) + u'/', [&replaced] { ++replaced; });
            window.show();
            QTest::mouseClick(window.Button3, Qt::LeftButton);
            QVERIFY(
                QorTest::WaitUntil([&] { return window.Edit2->text().toLongLong() > 0; }, 15000));
            peer.stop();
            QVERIFY(QorTest::WaitUntil([&] { return !window.Transferring(); }, 90000));
            QVERIFY(window.Label1->text() != kDownloaded);
        }
        QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")), QByteArray("old@list.example\r\n"));
        {
            // Cancelled with the window's button while the list is on its way: the transfer
            // ends as cancelled long before the whole list (a minute at this pace) could come.
            FtpPeer peer(64 * 1024);
            REQUIRE_PEER(peer);
            peer.write("web/anti-spam/listanegrageral/lista.txt", QByteArray(4 << 20, 'x'));
            TFFTP window(state, folder.path(QString()) + u'/', [&replaced] { ++replaced; });
            window.show();
            QTest::mouseClick(window.Button3, Qt::LeftButton);
            QVERIFY(
                QorTest::WaitUntil([&] { return window.Edit2->text().toLongLong() > 0; }, 15000));
            QTest::mouseClick(window.Button1, Qt::LeftButton);
            QVERIFY(!window.isVisible());
            QCOMPARE(window.result(), int(QDialog::Rejected));
            QVERIFY(QorTest::WaitUntil([&] { return !window.Transferring(); }, 30000));
            QCOMPARE(window.Label1->text(), QString::fromUtf8("Clique no botão receber"));
        }
        QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")), QByteArray("old@list.example\r\n"));
        {
            // Too large: the download stops at 10 MiB.
            FtpPeer peer;
            REQUIRE_PEER(peer);
            peer.write("web/anti-spam/listanegrageral/lista.txt",
                       QByteArray(FtpTransfer::kMaxDownloadBytes + 1, 'x'));
            TFFTP window(state, folder.path(QString()) + u'/', [&replaced] { ++replaced; });
            window.show();
            QTest::mouseClick(window.Button3, Qt::LeftButton);
            QVERIFY(QorTest::WaitUntil([&] { return !window.Transferring(); }, 30000));
            QVERIFY(window.Label1->text().contains(u"10 MiB"));
        }
        QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")), QByteArray("old@list.example\r\n"));
        QCOMPARE(replaced, 0);
        // No partial copy is left beside the list.
        QCOMPARE(QDir(folder.path(QStringLiteral("Conf"))).entryList(QDir::Files), confFiles);
    }

    void virusUpdateIsMergedOnceAndNotTwice() {
        ProgramFolder folder;
        FtpPeer peer;
        REQUIRE_PEER(peer);
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        peer.write("quindarelo/web/anti-spam/listaassunto/listavirus.txt", "A;Seu premio chegou\r\n"
                                                                           "X;nexo.exe\r\n"
                                                                           "A;\r\n"
                                                                           "A;   \r\n"
                                                                           "Z;ignorado\r\n"
                                                                           "X;FOTO.SCR\r\n");
        MainState state;
        // One rule already: its words hold "nexo" and "5", its content is "foto.scr".
        TExtGridData& rules = state.AdvFiltros;
        rules.SetCells(FilterRule::FieldWord, 1, QStringLiteral("Anexo"));
        rules.SetCells(FilterRule::ConditionWord, 1, QStringLiteral("5"));
        rules.SetCells(FilterRule::Content, 1, QStringLiteral("foto.scr"));
        rules.SetCellAsInteger(FilterRule::FieldIndex, 1, 4);
        rules.SetCellAsInteger(FilterRule::ConditionIndex, 1, 5);
        int changed = 0;
        for (int round = 0; round < 2; ++round) {
            TFFTPVirus window(state, folder.path(QString()) + u'/', [&changed] { ++changed; });
            window.show();
            QTest::mouseClick(window.Button1, Qt::LeftButton);
            QVERIFY(!window.Button1->isEnabled());
            QVERIFY(QorTest::WaitUntil([&] { return !window.isVisible(); }, 15000));
            QCOMPARE(window.result(), int(QDialog::Accepted));
            QCOMPARE(ruleContents(rules),
                     (QStringList{"foto.scr", "Seu premio chegou", "nexo.exe"}));
        }
        QCOMPARE(changed, 1);
        QCOMPARE(rules.Cells(FilterRule::FieldWord, 2), QStringLiteral("Assunto"));
        QCOMPARE(rules.Cells(FilterRule::ConditionWord, 2),
                 QString::fromUtf8("Frase de Vírus igual a"));
        QCOMPARE(rules.Cells(FilterRule::ConditionWord, 3),
                 QString::fromUtf8("Arquivo com Vírus igual a"));
        QCOMPARE(rules.Cells(FilterRule::Active, 3), QStringLiteral("T"));
        QCOMPARE(rules.CellAsInteger(FilterRule::FieldIndex, 3), 4);
        QCOMPARE(rules.CellAsInteger(FilterRule::ConditionIndex, 3), 5);
        // The rule file holds the merged rules, hidden columns included.
        MainState reread;
        QVERIFY(LoadFilters(reread));
        QCOMPARE(ruleContents(reread.AdvFiltros), ruleContents(rules));
        QCOMPARE(reread.AdvFiltros.CellAsInteger(FilterRule::FieldIndex, 2), 0);
    }

    // A server that offers TLS is spoken to over TLS only: its certificate, from an authority
    // the system does not know, is refused, and the list is neither logged in for nor fetched
    // in clear text (the server would allow both).
    void aServerOfferingTlsIsNeverUsedInClearText() {
        QTemporaryDir certificates;
        TestCertificateAuthority authority(certificates.path());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const TestCertificateFiles files =
            authority.issue(QStringLiteral("ftp"), {}, {QString::fromLatin1(FtpPeer::kAddress)},
                            now.addDays(-1), now.addDays(1));
        QVERIFY(authority.ok() && !files.certificate.isEmpty());
        ProgramFolder folder;
        FtpPeer peer(0, files.certificate, files.key);
        REQUIRE_PEER(peer);
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        folder.write(QStringLiteral("Conf/Lista.txt"), "old@list.example\r\n");
        peer.write("web/anti-spam/listanegrageral/lista.txt", "new@list.example\r\n");
        MainState state;
        int replaced = 0;
        TFFTP window(state, folder.path(QString()) + u'/', [&replaced] { ++replaced; });
        window.show();
        QTest::mouseClick(window.Button3, Qt::LeftButton);
        QVERIFY(QorTest::WaitUntil([&] { return !window.Transferring(); }, 30000));
        QVERIFY2(window.Label1->text().startsWith(QString::fromUtf8("Problema na coxeção ")) &&
                     window.Label1->text().contains(u"certificate", Qt::CaseInsensitive),
                 qPrintable(window.Label1->text()));
        QCOMPARE(folder.read(QStringLiteral("Conf/Lista.txt")), QByteArray("old@list.example\r\n"));
        QCOMPARE(replaced, 0);
    }

    // The server goes away in the middle of the update, whose every line would be a rule:
    // none is merged, and the window stays open to try again.
    void aBrokenVirusUpdateMergesNothing() {
        ProgramFolder folder;
        FtpPeer peer(64 * 1024);
        REQUIRE_PEER(peer);
        folder.write(QStringLiteral("Conf/Sistema.ini"), FtpPeer::settings());
        QByteArray update;
        for (int i = 0; update.size() < (1 << 20); ++i)
            update += "X;virus" + QByteArray::number(i) + ".exe\r\n";
        peer.write("quindarelo/web/anti-spam/listaassunto/listavirus.txt", update);
        MainState state;
        const QStringList rulesBefore = ruleContents(state.AdvFiltros);
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        int changed = 0;
        TFFTPVirus window(state, folder.path(QString()) + u'/', [&changed] { ++changed; });
        window.show();
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QVERIFY(QorTest::WaitUntil([&] { return window.PB->value() > 0; }, 15000));
        peer.stop();
        QVERIFY(QorTest::WaitUntil([&] { return !window.Transferring(); }, 90000));
        QVERIFY2(window.StatusText().startsWith(QStringLiteral("Download failure: ")),
                 qPrintable(window.StatusText()));
        QVERIFY(window.isVisible());
        QVERIFY(window.Button1->isEnabled());
        QCOMPARE(ruleContents(state.AdvFiltros), rulesBefore);
        QCOMPARE(changed, 0);
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("Conf/QorFiltro.ini"))));
        QVERIFY(!QFile::exists(AppPaths::dataPath(kVirusUpdateFile)));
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
        QVERIFY(QorTest::WaitUntil([&] { return !window.Transferring(); }, 15000));
        QCOMPARE(answers.texts(), QStringList{QString::fromUtf8("Falha na conexão")});
        QVERIFY(window.Button1->isEnabled());
        QVERIFY(window.isVisible());
        QCOMPARE(state.AdvFiltros.RowCount(), 2);
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("Conf/QorFiltro.ini"))));
    }

    void urlsKeepAbsolutePathsFromTheRoot() {
        FtpSettings s;
        s.host = QStringLiteral("ftp.example");
        s.port = 21;
        QCOMPARE(FtpTransfer::urlOf(s, QStringLiteral("/quindarelo/web/lista virus.txt")),
                 QStringLiteral("ftp://ftp.example:21/%2Fquindarelo/web/lista%20virus.txt"));
        QCOMPARE(FtpTransfer::urlOf(s, QStringLiteral("web/anti-spam/lista.txt")),
                 QStringLiteral("ftp://ftp.example:21/web/anti-spam/lista.txt"));
        const FtpSettings defaults = FtpSettings::read(QStringLiteral("/nonexistent/Sistema.ini"));
        QCOMPARE(defaults.user, QStringLiteral("quindarelo"));
        QCOMPARE(defaults.uploadFolder, QStringLiteral("web/anti-spam/listasenviadas"));
        QVERIFY(defaults.host.endsWith(u".invalid"));
    }
};

QOR_GUI_TEST_MAIN(FtpExchangeTest)
#include "FtpExchangeTest.moc"
