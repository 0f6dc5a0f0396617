/*
 * Gathers the statistics figures in one pass over the log. Each line is split into byte-view
 * fields, then dated and sorted by kind. Records in the window are counted per day and per sender,
 * using hash maps keyed by views of the sender field. Afterwards the days are folded into calendar
 * months, and the senders are decoded and ordered.
 */
#include "LogStatistics.h"

#include "Cp1252.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace {

// Day numbers of 1 January of year 1 and 31 December 9999: the calendar a date can name.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;
constexpr int kMsecsPerDay = 86400000;

struct Totals {
    qint64 messages = 0;
    qint64 kilobytes = 0;
};

using SenderMap = std::unordered_map<std::string_view, Totals>;

std::string_view ViewOf(QByteArrayView bytes) {
    return {bytes.data(), static_cast<size_t>(bytes.size())};
}

qint64 ReadKilobytes(QByteArrayView field) {
    qint64 value = 0;
    const char* end = field.data() + field.size();
    const auto r = std::from_chars(field.data(), end, value);
    // Only a whole integer from 0 to kMaxLogKilobytes that fills the field counts: "12" gives 12,
    // while "12k", "-3" and "" give 0.
    if (field.isEmpty() || r.ec != std::errc() || r.ptr != end || value < 0 ||
        value > kMaxLogKilobytes)
        return 0;
    return value;
}

std::vector<SenderTotals> SortedSenders(const SenderMap& senders) {
    std::vector<SenderTotals> out;
    out.reserve(senders.size());
    for (const auto& [address, totals] : senders)
        out.push_back({Cp1252::Decode(QByteArrayView(address.data(), qsizetype(address.size()))),
                       totals.messages, totals.kilobytes});
    std::sort(out.begin(), out.end(), [](const SenderTotals& a, const SenderTotals& b) {
        // Case-insensitive order comes first, and plain comparison breaks ties, so "A@x" always
        // stands just before "a@x".
        const int c = a.address.compare(b.address, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.address < b.address;
    });
    return out;
}

} // namespace

bool ReadStatisticsRecord(QByteArrayView line, StatisticsRecord* record) {
    QByteArrayView fields[7];
    qsizetype start = 0;
    for (int f = 0; f < 7; ++f) {
        // Each field runs to the next ';' or to the line's end, and start then moves past it. A
        // line therefore needs at least six semicolons; with five, the seventh field's start is
        // beyond the size and the line is rejected.
        if (start > line.size())
            return false;
        qsizetype end = line.indexOf(';', start);
        if (end < 0)
            end = line.size();
        fields[f] = line.sliced(start, end - start);
        start = end + 1;
    }
    const std::optional<double> date = ReadLogNumber(fields[0]);
    // The bound of kLastDay + 1 still admits any fraction of the last day, such as 2958465.9.
    if (!date || *date < kFirstDay || *date >= kLastDay + 1)
        return false;
    QByteArrayView time = fields[1];
    if (time.size() >= 2 && time.front() == '"' && time.back() == '"')
        time = time.sliced(1, time.size() - 2);
    const std::optional<double> fraction = ReadLogNumber(time);
    if (!fraction || *fraction < 0 || *fraction >= 1)
        return false;
    record->day = static_cast<qint64>(std::floor(*date));
    // A fraction just under 1 rounds to 86400000, and the min holds it at 86399999; 0.5 gives
    // 43200000.
    record->msecs = std::min(kMsecsPerDay - 1, int(std::llround(*fraction * kMsecsPerDay)));
    // An empty or longer kind field becomes '?', which counts as no kind.
    record->kind = fields[2].size() == 1 ? fields[2].front() : '?';
    record->sender = fields[3];
    record->kilobytes = ReadKilobytes(fields[5]);
    return true;
}

int LogStatistics::dayIndex(QDate date) const {
    // For example, windowStart + 400 clamps to 365, and any date before the window clamps to 1.
    return int(std::clamp<qint64>(LogDayNumber(date) - windowStart, 1, kStatisticsDays));
}

QDate LogStatistics::dateOfDay(int day) const {
    return LogDate(windowStart + day);
}

LogStatistics ComputeLogStatistics(const FilterLog& log, QDate today) {
    LogStatistics s;
    s.windowStart = LogDayNumber(today) - kStatisticsDays;
    s.records.reserve(static_cast<size_t>(log.size()));
    SenderMap deleted, accepted;
    qint64 firstDay = 0, lastDay = 0;
    bool any = false;
    StatisticsRecord r;
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (!ReadStatisticsRecord(log.lineBytes(i), &r))
            continue;
        // Every readable record is listed for the log table, even one dated outside the window.
        s.records.push_back(i);
        // Day 0 and days after today lie outside the 365 counted days.
        const qint64 d = r.day - s.windowStart;
        if (d < 1 || d > kStatisticsDays)
            continue;
        KindCounts& counts = s.days[size_t(d)];
        SenderMap* senders = nullptr;
        // Only '0', '1' and '2' add to counts and senders. A record of any other kind in the
        // window still moves the first and last dates.
        switch (r.kind) {
        case '0':
            ++counts.deleted;
            ++s.deletedTotal;
            senders = &deleted;
            break;
        case '1':
            ++counts.marked;
            ++s.markedTotal;
            senders = &accepted; // marked but kept: the user accepted it
            break;
        case '2':
            ++counts.accepted;
            ++s.acceptedTotal;
            senders = &accepted;
            break;
        default:
            break;
        }
        if (senders) {
            Totals& t = (*senders)[ViewOf(r.sender)];
            ++t.messages;
            t.kilobytes += r.kilobytes;
        }
        firstDay = any ? std::min(firstDay, r.day) : r.day;
        lastDay = any ? std::max(lastDay, r.day) : r.day;
        any = true;
    }
    if (any) {
        s.firstDate = LogDate(firstDay);
        s.lastDate = LogDate(lastDay);
    }
    for (int d = 1; d <= kStatisticsDays; ++d) {
        // A month found at both ends of the window sums both parts. With today on 15 January,
        // January gathers 16 to 31 January of last year and 1 to 15 January of this year.
        KindCounts& month = s.months[size_t(s.dateOfDay(d).month())];
        month.deleted += s.days[size_t(d)].deleted;
        month.marked += s.days[size_t(d)].marked;
        month.accepted += s.days[size_t(d)].accepted;
    }
    s.deletedSenders = SortedSenders(deleted);
    s.acceptedSenders = SortedSenders(accepted);
    return s;
}
