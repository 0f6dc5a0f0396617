// Benchmark of the filter log: loading and purging a log of a million records, measured in the
// same run as Python's csv module reading and purging the same file, and the peak memory of the
// load (in a child process of this program) against the file's size.
//
//   filterlog_bench --work FOLDER --python-script read_log.py   runs everything
//   filterlog_bench --memory LOGFILE                            (child) loads and prints memory
#include "BenchProcess.h"
#include "Clock.h"
#include "FilterLog.h"

#include <QCoreApplication>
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
constexpr double kSpeedTarget = 3.0;  // Qor at least this many times faster than the peer
constexpr double kMemoryTarget = 3.0; // peak growth at most this many times the file's size
const QDate kToday(2024, 5, 20);
const QDateTime kNoon(kToday, QTime(12, 0));

const char* const kSenders[] = {"joao.silva",  "maria",      "promocoes", "ofertas2004",
                                "news",        "ana.souza",  "noreply",   "suporte",
                                "lucas_pedro", "financeiro", "contato",   "x9k2m1"};
const char* const kDomains[] = {"uol.com.br",   "terra.com.br",   "bol.com.br",
                                "yahoo.com.br", "hotmail.com",    "globo.com",
                                "ofertas.net",  "spam-lotto.biz", "promocoes-imperdiveis.com"};
const char* const kAccounts[] = {"Casa", "Trabalho", "Escritório", "Família"};

template <class T, std::size_t N> const T& Pick(std::mt19937& rng, const T (&list)[N]) {
    return list[rng() % N];
}

// A log spread over the last 180 days, so that the purge drops about half of it.
bool WriteLog(const QString& path) {
    std::mt19937 rng(314159);
    FilterLog log;
    for (int i = 0; i < kRecords; ++i) {
        const QDateTime at = kNoon.addSecs(-qint64(rng() % (180 * 86400)));
        const QString sender =
            QString::fromLatin1(Pick(rng, kSenders)) + u'@' + QLatin1String(Pick(rng, kDomains));
        log.AddFilterLogRecord(i % 3 == 0 ? kLogKindDeleted : kLogKindAccepted, sender,
                               QString::fromUtf8(Pick(rng, kAccounts)), at, 1 + rng() % 900);
    }
    QString error;
    if (!log.SaveFilterLog(path, &error)) {
        std::fprintf(stderr, "filterlog_bench: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

int MemoryChild(const QString& logFile) {
    const Clock::ScopedFixed clock(kNoon);
    const long before = Bench::StatusKb("VmRSS");
    FilterLog log;
    if (!log.LoadFilterLog(logFile))
        return 1;
    const long peak = Bench::StatusKb("VmHWM");
    std::printf("%ld %ld %lld\n", before, peak, static_cast<long long>(log.size()));
    return 0;
}

int RunAll(const QString& work, const QString& pythonScript) {
    const QString logFile = work + QStringLiteral("/Filter.log");
    if (!WriteLog(logFile))
        return 1;
    const double fileMb = double(QFileInfo(logFile).size()) / (1 << 20);
    int missed = 0;

    // Qor: the best of three loads, each reading the file and purging it in one pass.
    double qorSeconds = 1e9;
    qsizetype kept = 0;
    {
        const Clock::ScopedFixed clock(kNoon);
        for (int run = 0; run < 3; ++run) {
            FilterLog log;
            QElapsedTimer timer;
            timer.start();
            if (!log.LoadFilterLog(logFile))
                return 1;
            qorSeconds = std::min(qorSeconds, timer.nsecsElapsed() / 1e9);
            kept = log.size();
        }
    }

    QString peerOut;
    if (!Bench::RunPeer("filterlog_bench", QStringLiteral("/usr/bin/python3"),
                        {pythonScript, logFile, QString::number(LogDayNumber(kToday))}, &peerOut))
        return 1;
    const QStringList peer = peerOut.split(u' ');
    const double pythonSeconds = peer.value(0).toDouble();
    if (peer.value(1).toLongLong() != kept) {
        std::fprintf(stderr, "filterlog_bench: Qor kept %lld records, the peer %s\n",
                     static_cast<long long>(kept), qPrintable(peer.value(1)));
        ++missed;
    }
    const double speedRatio = pythonSeconds / qorSeconds;
    const bool fast = speedRatio >= kSpeedTarget;
    missed += fast ? 0 : 1;
    std::printf("%-34s Qor %8.3f s  Python csv %8.3f s  ratio %6.2f (target >= %.0f)  %s\n",
                "load and purge 1,000,000 records", qorSeconds, pythonSeconds, speedRatio,
                kSpeedTarget, fast ? "ok" : "MISSED");

    // Peak memory of a load in a fresh process, against the size of the file.
    double grownMb = 0;
    QStringList figures;
    if (!Bench::GrowthInFreshProcess("filterlog_bench", {QStringLiteral("--memory"), logFile},
                                     &grownMb, &figures))
        return 1;
    const double memoryRatio = grownMb / fileMb;
    const bool small = figures.size() == 3 && memoryRatio <= kMemoryTarget;
    missed += small ? 0 : 1;
    std::printf("%-34s Qor %8.1f MB  file %8.1f MB   ratio %6.2f (target <= %.0f)  %s\n",
                "peak memory of the load", grownMb, fileMb, memoryRatio, kMemoryTarget,
                small ? "ok" : "MISSED");
    return missed == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--memory"))
        return MemoryChild(args[2]);
    const qsizetype work = args.indexOf(QStringLiteral("--work"));
    const qsizetype script = args.indexOf(QStringLiteral("--python-script"));
    if (work < 0 || script < 0 || work + 1 >= args.size() || script + 1 >= args.size()) {
        std::fprintf(stderr, "usage: filterlog_bench --work FOLDER --python-script read_log.py\n");
        return 64;
    }
    return RunAll(args[work + 1], args[script + 1]);
}
