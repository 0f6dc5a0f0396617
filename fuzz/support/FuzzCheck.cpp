/*
 * Writes fuzz input to a file, aborting the run if opening or writing fails.
 */
#include "FuzzCheck.h"

#include <QFile>

namespace Fuzz {

void WriteFile(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    // Truncating drops a longer earlier input's leftover bytes.
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(file.write(bytes.data(), bytes.size()) == bytes.size());
}

} // namespace Fuzz
