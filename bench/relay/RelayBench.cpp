// Sends one message to 1,000 recipients over 10 connections into smtp-sink, with dnsmasq
// answering the MX questions (records that live five minutes, as real ones do), and times it
// against Postfix's smtp-source sending 1,000 messages over 10 connections into the same sink.
// Qor may take at most 1.5 times as long, and every recipient must be reported exactly once,
// as delivered. The same 1,000 senders then go through the send window, offscreen, with its
// results shown in its grid: the window may add at most 20% to the relay's own time. Each round
// also prints the processor time each side took.
#include "ExtSpinEdit.h"
#include "ImageList.h"
#include "MainState.h"
#include "NetPeers.h"
#include "ScriptedPrompter.h"
#include "SendResultTexts.h"
#include "SmtpRelayServer.h"
#include "StoredWords.h"
#include "UEnviar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kRecipients = 1000;
constexpr int kConnections = 10;
constexpr double kLimit = 1.5;
constexpr double kWindowLimit = 1.2; // the send window against the relay alone
constexpr int kRounds = 9; // the best of each side counts: the machine's noise only adds time

const char* const kDnsmasqConf = R"(no-resolv
no-hosts
listen-address=127.0.0.1
bind-interfaces
port=53
local-ttl=300
local=/example/
mx-host=good.example,mx.good.example,10
host-record=mx.good.example,127.0.0.10
)";

// Processor seconds (user and system) of this process or of its waited-for children.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double TimeSmtpSource(const QString& program, double& cpu) {
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    QProcess source;
    source.setProgram(program);
    source.setArguments({"-s", QString::number(kConnections), "-m", QString::number(kRecipients),
                         "-M", "bench.example", "-f", "qor@bench.example", "-t",
                         "rcpt@good.example", "127.0.0.10:25"});
    QElapsedTimer clock;
    clock.start();
    source.start();
    if (!source.waitForFinished(600000) || source.exitCode() != 0) {
        std::fprintf(stderr, "smtp-source failed: %s\n", source.readAllStandardError().constData());
        return -1;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    cpu = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    return seconds;
}

// Runs the relay; returns the seconds taken, or -1 when a recipient was not reported exactly
// once as delivered.
double TimeRelay(double& cpu) {
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    TSmtpRelayServer relay;
    relay.From = QStringLiteral("qor@bench.example");
    relay.HeaderFrom = QStringLiteral("Qor <qor@bench.example>");
    relay.Signon = QStringLiteral("bench.example");
    relay.SetDns(QStringLiteral("127.0.0.1"));
    relay.SetTimeOut(30);
    relay.SetConnections(kConnections);
    relay.SetSubject(QStringLiteral("Returned mail: see transcript for details"));
    relay.SetBody({QStringLiteral("La de da de da 1."), QStringLiteral("La de da de da 2."),
                   QStringLiteral("La de da de da 3."), QStringLiteral("La de da de da 4.")});
    QStringList recipients;
    for (int i = 0; i < kRecipients; ++i)
        recipients << QStringLiteral("user%1@good.example").arg(i);
    relay.SetRecipients(recipients);
    std::vector<int> reports(kRecipients, 0);
    int failures = 0;

    relay.OnEMailProcessed = [&](TSmtpRelayServer*, int index, int err) {
        if (index < 0 || index >= kRecipients)
            ++failures;
        else
            ++reports[size_t(index)];
        if (err != 0 && failures++ < 5)
            std::fprintf(stderr, "recipient %d: %d\n", index, err);
    };
    bool finished = false;
    relay.OnFinished = [&](TSmtpRelayServer*, bool) {
        finished = true;
        QCoreApplication::quit();
    };
    relay.StartRelay();
    QCoreApplication::exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
    for (int n : reports)
        if (n != 1)
            ++failures;
    return finished && failures == 0 ? seconds : -1;
}

// The window's finished box ends the wait for the run.
class QuitOnFinishedBox : public ScriptedPrompter {
public:
    void information(const QString& title, const QString& text) override {
        ScriptedPrompter::information(title, text);
        QCoreApplication::quit();
    }
};

// Sends through the send window to the senders of kRecipients deleted messages; returns the
// seconds from the click on "Enviar" to the finished box, or -1 unless every row says
// delivered.
double TimeWindow(double& cpu) {
    ExtGridData deleted;
    deleted.SetColCount(MessageRow::Count);
    deleted.SetRowCount(kRecipients + 1);
    for (int row = 1; row <= kRecipients; ++row) {
        deleted.SetCells(MessageRow::Tick, row, QString::fromUtf16(StoredWord::Ticked));
        deleted.SetCells(MessageRow::Sender, row, QStringLiteral("user%1@good.example").arg(row));
        deleted.SetCells(MessageRow::Subject, row, QStringLiteral("Offer %1").arg(row));
        deleted.SetCells(MessageRow::AccountAddress, row, QStringLiteral("me@bench.example"));
    }
    static ImageList images(16, 16);
    if (images.count() == 0)
        for (int i = 0; i <= ImageSize; ++i)
            images.add(QImage(16, 16, QImage::Format_ARGB32_Premultiplied));
    QuitOnFinishedBox answers;
    ScopedPrompter use(answers);
    TFenviar window(deleted, Language::Portuguese, QStringLiteral("127.0.0.1"), &images);
    window.show();
    window.RNexiste->click();
    window.cone->SetValue(kConnections);
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    window.Benviar->click();
    QCoreApplication::exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
    const QString delivered =
        SendResultText(SendResultOf(RelayResult::Delivered), Language::Portuguese);
    int failures = 0;
    for (int row = 1; row <= kRecipients; ++row)
        if (window.sendList().Cells(TFenviar::ColResult, row) != delivered && failures++ < 5)
            std::fprintf(stderr, "window row %d: %s\n", row,
                         qPrintable(window.sendList().Cells(TFenviar::ColResult, row)));
    return failures == 0 && window.sent() == kRecipients ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
    const QString refused = NetPeers::EnterPrivateNetwork(argc, argv, "QOR_RELAY_BENCH_IN_NETNS");
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "relay benchmark not run: %s\n", qPrintable(refused));
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dnsmasq = NetPeers::FindTool(QStringLiteral("dnsmasq"));
    const QString sink = NetPeers::FindTool(QStringLiteral("smtp-sink"));
    const QString source = NetPeers::FindTool(QStringLiteral("smtp-source"));
    if (dnsmasq.isEmpty() || sink.isEmpty() || source.isEmpty()) {
        std::fprintf(stderr, "relay benchmark needs dnsmasq, smtp-sink and smtp-source\n");
        return 2;
    }
    QTemporaryDir dir;
    QFile conf(dir.filePath(QStringLiteral("dnsmasq.conf")));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(kDnsmasqConf) < 0)
        return 2;
    conf.close();
    std::vector<NetPeers::Process> peers;
    peers.push_back(
        NetPeers::Start(dnsmasq, {"--keep-in-foreground", "--conf-file=" + conf.fileName(),
                                  "--pid-file=" + dir.filePath("dnsmasq.pid"), "--user=root"}));
    peers.push_back(NetPeers::Start(sink, {"-u", "root", "127.0.0.10:25", "256"}));
    if (!peers[0] || !peers[1] || !NetPeers::WaitUdpTaken(QStringLiteral("127.0.0.1"), 53) ||
        !NetPeers::WaitTcp(QStringLiteral("127.0.0.10"), 25)) {
        std::fprintf(stderr, "relay benchmark: the peers did not start\n");
        return 2;
    }
    double peer = -1, qor = -1, window = -1;
    for (int round = 0; round < kRounds; ++round) {
        double peerCpu = 0, cpu = 0, windowCpu = 0;
        const double p = TimeSmtpSource(source, peerCpu);
        const double q = TimeRelay(cpu);
        const double w = TimeWindow(windowCpu);
        std::fprintf(stderr,
                     "round %d: smtp-source %.3f s (cpu %.3f s), qor %.3f s (cpu %.3f s), "
                     "send window %.3f s (cpu %.3f s)\n",
                     round + 1, p, peerCpu, q, cpu, w, windowCpu);
        if (p < 0 || q < 0 || w < 0) {
            peer = p < 0 ? p : peer;
            qor = q < 0 ? q : qor;
            window = w < 0 ? w : window;
            break;
        }
        peer = round == 0 ? p : std::min(peer, p);
        qor = round == 0 ? q : std::min(qor, q);
        window = round == 0 ? w : std::min(window, w);
    }
    std::printf("smtp-source: %d messages over %d connections: %.3f s (best of %d)\n", kRecipients,
                kConnections, peer, kRounds);
    if (qor < 0) {
        std::printf("qor relay: FAILED (a recipient was not reported exactly once as delivered)\n");
        return 1;
    }
    const double ratio = qor / peer;
    std::printf("qor relay: %d recipients over %d connections: %.3f s (best of %d)\n", kRecipients,
                kConnections, qor, kRounds);
    std::printf("ratio qor/smtp-source: %.2f (limit %.2f) %s\n", ratio, kLimit,
                ratio <= kLimit ? "ok" : "TOO SLOW");
    if (window < 0) {
        std::printf("send window: FAILED (a row did not end as delivered)\n");
        return 1;
    }
    const double windowRatio = window / qor;
    std::printf("send window: %d senders over %d connections: %.3f s (best of %d)\n", kRecipients,
                kConnections, window, kRounds);
    std::printf("ratio send window/qor relay: %.2f (limit %.2f) %s\n", windowRatio, kWindowLimit,
                windowRatio <= kWindowLimit ? "ok" : "TOO SLOW");
    return peer > 0 && ratio <= kLimit && windowRatio <= kWindowLimit ? 0 : 1;
}
