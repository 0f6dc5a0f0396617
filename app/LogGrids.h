// The filter log as grids, for what takes a grid (printing, the HTML page and the workbook):
// the log table as the statistics window shows it, and the whole log as the workbook keeps it.
#pragma once

#include "FilterLog.h"
#include "Language.h"

#include <vector>

class ExtGridData;

// The log table: a title row, then one row per record line given: date "dd/mm/yyyy", time
// "HH:MM", kind, sender, account, kilobytes, domain, and the eight further fields in hidden
// columns. Plain text. Raises EExtGridError when the grid cannot hold that many rows.
void FillLogGrid(ExtGridData& grid, const FilterLog& log, const std::vector<qsizetype>& records,
                 Language language);
// The whole log, no title row: date "dd/mm/yyyy", time "HH:MM:SS", kind, sender, account,
// kilobytes, domain.
void FillFullLogGrid(ExtGridData& grid, const FilterLog& log,
                     const std::vector<qsizetype>& records);
