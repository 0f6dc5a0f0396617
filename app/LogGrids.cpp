/*
 * Writes chosen filter log lines into an ExtGridData grid, either as the log table with a header
 * row or as the full log without one. Both builders fill inside BeginUpdate and EndUpdate and
 * share FillRows. FillRows decodes each line's date, time and size from its statistics bytes and
 * takes the text fields from the parsed record.
 */
#include "LogGrids.h"

#include "ExtGridData.h"
#include "LogStatistics.h"
#include "StatisticsTexts.h"

#include <QTime>

#include <climits>

namespace {

// Entry i of records lands on grid row firstRow + i, so a firstRow of 1 leaves row 0 for the
// column headers.
void FillRows(ExtGridData& grid, const FilterLog& log, const std::vector<qsizetype>& records,
              int firstRow, const QString& timeFormat, bool extras) {
    for (size_t i = 0; i < records.size(); ++i) {
        const qsizetype line = records[i];
        const int row = firstRow + int(i);
        StatisticsRecord figures;
        ReadStatisticsRecord(log.lineBytes(line), &figures);
        const FilterLogRecord r = log.record(line);
        grid.SetCells(0, row, LogDate(figures.day).toString(QStringLiteral("dd/MM/yyyy")));
        grid.SetCells(1, row, QTime::fromMSecsSinceStartOfDay(figures.msecs).toString(timeFormat));
        grid.SetCells(2, row, r.kind);
        grid.SetCells(3, row, r.sender);
        grid.SetCells(4, row, r.account);
        // Kilobytes are capped at INT_MAX because the cell stores an int.
        grid.SetCellAsInteger(5, row, int(std::min<qint64>(figures.kilobytes, INT_MAX)));
        grid.SetCells(6, row, r.domain);
        if (extras)
            for (int e = 0; e < int(r.extra.size()); ++e)
                grid.SetCells(7 + e, row, r.extra[size_t(e)]);
    }
}

} // namespace

void FillLogGrid(ExtGridData& grid, const FilterLog& log, const std::vector<qsizetype>& records,
                 Language language) {
    grid.EnableHTML = false;
    grid.BeginUpdate();
    grid.SetColCount(kFilterLogFieldCount);
    grid.SetFixedCols(0);
    // The grid gets one row more than there are records, for the header row, capped at INT_MAX;
    // for example, 3 records make 4 rows.
    grid.SetRowCount(int(std::min<size_t>(records.size() + 1, size_t(INT_MAX))));
    grid.SetFixedRows(1);
    grid.ColumnHeaders = StatisticsTexts::LogHeaders(language);
    grid.ApplyColumnHeaders();
    FillRows(grid, log, records, 1, QStringLiteral("HH:mm"), true);
    grid.HideColumns(7, kFilterLogFieldCount - 1);
    grid.EndUpdate();
}

void FillFullLogGrid(ExtGridData& grid, const FilterLog& log,
                     const std::vector<qsizetype>& records) {
    grid.EnableHTML = false;
    grid.BeginUpdate();
    grid.SetColCount(7);
    grid.SetFixedCols(0);
    // At least one row is kept, so an empty records list still gives a one-row grid.
    grid.SetRowCount(int(std::min<size_t>(std::max<size_t>(records.size(), 1), size_t(INT_MAX))));
    grid.SetFixedRows(0);
    FillRows(grid, log, records, 0, QStringLiteral("HH:mm:ss"), false);
    grid.EndUpdate();
}
