// Benchmark of the black-list page: a general black list of 200,000 addresses loaded into the
// page, one address added and removed through the page's buttons (each saving the file, as the
// page does) and one looked up, measured in the same run as Python reading the same file into a
// set and doing the same three operations; and the peak memory of the load (in a child process
// of this program) against the file's size.
//
//   lists_bench --work FOLDER --python-script lists_peer.py   runs everything
//   lists_bench --memory FOLDER                               (child) loads and prints memory
#include "AppPaths.h"
#include "BenchProcess.h"
#include "DataFileSet.h"
#include "Prompter.h"
#include "UQor50.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int kAddresses = 200000;
constexpr double kSpeedTarget = 1.0;  // Qor's time at most this many times Python's
constexpr double kMemoryTarget = 3.0; // peak growth at most this many times the file's size
const QString kAdded = QStringLiteral("novo.spammer@ofertas-imperdiveis.example");
const QString kSought = QStringLiteral("USER100000@SPAM-LOTTO.BIZ");

const char* const kDomains[] = {
    "uol.com.br",  "terra.com.br", "bol.com.br",     "yahoo.com.br",
    "hotmail.com", "ofertas.net",  "spam-lotto.biz", "promocoes-imperdiveis.com"};

bool WriteList(const QString& path) {
    std::mt19937 rng(271828);
    QByteArray bytes;
    bytes.reserve(kAddresses * 32);
    for (int i = 0; i < kAddresses; ++i) {
        const char* domain = kDomains[i == 100000 ? 6 : rng() % std::size(kDomains)];
        bytes += "user" + QByteArray::number(i) + '@' + domain + "\r\n";
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The window as the user has it at start, showing the user's own list.
struct Page {
    explicit Page(const QString& folder) : appDir(folder) { window.RBMinha->click(); }
    // Loads the general list and shows it on the page.
    bool load() {
        if (!LoadNationalList(window.state()))
            return false;
        window.RBNacional->click();
        return window.state().NationalList.size() == kAddresses;
    }
    AppPaths::ScopedAppDir appDir;
    TFmain window;
};

int MemoryChild(const QString& work) {
    // A program folder whose list arrives after the start, so that only the load is counted.
    const QString folder = work + QStringLiteral("/memory");
    QDir().mkpath(folder + QStringLiteral("/Conf"));
    QFile::remove(folder + QStringLiteral("/Conf/Lista.txt"));
    Page page(folder);
    if (!QFile::copy(work + QStringLiteral("/Conf/Lista.txt"),
                     folder + QStringLiteral("/Conf/Lista.txt")))
        return 1;
    const long before = Bench::StatusKb("VmRSS");
    if (!page.load())
        return 1;
    const long peak = std::max(Bench::StatusKb("VmHWM"), Bench::StatusKb("VmRSS"));
    std::printf("%ld %ld\n", before, peak);
    return 0;
}

int RunAll(const QString& work, const QString& pythonScript) {
    QDir().mkpath(work + QStringLiteral("/Conf"));
    const QString listFile = work + QStringLiteral("/Conf/Lista.txt");
    if (!WriteList(listFile))
        return 1;
    const QByteArray original = [&listFile] {
        QFile f(listFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const double fileMb = double(original.size()) / (1 << 20);
    int missed = 0;

    // Qor: the best of three rounds, each in a window of its own.
    double qorSeconds = 1e9;
    bool found = false;
    for (int run = 0; run < 3; ++run) {
        Page page(work);
        QElapsedTimer timer;
        timer.start();
        if (!page.load())
            return 1;
        page.window.ENegra->setText(kAdded);
        page.window.BLNAdicionar->click();
        page.window.ENegra->setText(kAdded.toUpper());
        page.window.BLNExcluir->click();
        found = page.window.state().NationalList.contains(kSought);
        qorSeconds = std::min(qorSeconds, timer.nsecsElapsed() / 1e9);
        if (page.window.state().NationalList.size() != kAddresses || !found) {
            std::fprintf(stderr, "lists_bench: the page did not do the three operations\n");
            return 1;
        }
    }

    QString peerOut;
    if (!Bench::RunPeer("lists_bench", QStringLiteral("python3"),
                        {pythonScript, listFile, kAdded, kSought}, &peerOut))
        return 1;
    const QStringList peer = peerOut.split(u' ');
    const double pythonSeconds = peer.value(0).toDouble();
    if (peer.value(1) != u"True") {
        std::fprintf(stderr, "lists_bench: the peer did not find the address\n");
        ++missed;
    }
    const double speedRatio = qorSeconds / pythonSeconds;
    const bool fast = speedRatio <= kSpeedTarget;
    missed += fast ? 0 : 1;
    std::printf("%-40s Qor %8.3f s  Python set %8.3f s  ratio %6.2f (target <= %.1f)  %s\n",
                "load 200,000, add, remove, look up", qorSeconds, pythonSeconds, speedRatio,
                kSpeedTarget, fast ? "ok" : "MISSED");

    double grownMb = 0;
    QStringList figures;
    if (!Bench::GrowthInFreshProcess("lists_bench", {QStringLiteral("--memory"), work}, &grownMb,
                                     &figures))
        return 1;
    const double memoryRatio = grownMb / fileMb;
    const bool small = figures.size() == 2 && memoryRatio <= kMemoryTarget;
    missed += small ? 0 : 1;
    std::printf("%-40s Qor %8.1f MB  file %8.1f MB   ratio %6.2f (target <= %.0f)  %s\n",
                "peak memory of the load", grownMb, fileMb, memoryRatio, kMemoryTarget,
                small ? "ok" : "MISSED");
    // For comparison only: what the peer's process grew by while holding the list and its set.
    std::printf("%-40s Python %5.1f MB  file %8.1f MB   ratio %6.2f\n", "memory of the peer's set",
                peer.value(2).toDouble() / 1024, fileMb, peer.value(2).toDouble() / 1024 / fileMb);
    return missed == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--memory"))
        return MemoryChild(args[2]);
    const qsizetype work = args.indexOf(QStringLiteral("--work"));
    const qsizetype script = args.indexOf(QStringLiteral("--python-script"));
    if (work < 0 || script < 0 || work + 1 >= args.size() || script + 1 >= args.size()) {
        std::fprintf(stderr, "usage: lists_bench --work FOLDER --python-script lists_peer.py\n");
        return 64;
    }
    return RunAll(args[work + 1], args[script + 1]);
}
