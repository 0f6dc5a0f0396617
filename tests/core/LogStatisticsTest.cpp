// The statistics drawn from the filter log, and removing whole days from it.
#include "LogStatistics.h"

#include <gtest/gtest.h>

namespace {

const QDate kToday(2024, 5, 20);

QString Line(QDate date, const char* kind, const char* sender, int kb, const char* time = "0.5") {
    return QStringLiteral("%1;\"%2\";%3;%4;Conta;%5;x;;;;;;;;")
        .arg(LogDayNumber(date))
        .arg(QLatin1String(time), QLatin1String(kind), QString::fromUtf8(sender))
        .arg(kb);
}

FilterLog LogOf(const QStringList& lines) {
    FilterLog log;
    for (const QString& l : lines)
        log.appendLine(l);
    return log;
}

TEST(LogStatistics, CountsDaysMonthsTotalsAndSenders) {
    const FilterLog log = LogOf({
        Line(kToday, "0", "spam@x.com", 10), Line(kToday, "2", "spam@x.com", 3),
        Line(kToday.addDays(-1), "1", "ana@y.com", 5),
        Line(kToday.addDays(-1), "2", "Ana@y.com", 7),
        Line(kToday.addDays(-40), "2", "ana@y.com", 1),
        Line(kToday, "9", "other@z.com", 1), // an unknown kind counts nowhere
    });
    const LogStatistics s = ComputeLogStatistics(log, kToday);
    EXPECT_EQ(s.windowStart, LogDayNumber(kToday) - 365);
    EXPECT_EQ(s.days[365], (KindCounts{1, 0, 1}));
    EXPECT_EQ(s.days[364], (KindCounts{0, 1, 1}));
    EXPECT_EQ(s.days[325], (KindCounts{0, 0, 1}));
    EXPECT_EQ(s.months[5], (KindCounts{1, 1, 2}));
    EXPECT_EQ(s.months[4], (KindCounts{0, 0, 1}));
    EXPECT_EQ(s.deletedTotal, 1);
    EXPECT_EQ(s.markedTotal, 1);
    EXPECT_EQ(s.acceptedTotal, 3);
    EXPECT_EQ(s.records.size(), 6u);
    EXPECT_EQ(s.firstDate, kToday.addDays(-40));
    EXPECT_EQ(s.lastDate, kToday);

    // One sender deleted once and kept once is listed once in each list.
    ASSERT_EQ(s.deletedSenders.size(), 1u);
    EXPECT_EQ(s.deletedSenders[0].address, "spam@x.com");
    EXPECT_EQ(s.deletedSenders[0].messages, 1);
    EXPECT_EQ(s.deletedSenders[0].kilobytes, 10);
    // Addresses that differ in case stand together, each with its own totals; marked messages
    // count as kept.
    ASSERT_EQ(s.acceptedSenders.size(), 3u);
    EXPECT_EQ(s.acceptedSenders[0].address, "Ana@y.com");
    EXPECT_EQ(s.acceptedSenders[0].messages, 1);
    EXPECT_EQ(s.acceptedSenders[1].address, "ana@y.com");
    EXPECT_EQ(s.acceptedSenders[1].messages, 2);
    EXPECT_EQ(s.acceptedSenders[1].kilobytes, 6);
    EXPECT_EQ(s.acceptedSenders[2].address, "spam@x.com");
}

TEST(LogStatistics, SkipsWhatIsNoRecordAndWhatLiesOutsideTheWindow) {
    const FilterLog log = LogOf({
        QStringLiteral("garbage"),
        QStringLiteral("abc;\"0.5\";0;a@b;c;1;b;;;;;;;;"),      // no date
        Line(kToday, "0", "a@b", 1, "noon"),                    // no time
        Line(kToday, "0", "a@b", 1, "1.5"),                     // no time of day
        QStringLiteral("99999999;\"0.5\";0;a@b;c;1;b;;;;;;;;"), // beyond the calendar
        QStringLiteral("45432;\"0.5\";0;a@b"),                  // too few fields
        Line(kToday.addDays(-365), "0", "old@b", 1),            // day 0 of the window
        Line(kToday.addDays(1), "0", "future@b", 1),            // after today
        Line(kToday, "0", "comma@b", 2, "0,75"),                // a decimal comma
        Line(kToday, "0", "size@b", -4),                        // a size below 0 is 0
    });
    const LogStatistics s = ComputeLogStatistics(log, kToday);
    // The last four are records; only the last two lie inside the window.
    EXPECT_EQ(s.records, (std::vector<qsizetype>{6, 7, 8, 9}));
    EXPECT_EQ(s.deletedTotal, 2);
    EXPECT_EQ(s.days[365].deleted, 2u);
    EXPECT_EQ(s.firstDate, kToday);
    ASSERT_EQ(s.deletedSenders.size(), 2u);
    EXPECT_EQ(s.deletedSenders[1].kilobytes, 0);

    StatisticsRecord r;
    ASSERT_TRUE(ReadStatisticsRecord(log.lineBytes(8), &r));
    EXPECT_EQ(r.msecs, 18 * 3600 * 1000);
}

// A damaged log may give any size: past what a message can weigh it counts as 0, so a sender's
// sum stays bounded (two sizes of 8e18 once overflowed it).
TEST(LogStatistics, SizesPastTheirBoundCountAsZero) {
    const QString day = QString::number(LogDayNumber(kToday));
    const FilterLog log = LogOf({
        day + QStringLiteral(";\"0.5\";0;a@b;c;8000000000000000000;b;;;;;;;;"),
        day + QStringLiteral(";\"0.6\";0;a@b;c;8000000000000000000;b;;;;;;;;"),
        day + QStringLiteral(";\"0.7\";0;a@b;c;%1;b;;;;;;;;").arg(kMaxLogKilobytes),
        day + QStringLiteral(";\"0.8\";0;a@b;c;%1;b;;;;;;;;").arg(kMaxLogKilobytes + 1),
    });
    const LogStatistics s = ComputeLogStatistics(log, kToday);
    ASSERT_EQ(s.deletedSenders.size(), 1u);
    EXPECT_EQ(s.deletedSenders[0].messages, 4);
    EXPECT_EQ(s.deletedSenders[0].kilobytes, kMaxLogKilobytes);
}

TEST(LogStatistics, AnEmptyWindowHasNoDatesAndDaysClampToTheWindow) {
    const LogStatistics s =
        ComputeLogStatistics(LogOf({Line(kToday.addDays(-400), "0", "a@b", 1)}), kToday);
    EXPECT_FALSE(s.firstDate.isValid());
    EXPECT_EQ(s.total(), 0);
    EXPECT_EQ(s.records.size(), 1u);
    EXPECT_EQ(s.dayIndex(kToday.addDays(-1000)), 1);
    EXPECT_EQ(s.dayIndex(kToday.addDays(5)), 365);
    EXPECT_EQ(s.dateOfDay(365), kToday);
}

TEST(LogStatistics, ADayOfTenThousandRecords) {
    FilterLog log;
    for (int i = 0; i < 10000; ++i)
        log.appendLine(Line(kToday.addDays(-2), i % 2 ? "0" : "2",
                            qPrintable(QStringLiteral("s%1@d").arg(i % 100)), 1));
    const LogStatistics s = ComputeLogStatistics(log, kToday);
    EXPECT_EQ(s.days[363], (KindCounts{5000, 0, 5000}));
    EXPECT_EQ(s.deletedSenders.size(), 50u);
    EXPECT_EQ(s.deletedSenders[0].messages, 100);
}

TEST(FilterLogDays, RemovesEveryRecordOfTheDaysWhereverItStands) {
    FilterLog log = LogOf({
        Line(kToday.addDays(-3), "0", "a@b", 1),
        Line(kToday.addDays(-2), "0", "b@b", 1),
        Line(kToday.addDays(-3), "0", "c@b", 1),
        QStringLiteral("unreadable;\"0.5\";0;d@b;c;1;b;;;;;;;;"),
        Line(kToday.addDays(-1), "0", "e@b", 1),
        QString::number(LogDayNumber(kToday.addDays(-3))) + QStringLiteral(".9;\"0\";0;f@b;;;"),
    });
    EXPECT_EQ(log.removeDays(kToday.addDays(-3), kToday.addDays(-3)), 3);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log.line(0).contains(u"b@b"));
    EXPECT_TRUE(log.line(1).startsWith(u"unreadable"));
    EXPECT_TRUE(log.line(2).contains(u"e@b"));
    EXPECT_EQ(log.toFileBytes().count("\r\n"), 3);
    EXPECT_EQ(log.removeDays(kToday, kToday), 0);
    EXPECT_EQ(log.removeDays(kToday.addDays(-10), kToday), 2);
    EXPECT_EQ(log.size(), 1);
}

} // namespace
