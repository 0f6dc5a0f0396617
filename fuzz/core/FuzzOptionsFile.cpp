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
    if (size < 1 || qint64(size) > MaxOptionsFileBytes)
        return 0;
    const QList<QByteArray> lines =
        SplitOptionLines(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    (void)ReadOptions(lines).switchesOver(SystemSwitches{});

    // The first byte chooses the values saved.
    SystemSwitches switches;
    for (std::size_t i = 0; i < kSystemRules.size(); ++i)
        switches.*kSystemRules[i].isOn = data[0] & (1 << (i % 8));
    const QByteArray dns = (data[0] & 1) ? QByteArray("192.168.0.1") : QByteArray();

    const QByteArray saved = WithOptions(lines, switches, dns);
    const QList<QByteArray> savedLines = SplitOptionLines(saved);
    const StoredOptions read = ReadOptions(savedLines);
    for (const std::optional<bool>& stored : read.switches)
        Check(stored.has_value());
    Check(read.switchesOver(AllSystemSwitches(!(data[0] & 1))) == switches);
    Check(read.dnsServer && *read.dnsServer == dns);
    Check(WithOptions(savedLines, switches, dns) == saved);
    return 0;
}
