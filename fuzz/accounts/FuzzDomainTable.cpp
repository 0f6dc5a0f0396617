// Arbitrary bytes as the domain table: the ";" CSV reader and the decipher must neither crash
// nor hang, and the three lists always come out with one entry per table row.
#include "DataFileSet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    DomainTable table;
    QString error;
    const bool read = ReadDomainTableBytes(bytes, &table, &error);
    if (table.countryNames.size() != table.countryCodes.size() ||
        table.countryNames.size() != table.whoisServers.size())
        std::abort();
    if (!read && (!table.countryNames.isEmpty() || error.isEmpty()))
        std::abort();
    return 0;
}
