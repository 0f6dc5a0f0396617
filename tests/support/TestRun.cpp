/*
 * Turns a GoogleTest or QtTest run into one exit code through Conclude, where any failure takes
 * precedence over skips. For QtTest the skip count is read back from a plain-text copy of the
 * report written to a temporary file.
 */
#include "TestRun.h"

#include "Peers.h"

#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace QorTest {

namespace {

// For example, no failure and 3 skips gives SkippedExitCode, or 1 when QOR_REQUIRE_PEERS=1.
int Conclude(bool failed, int skipped) {
    if (failed)
        return 1;
    if (skipped == 0)
        return 0;
    if (PeersRequired()) {
        std::fprintf(stderr,
                     "%d test(s) skipped, and QOR_REQUIRE_PEERS=1 requires every test to run\n",
                     skipped);
        return 1;
    }
    return SkippedExitCode;
}

} // namespace

int RunGoogleTests(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const bool failed = RUN_ALL_TESTS() != 0;
    return Conclude(failed, testing::UnitTest::GetInstance()->skipped_test_count());
}

int RunQtTest(QObject& test, int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // QtTest tells its skips only in its report: a second copy of the plain-text report goes
    // to a file, where the totals line is read back.
    QTemporaryFile tally;
    // Without the file the skips cannot be counted, so the result rests on failures alone.
    if (!tally.open())
        return QTest::qExec(&test, args) == 0 ? 0 : 1;
    // Any -o replaces QtTest's default output to stdout, so the console report is asked for again
    // unless the caller chose an output of its own.
    if (!args.contains(QStringLiteral("-o")))
        args << QStringLiteral("-o") << QStringLiteral("-,txt");
    args << QStringLiteral("-o") << tally.fileName() + QStringLiteral(",txt");
    const int failures = QTest::qExec(&test, args);

    QFile report(tally.fileName());
    int skipped = 0;
    if (report.open(QIODevice::ReadOnly)) {
        static const QRegularExpression totals(
            QStringLiteral(R"(Totals: \d+ passed, \d+ failed, (\d+) skipped)"));
        const QRegularExpressionMatch m = totals.match(QString::fromUtf8(report.readAll()));
        if (m.hasMatch())
            skipped = m.captured(1).toInt();
    }
    return Conclude(failures != 0, skipped);
}

} // namespace QorTest
