// The check benchmark: a private Dovecot holds one mailbox per size (10,000 and 50,000 messages
// by default); each is checked by Qor's offscreen main window and read, in turns, by three peers
// doing the same work: mpop (pipelined, skipping the messages above 50,000 bytes that Qor reads
// by header), fetchmail (leaving out the same large messages) and a Python poplib script doing
// the same STAT, LIST, UIDL, RETR-or-TOP and QUIT; best of three. Prints every figure and ratio,
// one a line, and exits non-zero when a target is missed: Qor at most 0.7 times mpop and 1.2
// times the script, its peak memory growth at most 1.3 times the bytes of the messages it keeps,
// and the largest mailbox at most 5.2 times the time of one a fifth of its size.
// Run it inside a private network namespace (bench/check/run does), so that no other server
// on the same address can answer.
//
//   check_bench --work DIR --data DIR --python-script FILE [--sizes 10000,50000] [--repeats 5]
//               [--hold SECONDS]   (keeps the filled server up for profiling by hand)
//   check_bench qor --host H --user U --password P --data DIR --black-list N   (one Qor check)
#include "BenchMailbox.h"
#include "DovecotServer.h"
#include "QorCheckRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

const QString kAddress = QStringLiteral("127.0.0.9");
const QString kPassword = QStringLiteral("secret");
constexpr int kBlackListSize = 10'000;
constexpr double kPeerRatioTarget = 1.2;
constexpr double kMpopRatioTarget = 0.7;
constexpr double kMemoryTarget = 1.3;  // peak growth over the bytes of the messages kept
constexpr double kScalingTarget = 5.2; // for five times the messages
constexpr int kRunTimeoutMs = 20 * 60 * 1000;

struct Mailbox {
    QString user;
    int messages = 0;
    qint64 bytes = 0;
    qint64 keptBytes = 0; // what a check reads and keeps: whole messages, or their headers
    int wholeReads = 0;
    QList<double> qorSeconds, peerSeconds, mpopSeconds, fetchmailSeconds;
    long qorPeakKb = 0;
    long qorGrowthKb = 0;
    int qorMarked = 0;
};

using Figures = QHash<QString, double>;

// A private runtime folder for the offscreen windows (Qt wants one, owned and mode 0700).
QString g_runtimeDir;

// Runs a program that prints "name value" lines; nullopt (with the reason on stderr) when it
// fails.
std::optional<Figures> RunForFigures(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), g_runtimeDir);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(kRunTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "check: %s %s failed\n", qPrintable(program),
                     qPrintable(arguments.join(u' ')));
        return std::nullopt;
    }
    Figures figures;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 2)
            figures.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    return figures;
}

// The header of a message as a check keeps it: up to and with the empty line.
qint64 HeaderSize(const QByteArray& message) {
    const qsizetype end = message.indexOf("\r\n\r\n");
    return end < 0 ? message.size() : end + 4;
}

// Runs a peer program to its end and returns its wall time; nullopt (with the reason on stderr)
// when it fails.
std::optional<double> RunTimed(const QString& program, const QStringList& arguments,
                               const QString& home) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels); // shown only when it fails
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home); // no user configuration of the peer applies
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(kRunTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "check: %s failed (exit %d)\n%s\n", qPrintable(program),
                     process.exitCode(), process.readAllStandardOutput().constData());
        return std::nullopt;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

double Best(const QList<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

QString RunsText(const QList<double>& values) {
    QStringList texts;
    for (double v : values)
        texts << QString::number(v, 'f', 3);
    return texts.join(QStringLiteral(", "));
}

void Print(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int Orchestrate(const QCommandLineParser& args) {
    const QString work = args.value(QStringLiteral("work"));
    const QString data = args.value(QStringLiteral("data"));
    const QString script = args.value(QStringLiteral("python-script"));
    const QString python = args.value(QStringLiteral("python"));
    const int repeats = std::max(1, args.value(QStringLiteral("repeats")).toInt());
    if (work.isEmpty() || data.isEmpty() || script.isEmpty()) {
        std::fprintf(stderr, "check: --work, --data and --python-script are required\n");
        return 2;
    }
    QList<Mailbox> mailboxes;
    for (const QString& size : args.value(QStringLiteral("sizes")).split(u',')) {
        Mailbox box;
        box.messages = size.toInt();
        box.user = QStringLiteral("user%1").arg(mailboxes.size() + 1);
        if (box.messages > 0)
            mailboxes.append(box);
    }
    if (mailboxes.isEmpty())
        return 2;

    g_runtimeDir = work + QStringLiteral("/xdg");
    QDir().mkpath(g_runtimeDir);
    QFile::setPermissions(g_runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    DovecotServer server(kAddress, int(mailboxes.size()), work);
    if (!server.start()) {
        std::fprintf(stderr, "check: Dovecot did not start in %s\n%s\n", qPrintable(work),
                     qPrintable(server.log()));
        return 1;
    }
    for (Mailbox& box : mailboxes) {
        for (int n = 1; n <= box.messages; ++n) {
            const QByteArray message = BenchMessage(n, kBlackListSize);
            if (!server.deliver(box.user, message)) {
                std::fprintf(stderr, "check: cannot write the mailbox in %s\n", qPrintable(work));
                return 1;
            }
            box.bytes += message.size();
            const bool whole = message.size() <= kWholeReadLimit;
            box.wholeReads += whole;
            box.keptBytes += whole ? message.size() : HeaderSize(message);
        }
        Print(QStringLiteral("check %1 messages: mailbox of %2 bytes, %3 read whole, %4 header "
                             "only; %5 user rules, %6 black-list entries")
                  .arg(box.messages)
                  .arg(box.bytes)
                  .arg(box.wholeReads)
                  .arg(box.messages - box.wholeReads)
                  .arg(20)
                  .arg(kBlackListSize));
    }

    const QString self = QCoreApplication::applicationFilePath();
    const QString port = QString::number(server.port());
    auto runPeer = [&](Mailbox& box, bool record) {
        auto figures = RunForFigures(
            python, {script, QStringLiteral("--host"), kAddress, QStringLiteral("--port"), port,
                     QStringLiteral("--user"), box.user, QStringLiteral("--password"), kPassword});
        if (!figures || figures->value(QStringLiteral("messages")) != box.messages)
            return false;
        if (record)
            box.peerSeconds << figures->value(QStringLiteral("seconds"));
        return true;
    };
    auto runQor = [&](Mailbox& box) {
        auto figures =
            RunForFigures(self, {QStringLiteral("qor"), QStringLiteral("--host"), kAddress,
                                 QStringLiteral("--user"), box.user, QStringLiteral("--password"),
                                 kPassword, QStringLiteral("--data"), data,
                                 QStringLiteral("--black-list"), QString::number(kBlackListSize)});
        if (!figures || figures->value(QStringLiteral("messages")) != box.messages) {
            std::fprintf(stderr, "check: Qor did not read the %d messages of %s\n", box.messages,
                         qPrintable(box.user));
            return false;
        }
        box.qorSeconds << figures->value(QStringLiteral("seconds"));
        box.qorPeakKb = std::max(box.qorPeakKb, long(figures->value(QStringLiteral("peak_kb"))));
        box.qorGrowthKb =
            std::max(box.qorGrowthKb, long(figures->value(QStringLiteral("peak_kb")) -
                                           figures->value(QStringLiteral("start_kb"))));
        box.qorMarked = int(figures->value(QStringLiteral("marked")));
        return true;
    };

    // mpop keeps every message in an mbox file it empties first; it pipelines its commands and
    // skips what Qor reads by header. Qor keeps the messages in memory, so the peers' files
    // live in memory too (when the machine has /dev/shm): a disk's syncing is no part of the
    // work compared.
    QTemporaryDir memoryFolder(QDir(QStringLiteral("/dev/shm")).exists()
                                   ? QStringLiteral("/dev/shm/qor-check-XXXXXX")
                                   : work + QStringLiteral("/peers-XXXXXX"));
    if (!memoryFolder.isValid()) {
        std::fprintf(stderr, "check: cannot make a folder for the peers' mail\n");
        return 1;
    }
    const QString peerHome = memoryFolder.path();
    const QString mpopProgram = QStringLiteral("/usr/bin/mpop");
    const QString fetchmailProgram = QStringLiteral("/usr/bin/fetchmail");
    for (const QString& program : {mpopProgram, fetchmailProgram})
        if (!QFile::exists(program)) {
            std::fprintf(stderr, "check: %s is missing (install mpop and fetchmail)\n",
                         qPrintable(program));
            return 1;
        }
    const QString mbox = peerHome + QStringLiteral("/mbox");
    auto emptyFile = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    };
    auto runMpop = [&](Mailbox& box) {
        if (!emptyFile(mbox))
            return false;
        QFile::remove(peerHome + QStringLiteral("/uidls"));
        const auto seconds = RunTimed(
            mpopProgram,
            {QStringLiteral("--quiet"), QStringLiteral("--host=") + kAddress,
             QStringLiteral("--port=") + port, QStringLiteral("--user=") + box.user,
             QStringLiteral("--passwordeval=echo ") + kPassword, QStringLiteral("--auth=user"),
             QStringLiteral("--tls=off"), QStringLiteral("--pipelining=on"),
             QStringLiteral("--keep=on"), QStringLiteral("--only-new=off"),
             QStringLiteral("--skipsize=%1").arg(kWholeReadLimit),
             QStringLiteral("--delivery=mbox,") + mbox,
             QStringLiteral("--uidls-file=") + peerHome + QStringLiteral("/uidls")},
            peerHome);
        emptyFile(mbox); // frees the memory it took
        if (!seconds)
            return false;
        box.mpopSeconds << *seconds;
        return true;
    };
    // fetchmail writes every message it fetches to a batch SMTP file; its size limit leaves out
    // the large messages.
    const QString fetchmailRc = peerHome + QStringLiteral("/fetchmailrc");
    auto runFetchmail = [&](Mailbox& box) {
        QFile rc(fetchmailRc);
        if (!rc.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            rc.write(QStringLiteral("set no syslog\n"
                                    "poll %1 protocol pop3 port %2 auth password\n"
                                    "  user \"%3\" password \"%4\" is \"bench\" here\n"
                                    "  keep fetchall limit %5 sslproto '' bsmtp \"%6\"\n")
                         .arg(kAddress, port, box.user, kPassword)
                         .arg(kWholeReadLimit)
                         .arg(peerHome + QStringLiteral("/bsmtp"))
                         .toUtf8()) < 0)
            return false;
        rc.close();
        QFile::setPermissions(fetchmailRc, QFile::ReadOwner | QFile::WriteOwner);
        if (!emptyFile(peerHome + QStringLiteral("/bsmtp")))
            return false;
        const auto seconds =
            RunTimed(fetchmailProgram,
                     {QStringLiteral("--silent"), QStringLiteral("--nodetach"),
                      QStringLiteral("--fetchmailrc"), fetchmailRc, QStringLiteral("--idfile"),
                      peerHome + QStringLiteral("/fetchids"), QStringLiteral("--pidfile"),
                      peerHome + QStringLiteral("/fetchmail.pid")},
                     peerHome);
        emptyFile(peerHome + QStringLiteral("/bsmtp"));
        if (!seconds)
            return false;
        box.fetchmailSeconds << *seconds;
        return true;
    };

    // The first session on a mailbox makes Dovecot build its index: neither side pays for it.
    for (Mailbox& box : mailboxes)
        if (!runPeer(box, false))
            return 1;
    if (const int hold = args.value(QStringLiteral("hold")).toInt(); hold > 0) {
        // Leaves the filled server up for profiling one side by hand.
        Print(QStringLiteral("check: server on %1:%2 for %3 s").arg(kAddress, port).arg(hold));
        QThread::sleep(hold);
    }
    // The server's own pace bounds both Qor and mpop (Dovecot's POP3 process is busy for about
    // nine tenths of Qor's check), so one slow round weighs on the figures: Qor and mpop get
    // more rounds than the slow peers, whose figures are far from their targets.
    constexpr int kSlowPeerRounds = 3;
    for (int round = 0; round < repeats; ++round) {
        for (Mailbox& box : mailboxes) {
            const bool slowPeers = round < kSlowPeerRounds;
            auto python = [&] { return !slowPeers || runPeer(box, true); };
            auto fetchmail = [&] { return !slowPeers || runFetchmail(box); };
            // Alternate who goes first, so neither always meets the warmer caches.
            const bool ok = round % 2 == 0 ? python() && runMpop(box) && fetchmail() && runQor(box)
                                           : runQor(box) && fetchmail() && runMpop(box) && python();
            if (!ok)
                return 1;
        }
    }
    server.stop();

    bool met = true;
    for (const Mailbox& box : mailboxes) {
        const QString head = QStringLiteral("check %1 messages: ").arg(box.messages);
        const double ratio = Best(box.qorSeconds) / Best(box.peerSeconds);
        const bool ok = ratio <= kPeerRatioTarget;
        met = met && ok;
        Print(head + QStringLiteral("Qor %1 s (best of %2: %3)")
                         .arg(Best(box.qorSeconds), 0, 'f', 3)
                         .arg(box.qorSeconds.size())
                         .arg(RunsText(box.qorSeconds)));
        Print(head + QStringLiteral("Python poplib %1 s (best of %2: %3)")
                         .arg(Best(box.peerSeconds), 0, 'f', 3)
                         .arg(box.peerSeconds.size())
                         .arg(RunsText(box.peerSeconds)));
        Print(head + QStringLiteral("mpop, pipelined %1 s (best of %2: %3)")
                         .arg(Best(box.mpopSeconds), 0, 'f', 3)
                         .arg(box.mpopSeconds.size())
                         .arg(RunsText(box.mpopSeconds)));
        Print(head + QStringLiteral("fetchmail %1 s (best of %2: %3)")
                         .arg(Best(box.fetchmailSeconds), 0, 'f', 3)
                         .arg(box.fetchmailSeconds.size())
                         .arg(RunsText(box.fetchmailSeconds)));
        Print(head + QStringLiteral("Qor / Python %1 (target <= %2) %3")
                         .arg(ratio, 0, 'f', 2)
                         .arg(kPeerRatioTarget)
                         .arg(ok ? QStringLiteral("ok") : QStringLiteral("MISSED")));
        const double mpopRatio = Best(box.qorSeconds) / Best(box.mpopSeconds);
        const bool mpopOk = mpopRatio <= kMpopRatioTarget;
        met = met && mpopOk;
        Print(head + QStringLiteral("Qor / mpop %1 (target <= %2) %3")
                         .arg(mpopRatio, 0, 'f', 2)
                         .arg(kMpopRatioTarget)
                         .arg(mpopOk ? QStringLiteral("ok") : QStringLiteral("MISSED")));
        Print(head + QStringLiteral("Qor / fetchmail %1")
                         .arg(Best(box.qorSeconds) / Best(box.fetchmailSeconds), 0, 'f', 2));
        const double memoryRatio = double(box.qorGrowthKb) * 1024.0 / double(box.keptBytes);
        const bool memoryOk = memoryRatio <= kMemoryTarget;
        met = met && memoryOk;
        Print(head + QStringLiteral("Qor peak memory %1 MiB, grown by %2 MiB during the check "
                                    "for %3 MiB of messages kept: %4 (target <= %5) %6")
                         .arg(double(box.qorPeakKb) / 1024.0, 0, 'f', 1)
                         .arg(double(box.qorGrowthKb) / 1024.0, 0, 'f', 1)
                         .arg(double(box.keptBytes) / double(1 << 20), 0, 'f', 1)
                         .arg(memoryRatio, 0, 'f', 2)
                         .arg(kMemoryTarget)
                         .arg(memoryOk ? QStringLiteral("ok") : QStringLiteral("MISSED")));
        Print(head + QStringLiteral("Qor marked %1 messages").arg(box.qorMarked));
    }
    if (mailboxes.size() >= 2) {
        const Mailbox& small = mailboxes.first();
        const Mailbox& large = mailboxes.last();
        const QString head =
            QStringLiteral("check %1 / %2 messages: ").arg(large.messages).arg(small.messages);
        // The target is for five times the messages; other sizes scale it linearly.
        const double target =
            kScalingTarget * double(large.messages) / (5.0 * double(small.messages));
        const double scaling = Best(large.qorSeconds) / Best(small.qorSeconds);
        const bool ok = scaling <= target;
        met = met && ok;
        Print(head + QStringLiteral("Qor time %1 (target <= %2) %3")
                         .arg(scaling, 0, 'f', 2)
                         .arg(target, 0, 'f', 2)
                         .arg(ok ? QStringLiteral("ok") : QStringLiteral("MISSED")));
        Print(head + QStringLiteral("Python poplib time %1")
                         .arg(Best(large.peerSeconds) / Best(small.peerSeconds), 0, 'f', 2));
        Print(head + QStringLiteral("mpop time %1")
                         .arg(Best(large.mpopSeconds) / Best(small.mpopSeconds), 0, 'f', 2));
        Print(head + QStringLiteral("Qor peak memory %1")
                         .arg(double(large.qorPeakKb) / double(small.qorPeakKb), 0, 'f', 2));
    }
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "qor") == 0) {
        QorCheckSettings settings;
        for (int i = 2; i + 1 < argc; i += 2) {
            const QByteArray name = argv[i];
            const QString value = QString::fromLocal8Bit(argv[i + 1]);
            if (name == "--host")
                settings.host = value;
            else if (name == "--user")
                settings.user = value;
            else if (name == "--password")
                settings.password = value;
            else if (name == "--data")
                settings.shippedData = value;
            else if (name == "--black-list")
                settings.blackListSize = value.toInt();
        }
        int appArgc = 1;
        return RunQorCheck(appArgc, argv, settings);
    }

    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addOptions({
        {QStringLiteral("work"), QStringLiteral("Short folder for the server."),
         QStringLiteral("dir")},
        {QStringLiteral("data"), QStringLiteral("The program's shipped data."),
         QStringLiteral("dir")},
        {QStringLiteral("python-script"), QStringLiteral("The poplib peer."),
         QStringLiteral("file")},
        {QStringLiteral("python"), QStringLiteral("Python interpreter."), QStringLiteral("file"),
         QStringLiteral("/usr/bin/python3")},
        {QStringLiteral("sizes"), QStringLiteral("Mailbox sizes, smallest first."),
         QStringLiteral("list"), QStringLiteral("10000,50000")},
        {QStringLiteral("hold"),
         QStringLiteral("Keep the filled server up this many seconds before measuring."),
         QStringLiteral("s"), QStringLiteral("0")},
        {QStringLiteral("repeats"),
         QStringLiteral("Runs of Qor and mpop (Python and fetchmail run at most three)."),
         QStringLiteral("n"), QStringLiteral("5")},
    });
    args.process(app);
    return Orchestrate(args);
}
