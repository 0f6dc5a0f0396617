#include "FilterRules.h"
#include "StoredWords.h"

#include "AppPaths.h"
#include "ExtGridFile.h"
#include "GridErrorTexts.h"
#include "Language.h"
#include "UnreadableFiles.h"

#include <QFileInfo>

bool LoadFilters(MainState& state, const QString& path, QString* error) {
    const QString file = path.isEmpty() ? AppPaths::DataPath(kFilterRulesFile) : path;
    if (!QFileInfo::exists(file))
        return true;
    ExtGridData& grid = state.AdvFiltros;
    // The file holds the hidden columns as ordinary ones: show them for the load.
    grid.ShowHiddenColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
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
    if (!ok) {
        MainState::ResetGrid(grid);
        // The next rule edit would replace the file that could not be read.
        const QString message = SetAsideUnreadableFile(file, reason, ReadStoredLanguage());
        if (error)
            *error = message;
    }
    if (grid.ColCount() < FilterRule::Count)
        grid.SetColCount(FilterRule::Count);
    grid.HideColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    MainState::UseTrueFalseChecks(grid);
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cells(FilterRule::Active, row) != StoredWord::Cleared)
            grid.SetCells(FilterRule::Active, row, QString::fromUtf16(StoredWord::Ticked));
        grid.AddCheckBox(FilterRule::Active, row, false, true);
    }
    return ok;
}

void ActivateFilterRow(MainState& state) {
    ExtGridData& grid = state.AdvFiltros;
    const int row = state.FilterRow;
    if (row < 1 || row >= grid.RowCount() || !grid.CellIsEmpty(FilterRule::Active, row))
        return;
    grid.SetCells(FilterRule::Active, row, QString::fromUtf16(StoredWord::Ticked));
    grid.AddCheckBox(FilterRule::Active, row, false, true);
}
