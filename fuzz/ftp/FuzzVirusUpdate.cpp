// Arbitrary bytes as the downloaded virus-filter update: merging must add only rules with a
// value, never two with the same content, and a second merge of the same file adds nothing.
#include "Cp1252.h"
#include "MainState.h"
#include "VirusFilterUpdate.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = Cp1252::decode(bytes).split(u'\n');
    MainState state;
    TExtGridData& rules = state.AdvFiltros;
    const int added = MergeVirusFilterUpdate(rules, lines, 0);
    QSet<QString> contents;
    int filled = 0;
    for (int row = 1; row < rules.RowCount(); ++row) {
        const QString content = rules.Cells(FilterRule::Content, row);
        if (content.isEmpty())
            continue;
        ++filled;
        if (content.trimmed().isEmpty() || contents.contains(content.toCaseFolded()))
            std::abort();
        contents.insert(content.toCaseFolded());
    }
    if (filled != added || MergeVirusFilterUpdate(rules, lines, 1) != 0)
        std::abort();
    return 0;
}
