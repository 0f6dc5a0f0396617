// The end of a session from outside: SIGTERM (logout, shut-down), SIGHUP and SIGINT close Qor as
// Arquivo › Sair does, so the log gets the check's records and the data folder's lock goes; a
// dialog open at that moment is cancelled first; the session manager's request saves without
// closing. The real program is started too, offscreen, on a data folder of its own.
#include "MainWindowFixture.h"

#include "DataFileSet.h"
#include "FakeServerAccount.h"
#include "FilterLog.h"
#include "SessionEnd.h"
#include "TerminationSignals.h"
#include "Wait.h"

#include <QAction>
#include <QDateTime>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// The senders of the records in the log, in their order.
QStringList LoggedSenders(const ProgramFolder& folder) {
    QStringList senders;
    for (const QByteArray& line : folder.read("Conf/Filter.log").split('\n'))
        if (!line.trimmed().isEmpty())
            senders.append(QString::fromLatin1(line.split(';').value(3)));
    return senders;
}

const QStringList kCheckedSenders = {"sender1@example.org", "sender2@example.org",
                                     "sender3@example.org"};

// Checks the window's account on the server, which holds the messages of kCheckedSenders; true
// once the check has ended.
bool CheckThreeMessages(TFmain& window, FakePop3Server& server) {
    server.messages = {NumberedMessage(1), NumberedMessage(2), NumberedMessage(3)};
    SetUpAccount(window, server);
    window.Bpegar->trigger();
    return QorTest::WaitUntil([&] { return !window.running(); }, 60'000);
}

void AddSignalRows() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSignalClosesTheWindowAndLogsTheCheck_data() { AddSignalRows(); }
    void aSignalClosesTheWindowAndLogsTheCheck() {
        QFETCH(int, signal);
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        FakePop3Server server;
        QVERIFY(server.listen(QStringLiteral("127.0.0.1")));
        TerminationSignals signals;
        TFmain window;
        const SessionEnd end(window, signals);
        window.show();
        QVERIFY(CheckThreeMessages(window, server));

        QVERIFY(::raise(signal) == 0);
        QVERIFY(QorTest::WaitUntil([&] { return !window.isVisible(); }));
        QCOMPARE(LoggedSenders(folder), kCheckedSenders);
        QVERIFY(answers.shown().empty());
    }

    // Asked while the check's messages are in the grids, and again: the log holds each of them
    // once, and so does the close that follows.
    void theSessionManagersRequestSavesWithoutClosing() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        FakePop3Server server;
        QVERIFY(server.listen(QStringLiteral("127.0.0.1")));
        TFmain window;
        window.show();
        QVERIFY(CheckThreeMessages(window, server));

        window.commitData();
        window.commitData();
        QVERIFY(window.isVisible());
        QCOMPARE(LoggedSenders(folder), kCheckedSenders);
        QVERIFY(folder.read("Conf/QorContas.ini").contains("Casa"));
        QCOMPARE(folder.read("Conf/Idioma.txt"), QByteArray("0\r\n"));
        window.Sair1->trigger();
        QVERIFY(!window.isVisible());
        QCOMPARE(LoggedSenders(folder), kCheckedSenders);
    }

    // The about box is open (its own event loop, as the program runs it under the application's
    // loop) when the signal comes: the box is cancelled, and the window closes only once the
    // handler that opened the box has returned.
    void aDialogOpenAtTheSignalIsCancelledFirst() {
        ProgramFolder folder;
        TerminationSignals signals;
        TFmain window;
        const SessionEnd end(window, signals);
        window.show();
        bool openAfterTheBox = false;
        QEventLoop program;
        QTimer::singleShot(0, &window, [&] {
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            window.ToolButton12->trigger();
            openAfterTheBox = window.isVisible();
            program.quit();
        });
        program.exec();
        QVERIFY(openAfterTheBox);
        QVERIFY(QorTest::WaitUntil([&] { return !window.isVisible(); }));
        QVERIFY(QFileInfo::exists(folder.path("Conf/QorContas.ini")));
    }

    // The program as a desktop starts it: each signal ends it through its close, which writes
    // the log (here without the record older than 90 days it read) and gives the lock back.
    void theProgramEndsThroughItsCloseOnEachSignal_data() { AddSignalRows(); }
    void theProgramEndsThroughItsCloseOnEachSignal() {
        QFETCH(int, signal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An unpacked copy: the program with its data beside it.
        const QString programDir = dir.filePath(QStringLiteral("qor"));
        QVERIFY(QDir().mkpath(programDir + QStringLiteral("/Conf")));
        const QString built = qEnvironmentVariable("QOR_BINARY_DIR") + QStringLiteral("/bin/qor");
        const QString program = programDir + QStringLiteral("/qor");
        if (::link(QFile::encodeName(built).constData(), QFile::encodeName(program).constData()) !=
            0)
            QVERIFY(QFile::copy(built, program));
        QVERIFY(AppPaths::SeedShippedData(qEnvironmentVariable("QOR_SOURCE_DIR") + "/data",
                                          programDir));
        const QDateTime now = QDateTime::currentDateTime();
        QFile log(programDir + QStringLiteral("/Conf/Filter.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(
            (FormatFilterLogRecord(u"2", u"kept@y.example", u"Casa", now.addDays(-1), 3) + "\r\n" +
             FormatFilterLogRecord(u"0", u"old@y.example", u"Casa", now.addDays(-200), 3) + "\r\n")
                .toLatin1());
        log.close();

        QProcess qor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        qor.setProcessEnvironment(env);
        qor.setProcessChannelMode(QProcess::MergedChannels);
        qor.start(program, {});
        QVERIFY(qor.waitForStarted());
        // The window is up once it has written the language it shows.
        const QString language = programDir + QStringLiteral("/Conf/Idioma.txt");
        const bool up = QorTest::PollUntil(
            [&] { return QFileInfo::exists(language) || qor.state() == QProcess::NotRunning; },
            60000);
        QVERIFY2(up && qor.state() == QProcess::Running, qor.readAll().constData());
        QVERIFY(QFileInfo::exists(programDir + QStringLiteral("/Conf/qor.lock")));

        QCOMPARE(::kill(pid_t(qor.processId()), signal), 0);
        QVERIFY(qor.waitForFinished(60000));
        const QByteArray output = qor.readAll();
        QVERIFY2(qor.exitStatus() == QProcess::NormalExit, output.constData());
        QCOMPARE(qor.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(programDir + QStringLiteral("/Conf/qor.lock")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray written = log.readAll();
        QVERIFY2(written.contains("kept@y.example") && !written.contains("old@y.example"),
                 written.constData());
    }
};

QOR_GUI_TEST_MAIN(SessionEndTest)
#include "SessionEndTest.moc"
