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

} // namespace Bench
