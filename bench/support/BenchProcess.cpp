/*
 * Reads this process's memory figures from /proc/self/status and runs child programs to
 * completion, keeping their trimmed standard output. GrowthInFreshProcess joins the two: it reruns
 * this executable through RunPeer and turns the first two printed figures (resident size, then
 * peak, in KiB) into growth in MiB.
 */
#include "BenchProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace Bench {

long StatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps "VmRSS" from matching a longer field name. The value is the first
    // blank-separated token after it, so "VmHWM:   123456 kB" gives 123456.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool RunPeer(const char* who, const QString& program, const QStringList& args, QString* out) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s failed: %s\n", who, qPrintable(program),
                     p.readAllStandardError().constData());
        return false;
    }
    *out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return true;
}

bool GrowthInFreshProcess(const char* who, const QStringList& args, double* grownMb,
                          QStringList* figures) {
    QString out;
    if (!RunPeer(who, QCoreApplication::applicationFilePath(), args, &out))
        return false;
    *figures = out.split(u' ');
    const long before = figures->value(0).toLong(), peak = figures->value(1).toLong();
    *grownMb = double(peak - before) / 1024;
    return true;
}

} // namespace Bench
