/*
 * Checks the filter log's record line: fifteen ;-separated fields, with the date as a day number
 * and the time as a quoted fraction of a day. Separators, quotes and line ends inside fields
 * become spaces. Numbers are read with either decimal separator, and anything that is not wholly a
 * finite number is rejected. Loading purges records older than 90 days in one pass, keeps
 * unreadable ones, drops blank lines and accepts any line end. Saving writes each line with CR LF,
 * so a reload gives the same bytes.
 */
#include "FilterLog.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// This is 18:00 on day number 45432, the fixed now of the cases; the time field of 0.75 is 18 of
// 24 hours.
const QDateTime kNow(QDate(2024, 5, 20), QTime(18, 0, 0));

// Builds a record for the given day number. The default rest carries the other 14 separators, time
// 0.5 and kind 2.
QByteArray LogLine(qint64 day, const char* rest = ";\"0.5\";2;a@b.c;conta;3;b.c;;;;;;;;") {
    return QByteArray::number(day) + rest;
}

TEST(FilterLog, RecordFormat) {
    const QString line =
        FormatFilterLogRecord(kLogKindAccepted, u"joao@example.com.br", u"Conta", kNow, 12);
    EXPECT_EQ(line, "45432;\"0.75\";2;joao@example.com.br;Conta;12;example.com.br;;;;;;;;");
    EXPECT_EQ(line.count(u';'), 14);

    const FilterLogRecord r = ParseFilterLogRecord(line);
    EXPECT_EQ(r.date, "45432");
    EXPECT_EQ(r.time, "0.75");
    EXPECT_EQ(r.kind, "2");
    EXPECT_EQ(r.sender, "joao@example.com.br");
    EXPECT_EQ(r.account, "Conta");
    EXPECT_EQ(r.kilobytes, "12");
    EXPECT_EQ(r.domain, "example.com.br");
    EXPECT_EQ(r.when(), kNow);

    // A sender without "@" has no domain; a time close to midnight keeps 15 digits.
    const QString noAt = FormatFilterLogRecord(kLogKindDeleted, u"nobody", u"x",
                                               QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1)), 0);
    // Day 0 is 30 December 1899, and one second is 1/86400 of a day, about 1.1574e-05. Without an
    // @, the domain field reads Não encontrado.
    EXPECT_EQ(noAt, QString::fromUtf8("0;\"1.15740740740741e-05\";0;nobody;x;0;Não encontrado;;;;"
                                      ";;;;"));
    EXPECT_EQ(ParseFilterLogRecord(noAt).when(), QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1)));
}

TEST(FilterLog, FieldsCannotForgeOrShiftRecords) {
    FilterLog log;
    log.AddFilterLogRecord(kLogKindMarked, u"evil;\"x\"@a.b\r\n45000;\"0\";0;forged", u"acc;2",
                           kNow, 1, {"e;1", "e\n2"});
    ASSERT_EQ(log.size(), 1);
    const QString line = log.line(0);
    EXPECT_EQ(line.count(u';'), 14);
    EXPECT_EQ(line.count(u'"'), 2);
    const FilterLogRecord r = log.record(0);
    // Each ;, quote and line-end character becomes a space, so the CR LF turns into two spaces;
    // the domain is what follows the @.
    EXPECT_EQ(r.sender, "evil  x @a.b  45000  0  0 forged");
    EXPECT_EQ(r.domain, "a.b  45000  0  0 forged");
    EXPECT_EQ(r.account, "acc 2");
    EXPECT_EQ(r.extra[0], "e 1");
    EXPECT_EQ(r.extra[1], "e 2");
    // Only the record's own line end reaches the file bytes.
    EXPECT_EQ(log.toFileBytes().count("\r\n"), 1);
}

TEST(FilterLog, ReadsNumbersWithEitherDecimalSeparator) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"45432", 45432},       {" 45432 ", 45432},    {"0.25", 0.25},
                 {"0,25", 0.25},         {"+1,5E-5", 1.5e-5},   {"-3", -3},
                 {"", std::nullopt},     {"abc", std::nullopt}, {"1.2.3", std::nullopt},
                 {"12x", std::nullopt},  {"nan", std::nullopt}, {"inf", std::nullopt},
                 {"1e999", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The byte and string forms must agree on every case.
        EXPECT_EQ(ReadLogNumber(QByteArrayView(c.text)), c.value);
        EXPECT_EQ(ReadLogNumber(QString::fromLatin1(c.text)), c.value);
    }
    FilterLogRecord r = ParseFilterLogRecord(u"45432;\"0,5\";2");
    // A comma decimal in the time reads as half a day, 12:00. Fields past the third are absent and
    // read as empty.
    EXPECT_EQ(r.when(), QDateTime(QDate(2024, 5, 20), QTime(12, 0)));
    EXPECT_EQ(r.sender, "");
}

// The 90-day purge: a record exactly 90 days old stays, 91 days goes; an unreadable date stays;
// blank lines go; every line end is accepted.
TEST(FilterLog, LoadDropsOldRecordsInOnePass) {
    const qint64 today = LogDayNumber(kNow.date());
    QByteArray file;
    file += LogLine(today - 91) + "\r\n";
    file += LogLine(today - 90) + "\r\n";
    file += "\r\n   \r\n";
    file += "garbage;\"x\";2\n";
    file += LogLine(today - 200) + "\r";
    file += LogLine(today - 91, ".5;\"0\";1") + "\r"; // 90.5 days: more than 90
    file += LogLine(today) + "\n";
    file += LogLine(today + 3);

    QTemporaryDir dir;
    const QString path = dir.filePath("Filter.log");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();

    Clock::ScopedFixed clock(kNow);
    FilterLog log;
    ASSERT_TRUE(log.LoadFilterLog(path));
    // Kept: the 90-day record, the garbage line, today and a future date. Blank and
    // whitespace-only lines and the three older records go.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log.lineBytes(0), LogLine(today - 90));
    EXPECT_EQ(log.lineBytes(1), "garbage;\"x\";2");
    EXPECT_EQ(log.lineBytes(2), LogLine(today));
    EXPECT_EQ(log.lineBytes(3), LogLine(today + 3));

    // A later purge on the same log, a day further on, drops the oldest one.
    EXPECT_EQ(log.purge(kNow.date().addDays(1)), 1);
    EXPECT_EQ(log.size(), 3);
    EXPECT_EQ(log.lineBytes(0), "garbage;\"x\";2");

    log.AddFilterLogRecord(kLogKindDeleted, u"s@x.y", u"a", kNow, 7);
    ASSERT_TRUE(log.SaveFilterLog(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();
    // Every line is written with CR LF, whatever it came with. The new record is formatted at
    // kNow, with domain x.y.
    EXPECT_EQ(saved, "garbage;\"x\";2\r\n" + LogLine(today) + "\r\n" + LogLine(today + 3) +
                         "\r\n45432;\"0.75\";0;s@x.y;a;7;x.y;;;;;;;;\r\n");

    FilterLog again;
    ASSERT_TRUE(again.LoadFilterLog(path));
    EXPECT_EQ(again.toFileBytes(), saved);
}

TEST(FilterLog, AcceptsEveryLineEnd) {
    const struct {
        const char* text;
        std::vector<QByteArray> lines;
    } cases[] = {
        {"", {}},
        {"a;1", {"a;1"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\r\nb\n\n\t \n", {"a", "b"}},
        {"\r\n\r\n", {}},
    };
    // CR CR LF yields no empty line, and a tab-and-space line counts as blank, so neither adds a
    // record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FilterLog log;
        log.setText(QByteArray(c.text));
        ASSERT_EQ(log.size(), qsizetype(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(log.lineBytes(qsizetype(i)), c.lines[i]);
    }
}

TEST(FilterLog, MissingFileAndFailedSave) {
    QTemporaryDir dir;
    FilterLog log;
    log.appendLine(u"stale");
    // A missing file loads as success and leaves the log empty, dropping what was already in it.
    EXPECT_TRUE(log.LoadFilterLog(dir.filePath("none.log")));
    EXPECT_TRUE(log.isEmpty());

    // A save into a folder that does not exist fails with a reason.
    log.appendLine(u"1;\"0\";2;a;b;1;c;;;;;;;;");
    QString error;
    // The folder is not created, so the save fails and fills error.
    EXPECT_FALSE(log.SaveFilterLog(dir.filePath("missing/Filter.log"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
