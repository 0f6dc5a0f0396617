/*
 * Sets up a MailCheck over a temporary program folder and records what it reports, so tests can
 * drive it and inspect the result. The constructor connects each MailCheck signal to a lambda that
 * stores the value in a member field. runCheck and runDeletion start an operation and turn the
 * event loop until the matching finished signal fills its optional. The inbox helpers scan
 * state.Adv from row 1. MakeMessage pads a message to an exact byte count.
 */
#include "MailCheckHarness.h"

#include "Accounts.h"

#include <QTest>

namespace {

// Only the time-out is set and every other session option keeps its default, so the int
// constructor can delegate to the options one.
Pop3SessionOptions WithTimeout(int timeoutMs) {
    Pop3SessionOptions session;
    session.timeoutMs = timeoutMs;
    return session;
}

} // namespace

MailCheckHarness::MailCheckHarness(quint16 port, int timeoutMs, Pop3Trust trust)
    : MailCheckHarness(port, WithTimeout(timeoutMs), std::move(trust)) {}

// The initializers depend on declaration order in the header: m_dir comes before m_appDir, state
// before classifier, and prompter before m_scopedPrompter.
MailCheckHarness::MailCheckHarness(quint16 port, const Pop3SessionOptions& session, Pop3Trust trust)
    : m_appDir(m_dir.path()), m_scopedPrompter(prompter),
      classifier(state, m_dir.path() + QStringLiteral("/Attachs/")) {
    AppPaths::MakeConfDir();
    MailCheck::Options options;
    options.port = port;
    options.session = session;
    options.trust = trust;
    check = std::make_unique<MailCheck>(state, classifier, options);
    // These lambdas capture this and write into fields, which is why the destructor destroys check
    // before those fields go.
    QObject::connect(check.get(), &MailCheck::statusTextChanged,
                     [this](int panel, const QString& text) { m_status[panel] = text; });
    QObject::connect(check.get(), &MailCheck::inboxContextMenuEnabled,
                     [this](bool on) { m_contextMenu = on; });
    QObject::connect(check.get(), &MailCheck::accountsPageRequested,
                     [this] { m_accountsPage = true; });
    // Every change is appended, so tests see the whole sequence and not just the last value.
    QObject::connect(check.get(), &MailCheck::busyChanged, [this](bool on) { m_busy << on; });
    QObject::connect(check.get(), &MailCheck::checkFinished,
                     [this](MailCheck::Outcome o) { m_checkOutcome = o; });
    QObject::connect(check.get(), &MailCheck::deletionFinished,
                     [this](MailCheck::Outcome o) { m_deletionOutcome = o; });
}

// check is declared before m_status, m_busy and the outcomes, so it would outlive them. Resetting
// it first keeps its signals from reaching fields that are already destroyed.
MailCheckHarness::~MailCheckHarness() {
    check.reset();
}

int MailCheckHarness::addAccount(const QString& name, const QString& user, const QString& password,
                                 const QString& server, bool webMail) {
    ExtGridData& accounts = state.AdvContas;
    // A last row with an empty name cell is reused. Otherwise a row is added: with 3 rows and row
    // 2 named, the count becomes 4 and the account goes in row 3.
    if (!accounts.CellIsEmpty(AccountRow::Name, accounts.RowCount() - 1))
        accounts.SetRowCount(accounts.RowCount() + 1);
    const int row = accounts.RowCount() - 1;
    AddAccountRow(accounts, state.LanguageFlag);
    accounts.SetCells(AccountRow::Name, row, name);
    accounts.SetCells(AccountRow::UserName, row, user);
    accounts.SetCells(AccountRow::Pop3Server, row, server);
    accounts.SetCells(AccountRow::SmtpServer, row, server);
    accounts.SetCells(AccountRow::Address, row, user + QStringLiteral("@example.net"));
    accounts.SetCells(AccountRow::Origin, row, QStringLiteral("Usuário"));
    accounts.SetCells(AccountRow::WebMail, row,
                      webMail ? QStringLiteral("Y") : QStringLiteral("N"));
    SetAccountPassword(accounts, row, password, state.LanguageFlag);
    return row;
}

std::optional<MailCheck::Outcome> MailCheckHarness::runCheck(int timeoutMs) {
    // Clearing first stops a previous run's outcome from being returned. The qWaitFor result is
    // ignored because a time-out shows as the still-empty optional.
    m_checkOutcome.reset();
    if (!check->startCheck())
        return std::nullopt;
    (void)QTest::qWaitFor([this] { return m_checkOutcome.has_value(); }, timeoutMs);
    return m_checkOutcome;
}

std::optional<MailCheck::Outcome> MailCheckHarness::runDeletion(int timeoutMs) {
    m_deletionOutcome.reset();
    // The answer is queued before deleteMarked so its confirmation prompt finds it.
    prompter.queueAnswer(Prompter::Answer::Yes);
    if (!check->deleteMarked())
        return std::nullopt;
    (void)QTest::qWaitFor([this] { return m_deletionOutcome.has_value(); }, timeoutMs);
    return m_deletionOutcome;
}

QStringList MailCheckHarness::inboxColumn(int col) const {
    QStringList cells;
    // Row 0 is skipped, and rows without a message index are left out.
    for (int row = 1; row < state.Adv.RowCount(); ++row)
        if (!state.Adv.CellIsEmpty(MessageRow::MessageIndex, row))
            cells << state.Adv.Cells(col, row);
    return cells;
}

QStringList MailCheckHarness::tickedSubjects() const {
    QStringList subjects;
    for (int row = 1; row < state.Adv.RowCount(); ++row)
        if (state.Adv.Cells(MessageRow::Tick, row) == QLatin1String("T"))
            subjects << state.Adv.Cells(MessageRow::Subject, row);
    return subjects;
}

int MailCheckHarness::rowOfSubject(const QString& subject) const {
    for (int row = 1; row < state.Adv.RowCount(); ++row)
        if (state.Adv.Cells(MessageRow::Subject, row) == subject)
            return row;
    // 0 can mean "not found" because data rows start at 1.
    return 0;
}

// MarkedCount must equal the number of ticked rows. The early return keeps a repeated untick from
// counting twice.
void MailCheckHarness::untick(int row) {
    if (state.Adv.Cells(MessageRow::Tick, row) != QLatin1String("T"))
        return;
    state.Adv.SetCells(MessageRow::Tick, row, QStringLiteral("F"));
    --state.MarkedCount;
}

void MailCheckHarness::tick(int row) {
    if (state.Adv.Cells(MessageRow::Tick, row) == QLatin1String("T"))
        return;
    state.Adv.SetCells(MessageRow::Tick, row, QStringLiteral("T"));
    ++state.MarkedCount;
}

QByteArray MakeMessage(const QByteArray& from, const QByteArray& subject,
                       const QByteArray& messageId, qint64 size) {
    QByteArray message = "From: " + from + "\r\nTo: user@example.net\r\nSubject: " + subject +
                         "\r\nDate: Tue, 14 May 2024 10:00:00 +0000\r\nMessage-ID: " + messageId +
                         "\r\n\r\n";
    const QByteArray line = "The quick brown fox jumps over the lazy dog again and again.\r\n";
    // Whole lines are added while they fit, then the rest is filled. With 5 bytes left, three 'z'
    // and CR LF are appended. With 1 byte left, a 'z' goes before the final CR LF. If size is
    // below the header's length, the result is longer than size.
    while (message.size() + line.size() <= size)
        message += line;
    const qint64 left = size - message.size();
    if (left >= 2)
        message += QByteArray(left - 2, 'z') + "\r\n";
    else if (left == 1)
        message.insert(message.size() - 2, 'z');
    return message;
}
