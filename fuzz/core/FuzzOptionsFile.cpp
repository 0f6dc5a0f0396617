// Arbitrary bytes as the options file "Conf/Sistema.ini": reading must not fail on any line, and
// a save into whatever the file held must read back exactly the values saved, and saving the same
// values again must change nothing.
#include "FuzzCheck.h"
#include "OptionsFile.h"

#include <cstddef>
#include <cstdint>

using Fuzz::Check;
using namespace OptionsFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || qint64(size) > kMaxOptionsFileBytes)
        return 0;
    const QList<QByteArray> lines =
        SplitOptionLines(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    for (const std::optional<QByteArray>& value : ReadStoredValues(lines))
        if (value)
            (void)ParseBool(*value);

    // The first byte chooses the values saved.
    std::array<QByteArray, KeyCount> values;
    for (int key = 0; key < KeyCount; ++key)
        values[key] = BoolText(data[0] & (1 << (key % 8)));
    values[KeyEip] = (data[0] & 1) ? QByteArray("192.168.0.1") : QByteArray();

    const QByteArray saved = WithStoredValues(lines, values);
    const QList<QByteArray> savedLines = SplitOptionLines(saved);
    const auto read = ReadStoredValues(savedLines);
    for (int key = 0; key < KeyCount; ++key)
        Check(read[key] && *read[key] == values[key]);
    Check(WithStoredValues(savedLines, values) == saved);
    return 0;
}
