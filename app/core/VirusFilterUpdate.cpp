/*
 * Merges the lines of a virus update text into the filter rule grid, and saves that grid.
 * MergeVirusFilterUpdate first scans the grid for rows that hold no rule and for the case-folded
 * contents already present. It then parses every line into pending NewRule values and checks both
 * bounds; only after that does it grow the grid once and write each rule through WriteRule,
 * filling empty rows before appended ones and renumbering at the end. VirusUpdateRefusedText turns
 * the merge result into the user's message. SaveFilterRules shows the hidden index columns only
 * while the grid is serialised.
 */
#include "VirusFilterUpdate.h"

#include "AtomicFile.h"
#include "ExtGridFile.h"
#include "FilterRules.h"
#include "Language.h"
#include "ListEditing.h"
#include "MainState.h"
#include "RuleWords.h"
#include "StoredWords.h"

#include <QSet>

#include <vector>

namespace {

// One rule read from the update but not yet written: field is FilterRule::FieldSubject for an "A"
// line and FilterRule::FieldAttachment for an "X" line.
struct NewRule {
    int field = 0;
    QString value;
};

// Calls take(line) for every line of the text; CR LF, a lone CR and a lone LF each end one.
// Stops early when take returns false.
template <typename Take> void ForEachLine(QStringView text, Take take) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        if (!take(text.sliced(start, i - start)))
            return;
        // A CR directly followed by LF is one line end, so the LF is skipped instead of producing
        // an empty line: "a\r\nb" gives take("a") then take("b"), while "a\n\nb" gives "a", "" and
        // "b".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without an ending is still passed on; text that ends with a line end gives no
    // extra empty call.
    if (start < text.size())
        take(text.sliced(start));
}

void WriteRule(ExtGridData& rules, int row, const NewRule& rule, Language language) {
    // A checkbox is added only when the row has none yet, so a reused row does not get a second
    // one.
    rules.SetCells(FilterRule::Active, row, QString::fromUtf16(StoredWord::Ticked));
    if (!rules.HasCheckBox(FilterRule::Active, row))
        rules.AddCheckBox(FilterRule::Active, row, false, true);
    rules.SetCells(FilterRule::FieldWord, row, FilterFieldWord(rule.field, language));
    rules.SetCells(FilterRule::ConditionWord, row,
                   FilterConditionWord(rule.field, FilterRule::Virus, language));
    rules.SetCells(FilterRule::Content, row, rule.value);
    // The hidden index columns hold the field and the Virus condition as numbers, beside their
    // words in the row's language.
    rules.SetCellAsInteger(FilterRule::FieldIndex, row, rule.field);
    rules.SetCellAsInteger(FilterRule::ConditionIndex, row, FilterRule::Virus);
}

} // namespace

VirusUpdateMerge MergeVirusFilterUpdate(ExtGridData& rules, QStringView text, Language language) {
    using Result = VirusUpdateMerge::Result;
    // Holds the case-folded content of every existing rule and, as lines are taken, of every
    // pending one, so a value repeated within the update is added once.
    QSet<QString> present;
    std::vector<int> freeRows;
    int ruleCount = 0;
    // Rows start at 1; row 0 is never read, counted or reused.
    for (int row = 1; row < rules.RowCount(); ++row) {
        // Rows without a rule count neither toward ruleCount nor toward present; they are kept in
        // grid order, to be filled first.
        if (!HoldsRule(rules, row)) {
            freeRows.push_back(row);
            continue;
        }
        ++ruleCount;
        present.insert(rules.Cells(FilterRule::Content, row).toCaseFolded());
    }

    // Everything is read before the grid changes, so that a refused update leaves no trace.
    std::vector<NewRule> added;
    bool tooMany = false;
    ForEachLine(text, [&](QStringView line) {
        if (line.size() < 3)
            return true; // a kind and a separator without a value
        const QChar kind = line.at(0);
        if (kind != u'A' && kind != u'X')
            return true;
        // The value starts after the kind and one separator character, whatever that character is:
        // for "X;virus.exe" it is CleanListEntry("virus.exe").
        QString value = CleanListEntry(line.sliced(2));
        if (value.trimmed().isEmpty())
            return true;
        const QString key = value.toCaseFolded();
        if (present.contains(key))
            return true;
        // Only new, distinct values count toward the bound, and it is checked before the next one
        // is kept: the 1000th is accepted, and a 1001st stops the scan with tooMany.
        if (int(added.size()) == kMaxVirusUpdateRules) {
            tooMany = true;
            return false;
        }
        present.insert(key);
        added.push_back({kind == u'A' ? FilterRule::FieldSubject : FilterRule::FieldAttachment,
                         std::move(value)});
        return true;
    });
    if (tooMany)
        return {Result::TooManyNew, 0};
    // Rows without a rule are not counted: a grid of 1500 rules with 600 new values gives 2100,
    // above 2000, so nothing is written.
    if (ruleCount + int(added.size()) > kMaxFilterRules)
        return {Result::GridFull, 0};
    // An update with nothing new returns before the grid is touched, so neither columns nor rows
    // change.
    if (added.empty())
        return {Result::Merged, 0};

    // The index columns are hidden, but count as columns of the rule.
    if (rules.RealColCount() < FilterRule::Count)
        rules.SetColCount(rules.ColCount() + FilterRule::Count - rules.RealColCount());
    const int oldRowCount = rules.RowCount();
    // Free rows are used first, so only the surplus is appended: 5 new rules and 2 free rows
    // append 3 rows, and 2 new rules with 5 free rows append none.
    const int appended = std::max(0, int(added.size()) - int(freeRows.size()));
    // One growth for the whole update: it is the only step that can refuse.
    rules.SetRowCount(std::max(oldRowCount, 1) + appended);
    // Appended rows follow the free ones, so freeRows[i] gives a row for each new rule, in order.
    for (int row = std::max(oldRowCount, 1); row < rules.RowCount(); ++row)
        freeRows.push_back(row);
    for (size_t i = 0; i < added.size(); ++i)
        WriteRule(rules, freeRows[i], added[i], language);
    NumberFilterRules(rules);
    return {Result::Merged, int(added.size())};
}

QString VirusUpdateRefusedText(const VirusUpdateMerge& merge, Language language) {
    switch (merge.result) {
    case VirusUpdateMerge::Result::Merged:
        break;
    case VirusUpdateMerge::Result::TooManyNew:
        return Pick(language,
                    "A atualização do filtro foi recusada: ela incluiria mais de %1 filtros "
                    "novos. Nenhum filtro foi alterado.",
                    "The filter update was refused: it would add more than %1 new filters. No "
                    "filter was changed.")
            .arg(kMaxVirusUpdateRules);
    case VirusUpdateMerge::Result::GridFull:
        return Pick(language,
                    "A atualização do filtro foi recusada: a tabela de filtros passaria de %1 "
                    "filtros. Nenhum filtro foi alterado.",
                    "The filter update was refused: the filter table would hold more than %1 "
                    "filters. No filter was changed.")
            .arg(kMaxFilterRules);
    }
    // Merged, and any result the switch does not return for, gets an empty string.
    return {};
}

bool SaveFilterRules(ExtGridData& rules, const QString& path, QString* error) {
    // Only the FieldIndex column is tested; the columns are hidden again afterwards only if it was
    // hidden before.
    const bool hidden = !rules.IsColumnVisible(FilterRule::FieldIndex);
    rules.ShowHiddenColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    QByteArray bytes;
    QString reason;
    // SaveToBytes reports failure by throwing EExtGridError; its message is caught so that the
    // columns are restored before returning.
    try {
        bytes = ExtGridFile::SaveToBytes(rules);
    } catch (const EExtGridError& e) {
        reason = e.Message();
    }
    if (hidden)
        rules.HideColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    // The file is written only when serialising raised no error, with shared access.
    return WriteFileAtomically(path, bytes, error, AtomicFileWriter::Access::Shared);
}
