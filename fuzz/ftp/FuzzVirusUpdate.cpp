// Arbitrary bytes as the downloaded virus-filter update: merging must add only rules with a
// value, never two with the same content, within its bounds, or change nothing at all; and a
// second merge of the same file adds nothing.
#include "Cp1252.h"
#include "MainState.h"
#include "VirusFilterUpdate.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = Cp1252::Decode(bytes);
    MainState state;
    ExtGridData& rules = state.AdvFiltros;
    const int rowsBefore = rules.RowCount();
    const VirusUpdateMerge merge = MergeVirusFilterUpdate(rules, text, Language::Portuguese);
    if (merge.result != VirusUpdateMerge::Result::Merged) {
        if (merge.added != 0 || rules.RowCount() != rowsBefore ||
            !rules.CellIsEmpty(FilterRule::Content, 1))
            std::abort();
        return 0;
    }
    QSet<QString> contents;
    int filled = 0;
    for (int row = 1; row < rules.RowCount(); ++row) {
        const QString content = rules.Cells(FilterRule::Content, row);
        if (content.isEmpty())
            continue;
        ++filled;
        if (content.trimmed().isEmpty() || contents.contains(content.toCaseFolded()) ||
            content.contains(u'\r') || content.contains(u'\n'))
            std::abort();
        contents.insert(content.toCaseFolded());
    }
    if (filled != merge.added || filled > kMaxVirusUpdateRules ||
        rules.RealColCount() != FilterRule::Count ||
        MergeVirusFilterUpdate(rules, text, Language::English).added != 0)
        std::abort();
    return 0;
}
