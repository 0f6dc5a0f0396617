// The check benchmark: a private Dovecot holds one mailbox per size (2,000 and 10,000 messages by
// default); each is checked by Qor's offscreen main window and read by a Python poplib script
// doing the same STAT, LIST, UIDL, RETR-or-TOP and QUIT, alternately, best of three. Prints
// every figure and ratio, one a line, and exits non-zero when a target is missed:
// Qor at most 1.2 times the script, the largest mailbox at most 5.5 times the smallest one.
//
//   check_bench --work DIR --data DIR --python-script FILE [--sizes 2000,10000] [--repeats 3]
//               [--hold SECONDS]   (keeps the filled server up for profiling by hand)
//   check_bench qor --host H --user U --password P --data DIR --black-list N   (one Qor check)
#include "BenchMailbox.h"
#include "DovecotServer.h"
#include "QorCheckRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

const QString kAddress = QStringLiteral("127.0.0.9");
const QString kPassword = QStringLiteral("secret");
constexpr int kBlackListSize = 10'000;
constexpr double kPeerRatioTarget = 1.2;
constexpr double kScalingTarget = 5.5;
constexpr int kRunTimeoutMs = 20 * 60 * 1000;

struct Mailbox {
    QString user;
    int messages = 0;
    qint64 bytes = 0;
    int wholeReads = 0;
    QList<double> qorSeconds, peerSeconds;
    long qorPeakKb = 0;
    int qorMarked = 0;
};

using Figures = QHash<QString, double>;

// A private runtime folder for the offscreen windows (Qt wants one, owned and mode 0700).
QString g_runtimeDir;

// Runs a program that prints "name value" lines; nullopt (with the reason on stderr) when it
// fails.
std::optional<Figures> runForFigures(const QString& program, const QStringList& arguments) {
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

double best(const QList<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

QString runsText(const QList<double>& values) {
    QStringList texts;
    for (double v : values)
        texts << QString::number(v, 'f', 3);
    return texts.join(QStringLiteral(", "));
}

void print(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int orchestrate(const QCommandLineParser& args) {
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
            box.wholeReads += message.size() <= kWholeReadLimit;
        }
        print(QStringLiteral("check %1 messages: mailbox of %2 bytes, %3 read whole, %4 header "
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
        auto figures = runForFigures(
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
            runForFigures(self, {QStringLiteral("qor"), QStringLiteral("--host"), kAddress,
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
        box.qorMarked = int(figures->value(QStringLiteral("marked")));
        return true;
    };

    // The first session on a mailbox makes Dovecot build its index: neither side pays for it.
    for (Mailbox& box : mailboxes)
        if (!runPeer(box, false))
            return 1;
    if (const int hold = args.value(QStringLiteral("hold")).toInt(); hold > 0) {
        // Leaves the filled server up for profiling one side by hand.
        print(QStringLiteral("check: server on %1:%2 for %3 s").arg(kAddress, port).arg(hold));
        QThread::sleep(hold);
    }
    for (int round = 0; round < repeats; ++round) {
        for (Mailbox& box : mailboxes) {
            // Alternate who goes first, so neither always meets the warmer caches.
            const bool ok = round % 2 == 0 ? runPeer(box, true) && runQor(box)
                                           : runQor(box) && runPeer(box, true);
            if (!ok)
                return 1;
        }
    }
    server.stop();

    bool met = true;
    for (const Mailbox& box : mailboxes) {
        const QString head = QStringLiteral("check %1 messages: ").arg(box.messages);
        const double ratio = best(box.qorSeconds) / best(box.peerSeconds);
        const bool ok = ratio <= kPeerRatioTarget;
        met = met && ok;
        print(head + QStringLiteral("Qor %1 s (best of %2: %3)")
                         .arg(best(box.qorSeconds), 0, 'f', 3)
                         .arg(box.qorSeconds.size())
                         .arg(runsText(box.qorSeconds)));
        print(head + QStringLiteral("Python poplib %1 s (best of %2: %3)")
                         .arg(best(box.peerSeconds), 0, 'f', 3)
                         .arg(box.peerSeconds.size())
                         .arg(runsText(box.peerSeconds)));
        print(head + QStringLiteral("Qor / Python %1 (target <= %2) %3")
                         .arg(ratio, 0, 'f', 2)
                         .arg(kPeerRatioTarget)
                         .arg(ok ? QStringLiteral("ok") : QStringLiteral("MISSED")));
        print(head + QStringLiteral("Qor peak memory %1 MiB")
                         .arg(double(box.qorPeakKb) / 1024.0, 0, 'f', 1));
        print(head + QStringLiteral("Qor marked %1 messages").arg(box.qorMarked));
    }
    if (mailboxes.size() >= 2) {
        const Mailbox& small = mailboxes.first();
        const Mailbox& large = mailboxes.last();
        const QString head =
            QStringLiteral("check %1 / %2 messages: ").arg(large.messages).arg(small.messages);
        const double scaling = best(large.qorSeconds) / best(small.qorSeconds);
        const bool ok = scaling <= kScalingTarget;
        met = met && ok;
        print(head + QStringLiteral("Qor time %1 (target <= %2) %3")
                         .arg(scaling, 0, 'f', 2)
                         .arg(kScalingTarget)
                         .arg(ok ? QStringLiteral("ok") : QStringLiteral("MISSED")));
        print(head + QStringLiteral("Python poplib time %1")
                         .arg(best(large.peerSeconds) / best(small.peerSeconds), 0, 'f', 2));
        print(head + QStringLiteral("Qor peak memory %1")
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
         QStringLiteral("list"), QStringLiteral("2000,10000")},
        {QStringLiteral("hold"),
         QStringLiteral("Keep the filled server up this many seconds before measuring."),
         QStringLiteral("s"), QStringLiteral("0")},
        {QStringLiteral("repeats"), QStringLiteral("Runs of each side."), QStringLiteral("n"),
         QStringLiteral("3")},
    });
    args.process(app);
    return orchestrate(args);
}
