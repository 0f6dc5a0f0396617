// The RTF reader on any cell text (UTF-8): never crashes, never hangs, output bounded.
#include "RtfReader.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024)
        return 0;
    const QString text =
        QString::fromUtf8(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString plain = RtfToPlainText(text, 4096);
    if (plain.size() > 4096)
        abort();
    return 0;
}
