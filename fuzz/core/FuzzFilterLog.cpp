// Arbitrary bytes as a filter log file: loading, purging, reading every record, drawing the
// statistics, removing days and saving must neither crash nor hang, and a saved log must load
// back unchanged.
#include "FilterLog.h"
#include "LogStatistics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FilterLog log;
    log.setText(bytes, QDate(2024, 5, 20));
    for (qsizetype i = 0; i < log.size(); ++i) {
        const FilterLogRecord r = log.record(i);
        (void)r.when();
        (void)r.timeValue();
    }
    // The statistics count each record once at the most, and a removed day leaves no record.
    const LogStatistics stats = ComputeLogStatistics(log, QDate(2024, 5, 20));
    qint64 counted = 0;
    for (const KindCounts& day : stats.days)
        counted += qint64(day.deleted) + day.marked + day.accepted;
    if (counted != stats.total() || qsizetype(stats.records.size()) > log.size())
        std::abort();
    if (stats.firstDate.isValid()) {
        FilterLog trimmed = log;
        trimmed.removeDays(stats.firstDate, stats.lastDate);
        if (ComputeLogStatistics(trimmed, QDate(2024, 5, 20)).total() != 0)
            std::abort();
    }
    const QByteArray saved = log.toFileBytes();
    FilterLog again;
    again.setText(saved);
    if (again.toFileBytes() != saved)
        std::abort();

    // The same bytes as the fields of a new record: it stays one record of fifteen fields.
    const QString text = QString::fromLatin1(bytes);
    const qsizetype third = text.size() / 3;
    const QString line = FormatFilterLogRecord(text.first(third), text.sliced(third, third),
                                               text.sliced(2 * third), QDateTime(), 1);
    FilterLog one;
    one.appendLine(line);
    if (one.size() != 1 || one.line(0).count(u';') != kFilterLogFieldCount - 1)
        std::abort();
    return 0;
}
