// What the fuzz targets share besides the scripted server: failing an invariant, and handing the
// input to code that reads a file.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdlib>

namespace Fuzz {

// A broken invariant is a finding: the input is kept and the run stops.
inline void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Replaces the file's contents with the bytes (the file is created when missing).
void WriteFile(const QString& path, QByteArrayView bytes);

} // namespace Fuzz
