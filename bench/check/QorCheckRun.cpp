/*
 * Runs one complete mail check in the offscreen main window, inside a temporary program folder,
 * and prints how long it took and how much memory it used. The steps must come in order. The
 * message filter is installed before the application exists. The folder, its configuration path
 * and the shipped data are set up before the window is built. The scripted prompter is in place
 * before anything can ask a question. The account, user rules and black list go into the window's
 * state before the read action is triggered. A local event loop then waits for checkFinished or
 * for the timeout. Whichever comes first decides whether the run counts as completed.
 */
#include "QorCheckRun.h"

#include "Accounts.h"
#include "AppPaths.h"
#include "BenchMailbox.h"
#include "MailCheck.h"
#include "QorApplication.h"
#include "ScriptedPrompter.h"
#include "StoredWords.h"
#include "UQor50.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <sys/resource.h>

namespace {

// Longest a check may take before the run counts as failed.
constexpr int kCheckTimeoutMs = 15 * 60 * 1000;

// The account as the account form leaves it, with its password stored.
void AddAccount(MainState& state, const QorCheckSettings& settings) {
    // If the grid's last row already has a name, a row is appended; otherwise the empty last row
    // is reused. For example, with three rows and row 2 named, the grid grows to four and row 3 is
    // filled.
    ExtGridData& accounts = state.AdvContas;
    if (!accounts.CellIsEmpty(AccountRow::Name, accounts.RowCount() - 1))
        accounts.SetRowCount(accounts.RowCount() + 1);
    const int row = accounts.RowCount() - 1;
    AddAccountRow(accounts, state.LanguageFlag);
    accounts.SetCells(AccountRow::Name, row, QStringLiteral("Bench"));
    accounts.SetCells(AccountRow::UserName, row, settings.user);
    accounts.SetCells(AccountRow::Pop3Server, row, settings.host);
    accounts.SetCells(AccountRow::SmtpServer, row, settings.host);
    accounts.SetCells(AccountRow::Address, row, QStringLiteral("user@example.net"));
    accounts.SetCells(AccountRow::Origin, row, Pick(Language::Portuguese, kUserOrigin));
    accounts.SetCells(AccountRow::WebMail, row, QString::fromUtf16(StoredWord::WebMailNo));
    SetAccountPassword(accounts, row, settings.password, state.LanguageFlag);
}

// The offscreen platform says at every window it shows that it cannot propagate size hints; the
// benchmark's output stays readable without it.
QtMessageHandler g_previousHandler = nullptr;

// Drops every note that mentions propagateSizeHints. Other messages go to the handler that was
// installed before, or straight to stderr when there was none.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("propagateSizeHints")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Peak resident size of this whole process since it started, so it also covers building the window
// and the folder.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

// The resident memory now, in kilobytes.
long ResidentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   12345 kB" becomes "12345 kB" after mid(6) and trimming, and its
    // first space-separated field gives 12345. The function returns 0 when the file cannot be
    // opened or has no such line.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

int RunQorCheck(int argc, char** argv, const QorCheckSettings& settings) {
    // Installed before QorApplication is constructed so that notes raised while the platform
    // starts are filtered too.
    g_previousHandler = qInstallMessageHandler(QuietOffscreenNotes);
    QorApplication app(argc, argv);
    QTemporaryDir program;
    if (!program.isValid()) {
        std::fprintf(stderr, "cannot make a program folder\n");
        return 1;
    }
    AppPaths::ScopedAppDir appDir(program.path());
    // The user's configuration folder too is the run's own: the main window adopts (and
    // removes) the column widths that earlier versions kept there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(program.path() + QStringLiteral("/config")));
    QString error;
    if (!AppPaths::SeedShippedData(settings.shippedData, program.path(), &error) ||
        !AppPaths::MakeConfDir(&error)) {
        std::fprintf(stderr, "cannot prepare the program folder: %s\n", qPrintable(error));
        return 1;
    }
    ScriptedPrompter prompter;
    ScopedPrompter scopedPrompter(prompter);

    TFmain window;
    window.show();
    MainState& state = window.state();
    AddAccount(state, settings);
    AddBenchUserRules(state);
    state.MyList.assign(BenchBlackList(settings.blackListSize));

    // Stays empty when the timeout quits the loop first. An empty optional never equals Completed,
    // so a timed-out run fails below.
    std::optional<MailCheck::Outcome> outcome;
    QEventLoop loop;
    QObject::connect(&window.check(), &MailCheck::checkFinished, &loop, [&](MailCheck::Outcome o) {
        outcome = o;
        loop.quit();
    });
    QTimer::singleShot(kCheckTimeoutMs, &loop, &QEventLoop::quit);

    const long startKb = ResidentKilobytes();
    QElapsedTimer clock;
    clock.start();
    window.Bpegar->trigger(); // "Ler mensagens"
    // If checkFinished fired during trigger(), outcome is already set and the loop has nothing
    // left to wait for. Running it anyway would block until the timeout.
    if (!outcome)
        loop.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    const int read = int(state.BodyTexts.size()) - 1;
    std::printf("seconds %.6f\nmessages %d\nmarked %d\nstart_kb %ld\npeak_kb %ld\n", seconds, read,
                state.MarkedCount, startKb, PeakKilobytes());
    for (const QString& text : prompter.texts())
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
    // The run fails on any outcome other than Completed, including none at all, and also when the
    // prompter recorded any message box.
    if (outcome != MailCheck::Outcome::Completed || !prompter.texts().isEmpty()) {
        std::fprintf(stderr, "the check did not complete\n");
        return 1;
    }
    return 0;
}
