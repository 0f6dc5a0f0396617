/*
 * Loads the rule grid from its file and keeps its number column in step with the rows. LoadFilters
 * shows the hidden index columns for the load, since the file holds them as ordinary columns, then
 * hides them again and ticks the active boxes. It also puts back the widths the grid had before
 * the load and finishes with NumberFilterRules, which asks HoldsRule whether each row gets a
 * number. DesignFilterRuleWidths is separate and changes only widths still at the default 64.
 */
#include "FilterRules.h"
#include "StoredWords.h"

#include "AppPaths.h"
#include "ExtGridFile.h"
#include "GridErrorTexts.h"
#include "Language.h"
#include "UnreadableFiles.h"

#include <QFileInfo>

#include <vector>

namespace {

// The width of a column nobody sized.
constexpr int kUnsizedWidth = 64;

} // namespace

void DesignFilterRuleWidths(ExtGridData& rules) {
    // Stops at the shorter of the five designed widths and the grid's columns. For example, column
    // 3 at 64 becomes 260, while a column at 65 is left as it is.
    for (int col = 0; col < int(std::size(kFilterRuleWidths)) && col < rules.ColCount(); ++col)
        if (rules.ColWidths(col) == kUnsizedWidth)
            rules.SetColWidths(col, kFilterRuleWidths[col]);
}

bool LoadFilters(MainState& state, const QString& path, QString* error) {
    const QString file = path.isEmpty() ? AppPaths::DataPath(kFilterRulesFile) : path;
    if (!QFileInfo::exists(file))
        return true;
    ExtGridData& grid = state.AdvFiltros;
    // The file holds the hidden columns as ordinary ones: show them for the load.
    grid.ShowHiddenColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    // Taken before the load replaces them. Only columns that existed before the load get their
    // widths back further down.
    std::vector<int> widths;
    for (int col = 0; col < grid.ColCount(); ++col)
        widths.push_back(grid.ColWidths(col));
    QString reason;
    // The save always writes the size line: an empty file is one whose last write failed.
    if (IsEmptyDataFile(file)) {
        reason = EmptyDataFileReason(ReadStoredLanguage());
    } else {
        try {
            ExtGridFile::LoadFromFile(grid, file);
        } catch (const EExtGridError& e) {
            reason = GridErrorText(e, ReadStoredLanguage());
        }
    }
    const bool ok = reason.isEmpty();
    // On failure the grid goes through resetGrid and the file is set aside, and the message handed
    // back is the one the caller shows.
    if (!ok) {
        MainState::resetGrid(grid);
        // The next rule edit would replace the file that could not be read.
        const QString message = SetAsideUnreadableFile(file, reason, ReadStoredLanguage());
        if (error)
            *error = message;
    }
    // A short file, or a reset grid, still gets FilterRule::Count columns, so the hidden indices
    // and the active column exist for the steps below.
    if (grid.ColCount() < FilterRule::Count)
        grid.SetColCount(FilterRule::Count);
    for (int col = 0; col < grid.ColCount() && col < int(widths.size()); ++col)
        grid.SetColWidths(col, widths[size_t(col)]);
    grid.HideColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    MainState::useTrueFalseChecks(grid);
    // Row 0 is skipped. Any value but Cleared, an empty cell included, becomes Ticked, so rows
    // from a file without that column start ticked.
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cells(FilterRule::Active, row) != StoredWord::Cleared)
            grid.SetCells(FilterRule::Active, row, QString::fromUtf16(StoredWord::Ticked));
        grid.AddCheckBox(FilterRule::Active, row, false, true);
    }
    NumberFilterRules(grid);
    return ok;
}

bool HoldsRule(const ExtGridData& rules, int row) {
    for (const int col : {FilterRule::FieldWord, FilterRule::ConditionWord, FilterRule::Content,
                          FilterRule::FieldIndex, FilterRule::ConditionIndex}) {
        if (!rules.CellIsEmpty(col, row))
            return true;
    }
    return false;
}

void NumberFilterRules(ExtGridData& rules) {
    rules.BeginUpdate();
    for (int row = rules.FixedRows(); row < rules.RowCount(); ++row) {
        // For example, row 3 with content gets "3", while a row holding only its active box gets
        // empty text. Only cells that change are written.
        const QString number = HoldsRule(rules, row) ? QString::number(row) : QString();
        if (rules.Cells(FilterRule::Number, row) != number)
            rules.SetCells(FilterRule::Number, row, number);
    }
    rules.EndUpdate();
}
