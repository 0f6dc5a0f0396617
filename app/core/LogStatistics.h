// The figures the statistics window draws from the filter log: messages per day of the last
// 365 days and per calendar month by kind, the totals, the senders of deleted and of kept
// messages with their message counts and kilobytes, and which log lines are records at all.
//
// One pass over the log's bytes, without a string per record: the log can hold a million
// records. Senders are grouped by their exact address through a hash, then ordered without
// regard to letter case (addresses that differ only in case stand next to each other, each
// with its own totals).
#pragma once

#include "FilterLog.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kStatisticsDays = 365;
// The largest size a record may give (about 2 TiB, the largest a grid cell counts): a sender's
// kilobytes are summed over records, and what no message can weigh is a damaged field.
inline constexpr qint64 kMaxLogKilobytes = 2147483647;

struct KindCounts {
    quint32 deleted = 0;
    quint32 marked = 0;
    quint32 accepted = 0;

    bool operator==(const KindCounts&) const = default;
};

struct SenderTotals {
    QString address;
    qint64 messages = 0;
    qint64 kilobytes = 0;
};

// One record line read for the statistics: the date's day number, the time of day in
// milliseconds, the kind byte ('0', '1', '2' or anything else) and the size in kilobytes.
struct StatisticsRecord {
    qint64 day = 0;
    int msecs = 0;
    char kind = 0;
    qint64 kilobytes = 0;
    QByteArrayView sender;
};

// Reads one log line as the statistics take it. A line is not a record (false) when its date
// or its time cannot be read, the date lies outside the calendar, or it has fewer than the
// seven fields the program writes. The time may use "." or "," as its decimal separator; a
// size that is no integer from 0 to kMaxLogKilobytes counts as 0.
bool ReadStatisticsRecord(QByteArrayView line, StatisticsRecord* record);

struct LogStatistics {
    // Day number of `WindowStart`: today minus 365. Day d (1 .. 365) of `days` counts the
    // records dated WindowStart + d; entry 0 stays empty.
    qint64 windowStart = 0;
    std::array<KindCounts, kStatisticsDays + 1> days{};
    // Calendar months 1 (January) to 12, gathered from `days`; entry 0 stays empty.
    std::array<KindCounts, 13> months{};
    qint64 deletedTotal = 0;
    qint64 markedTotal = 0;
    qint64 acceptedTotal = 0;
    // The log lines that are records, in log order (the rows of the log table).
    std::vector<qsizetype> records;
    // Dates of the first and last record inside the window; invalid when none lies there.
    QDate firstDate;
    QDate lastDate;
    // Senders of deleted messages, and of the marked and accepted ones, in address order.
    std::vector<SenderTotals> deletedSenders;
    std::vector<SenderTotals> acceptedSenders;

    qint64 total() const { return deletedTotal + markedTotal + acceptedTotal; }
    // The day of the window (1 .. 365) that a date falls on, clamped to the window.
    int dayIndex(QDate date) const;
    QDate dateOfDay(int day) const;
};

LogStatistics ComputeLogStatistics(const FilterLog& log, QDate today);
