// Benchmark of the statistics window: loading a filter log of a million records (90 days,
// 50,000 senders) and opening the statistics window over it until its counters, charts and
// three tables are filled and painted once, measured in the same run as pandas reading the same
// file and computing the same per-day, per-month and per-sender figures; and the peak memory of
// the load and the window (in a child process) against the file's size.
//
//   stats_bench --work FOLDER --python PYTHON --python-script aggregate_log.py
//   stats_bench --child LOGFILE      (child) loads, opens, prints its figures
#include "AppPaths.h"
#include "BenchProcess.h"
#include "Clock.h"
#include "ExtStringGrid.h"
#include "FilterLog.h"
#include "LogTableModel.h"
#include "Prompter.h"
#include "ScriptedPrompter.h"
#include "UEstati.h"
#include "UQor50.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int kRecords = 1000000;
constexpr int kSenders = 50000;
constexpr int kDays = 90;
constexpr double kSpeedTarget = 1.0;  // Qor's time at most this many times the peer's
constexpr double kMemoryTarget = 3.0; // peak growth at most this many times the file's size
const QDate kToday(2024, 5, 20);
const QDateTime kNoon(kToday, QTime(12, 0));

const char* const kNames[] = {"joao.silva", "maria",   "promocoes", "ofertas", "news",
                              "ana.souza",  "noreply", "suporte",   "lucas",   "financeiro"};
const char* const kDomains[] = {"uol.com.br",  "terra.com.br", "bol.com.br",  "yahoo.com.br",
                                "hotmail.com", "globo.com",    "ofertas.net", "spam-lotto.biz"};
const char* const kAccounts[] = {"Casa", "Trabalho", "Escritório", "Família"};

// A sender out of 50,000: a name, a number and a domain.
QString Sender(int n) {
    return QString::fromLatin1(kNames[n % std::size(kNames)]) + QString::number(n / 10) + u'@' +
           QLatin1String(kDomains[(n / 7) % std::size(kDomains)]);
}

bool WriteLog(const QString& path) {
    std::mt19937 rng(271828);
    QStringList senders;
    for (int n = 0; n < kSenders; ++n)
        senders << Sender(n);
    FilterLog log;
    for (int i = 0; i < kRecords; ++i) {
        const QDateTime at = kNoon.addSecs(-qint64(rng() % (kDays * 86400)));
        const int kind = int(rng() % 3);
        log.AddFilterLogRecord(kind == 0   ? kLogKindDeleted
                               : kind == 1 ? kLogKindMarked
                                           : kLogKindAccepted,
                               senders[int(rng() % kSenders)],
                               QString::fromUtf8(kAccounts[rng() % std::size(kAccounts)]), at,
                               1 + rng() % 900);
    }
    QString error;
    if (!log.SaveFilterLog(path, &error)) {
        std::fprintf(stderr, "stats_bench: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Loads the log into the main window's state and opens the statistics window over it, shown
// and painted once. Returns the seconds it took.
double OpenOnce(TFmain& main, const QString& logFile, qsizetype* deletedSenders,
                qsizetype* keptSenders, qsizetype* records) {
    QElapsedTimer timer;
    timer.start();
    if (!main.state().Log.LoadFilterLog(logFile))
        return -1;
    double seconds = 0;
    {
        TFEstati window(main);
        window.show();
        QCoreApplication::processEvents();
        seconds = timer.nsecsElapsed() / 1e9;
        *deletedSenders = window.SGEmail->Data().RowCount() - 1;
        *keptSenders = window.SGDom->Data().RowCount() - 1;
        *records = window.SGArqModel->rowCount();
    }
    main.state().Log.clear();
    return seconds;
}

int Child(const QString& logFile, const QString& appDir) {
    const Clock::ScopedFixed clock(kNoon);
    AppPaths::SetAppDir(appDir);
    ScriptedPrompter answers;
    ScopedPrompter use(answers);
    TFmain main;
    QCoreApplication::processEvents();
    const long before = Bench::StatusKb("VmRSS");
    qsizetype deleted = 0, kept = 0, records = 0;
    double best = OpenOnce(main, logFile, &deleted, &kept, &records);
    const long peak = Bench::StatusKb("VmHWM");
    for (int run = 0; run < 2 && best >= 0; ++run)
        best = std::min(best, OpenOnce(main, logFile, &deleted, &kept, &records));
    if (best < 0)
        return 1;
    std::printf("%ld %ld %.6f %lld %lld %lld\n", before, peak, best,
                static_cast<long long>(records), static_cast<long long>(deleted),
                static_cast<long long>(kept));
    return 0;
}

int RunAll(const QString& work, const QString& python, const QString& pythonScript) {
    const QString appDir = work + QStringLiteral("/app");
    QDir().mkpath(appDir + QStringLiteral("/Conf"));
    const QString logFile = work + QStringLiteral("/Filter.log");
    if (!WriteLog(logFile))
        return 1;
    const double fileMb = double(QFileInfo(logFile).size()) / (1 << 20);

    QString qorOut, peerOut;
    if (!Bench::RunPeer("stats_bench", QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), logFile, appDir}, &qorOut) ||
        !Bench::RunPeer("stats_bench", python,
                        {pythonScript, logFile, QString::number(LogDayNumber(kToday))}, &peerOut))
        return 1;
    const QStringList qor = qorOut.split(u' ');
    const QStringList peer = peerOut.split(u' ');
    int missed = 0;
    // Both must have seen the same records and senders.
    if (qor.value(3) != peer.value(1) || qor.value(4) != peer.value(2) ||
        qor.value(5) != peer.value(3)) {
        std::fprintf(
            stderr, "stats_bench: Qor saw %s records, %s and %s senders; pandas %s, %s and %s\n",
            qPrintable(qor.value(3)), qPrintable(qor.value(4)), qPrintable(qor.value(5)),
            qPrintable(peer.value(1)), qPrintable(peer.value(2)), qPrintable(peer.value(3)));
        ++missed;
    }
    const double qorSeconds = qor.value(2).toDouble();
    const double peerSeconds = peer.value(0).toDouble();
    const double timeRatio = qorSeconds / peerSeconds;
    const bool fast = timeRatio <= kSpeedTarget;
    missed += fast ? 0 : 1;
    std::printf("%-40s Qor %8.3f s  pandas %8.3f s  ratio %6.2f (target <= %.1f)  %s\n",
                "open statistics over 1,000,000 records", qorSeconds, peerSeconds, timeRatio,
                kSpeedTarget, fast ? "ok" : "MISSED");

    const double grownMb = double(qor.value(1).toLong() - qor.value(0).toLong()) / 1024;
    const double memoryRatio = grownMb / fileMb;
    const bool small = memoryRatio <= kMemoryTarget;
    missed += small ? 0 : 1;
    std::printf("%-40s Qor %8.1f MB  file %8.1f MB  ratio %6.2f (target <= %.0f)  %s\n",
                "peak memory of the load and the window", grownMb, fileMb, memoryRatio,
                kMemoryTarget, small ? "ok" : "MISSED");
    return missed == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--child"))
        return Child(args[2], args[3]);
    const auto value = [&args](const char* name) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QString work = value("--work"), python = value("--python"),
                  script = value("--python-script");
    if (work.isEmpty() || python.isEmpty() || script.isEmpty()) {
        std::fprintf(stderr, "usage: stats_bench --work FOLDER --python PYTHON "
                             "--python-script aggregate_log.py\n");
        return 64;
    }
    return RunAll(work, python, script);
}
