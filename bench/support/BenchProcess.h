// What the benchmarks share about processes: reading this process's memory figures and running
// a peer program to completion for its output.
#pragma once

#include <QString>
#include <QStringList>

namespace Bench {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1 when it cannot be read.
long StatusKb(const char* field);

// Runs program with args to its end; true with its standard output (trimmed) when it exited
// normally with 0, else false after printing what it wrote on its error stream, prefixed by
// `who`.
bool RunPeer(const char* who, const QString& program, const QStringList& args, QString* out);

// Runs this benchmark program again with args, in a mode that prints its resident size before
// the work and its peak after it in KiB, then any further figures, separated by blanks. Gives
// how much the peak grew over the resident size, in MiB, and every figure printed; false when
// the run failed.
bool GrowthInFreshProcess(const char* who, const QStringList& args, double* grownMb,
                          QStringList* figures);

} // namespace Bench
