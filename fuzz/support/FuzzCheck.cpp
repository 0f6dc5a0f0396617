#include "FuzzCheck.h"

#include <QFile>

namespace Fuzz {

void writeFile(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes.data(), bytes.size()) == bytes.size());
}

} // namespace Fuzz
