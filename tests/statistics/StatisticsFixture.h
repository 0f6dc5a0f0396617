// What the statistics tests share: a fixed today, log lines made to order, and the statistics
// window opened from the main window's side bar with a handler that looks at it.
#pragma once

#include "MainWindowFixture.h"

#include "Clock.h"
#include "FilterLog.h"
#include "UEstati.h"

#include <functional>

inline const QDate kToday(2024, 5, 20);

// One record as the program writes it, on a day relative to today.
inline QString LogLine(int daysAgo, const char* kind, const QString& sender, int kb = 1,
                       const char* time = "0.5") {
    const QDate date = kToday.addDays(-daysAgo);
    return QStringLiteral("%1;\"%2\";%3;%4;Casa;%5;%6;;;;;;;;")
        .arg(LogDayNumber(date))
        .arg(QLatin1String(time), QLatin1String(kind), sender)
        .arg(kb)
        .arg(LogSenderDomain(sender));
}

inline void SetLog(TFmain& window, const QStringList& lines) {
    FilterLog& log = window.state().Log;
    log.clear();
    for (const QString& line : lines)
        log.appendLine(line);
}

// A main window in a program folder of its own, today fixed, the boxes answered by a script,
// and the log given.
struct StatisticsSetup {
    explicit StatisticsSetup(const QStringList& log, bool english = false) {
        window.show();
        if (english)
            window.English1Click();
        SetLog(window, log);
    }

    Clock::ScopedFixed clock{QDateTime(kToday, QTime(9, 0))};
    ProgramFolder folder;
    ScriptedPrompter answers;
    ScopedPrompter use{answers};
    TFmain window;
};

// Opens the statistics as the side bar does and hands the window to `look` while it is open.
inline void OpenStatistics(TFmain& window, ScriptedPrompter& answers,
                           const std::function<void(TFEstati&)>& look) {
    bool seen = false;
    answers.queueDialog([&](QDialog& dialog) {
        auto* statistics = qobject_cast<TFEstati*>(&dialog);
        QVERIFY(statistics);
        seen = true;
        look(*statistics);
    });
    window.Outlook1ItemClick(TFmain::pageCaption(TFmain::PageChart, window.LanguageFlag()));
    QVERIFY(seen);
}
