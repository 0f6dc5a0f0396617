#include "MailCheck.h"
#include "RowViews.h"
#include "StoredWords.h"

#include "Accounts.h"
#include "MailCheckTexts.h"
#include "MessageAdapter.h"
#include "Prompter.h"
#include "USenhaTMP.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace T = MailCheckTexts;

// A header-only reading fetches no more of a header than the message reader looks at.
static_assert(Pop3SessionOptions{}.maxHeaderBytes == MailMessage::kMaxHeaderBytes);

namespace {

const QString kTicked = QString::fromUtf16(StoredWord::Ticked);
const QString kCleared = QString::fromUtf16(StoredWord::Cleared);
const QString kDeletedNote = QString::fromUtf16(StoredWord::Deleted);

int ClampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max()));
}

// What finds the message of an inbox row again on its server.
Pop3MessageKey KeyOfRow(const ExtGridData& adv, int row) {
    Pop3MessageKey key;
    key.uidl = adv.Cells(MessageRow::Uidl, row).toLatin1();
    bool sized = false;
    const qint64 size = adv.Cells(MessageRow::ByteSize, row).toLongLong(&sized);
    key.size = sized ? size : -1;
    key.headerDigest = QByteArray::fromHex(adv.Cells(MessageRow::HeaderDigest, row).toLatin1());
    key.messageId = adv.Cells(MessageRow::MessageId, row).toLatin1();
    return key;
}

void SetKeyOfRow(ExtGridData& adv, int row, const Pop3MessageKey& key) {
    adv.SetCells(MessageRow::Uidl, row, QString::fromLatin1(key.uidl));
    adv.SetCells(MessageRow::ByteSize, row, QString::number(key.size));
    adv.SetCells(MessageRow::HeaderDigest, row, QString::fromLatin1(key.headerDigest.toHex()));
    adv.SetCells(MessageRow::MessageId, row, QString::fromLatin1(key.messageId));
}

// The rows ticked for deletion, recounted from the grid.
int TickedRows(const ExtGridData& adv) {
    int count = 0;
    for (int row = 1; row < adv.RowCount(); ++row)
        if (MessageRowView(adv, row).isTicked())
            ++count;
    return count;
}

// What the server may have sent ahead of the reading and classifying of the messages: enough
// to keep both busy, never the whole mailbox waiting in memory.
constexpr qint64 kReadAheadBytes = 8 << 20;
// How often the grids show what a check added since.
constexpr int kGridUpdateMs = 100;

} // namespace

MailCheck::MailCheck(MainState& state, Classifier& classifier, Options options, QObject* parent)
    : QObject(parent), m_state(state), m_classifier(classifier), m_options(options),
      m_pop(std::make_unique<Pop3Thread>(options.session)), m_parser(options.readMessage),
      m_attachmentWriter(classifier.attachsDir()),
      m_checkGrids({&state.Adv, &state.AdvMotivos, &state.AdvAnexos}, kGridUpdateMs) {
    qRegisterMetaType<MailCheck::Outcome>();
    Pop3Worker* worker = m_pop->worker();
    worker->setTrust(options.trust);
    worker->setReadAheadLimit(kReadAheadBytes);
    connect(worker, &Pop3Worker::connected, this, &MailCheck::onConnected);
    connect(worker, &Pop3Worker::mailboxOpened, this, &MailCheck::onMailboxOpened);
    connect(worker, &Pop3Worker::transferProgress, this, &MailCheck::onTransferProgress);
    // A fetched message goes from the POP3 thread straight to the reading threads; only what
    // they make of it comes to the window's thread.
    connect(
        worker, &Pop3Worker::messageFetched, this,
        [this, worker](quint64 request, const Pop3FetchedMessage& message) {
            readFetchedMessage(worker, request, message);
        },
        Qt::DirectConnection);
    connect(worker, &Pop3Worker::messagesUnlisted, this, &MailCheck::onMessagesUnlisted);
    connect(worker, &Pop3Worker::errorOccurred, this, &MailCheck::onError);
    connect(worker, &Pop3Worker::deletionReported, this, &MailCheck::onDeletionReported);
    connect(worker, &Pop3Worker::finished, this, &MailCheck::onFinished);

    m_classifier.ShowActivity = [this](int k) { ShowActivity(k); };
    m_classifier.MessageMarked = [this](int) { Q_EMIT markedCountChanged(m_state.MarkedCount); };
}

MailCheck::~MailCheck() {
    m_classifier.ShowActivity = nullptr;
    m_classifier.MessageMarked = nullptr;
    m_classifier.WriteElsewhere = nullptr;
    m_pop.reset(); // cancels and waits for the worker before the state goes away
}

void MailCheck::setJob(Job job) {
    const bool wasBusy = isBusy();
    m_job = job;
    if (job == Job::Check)
        m_classifier.WriteElsewhere = [this](int index, std::vector<AttachmentWriter::File> files) {
            m_attachmentWriter.write(index, std::move(files),
                                     [this](int i, const QStringList& names) {
                                         m_classifier.NoteAttachmentsNotSaved(i, names);
                                     });
        };
    else
        m_classifier.WriteElsewhere = nullptr;
    if (!wasBusy && isBusy())
        m_runFailed = false;
    if (wasBusy != isBusy()) {
        Q_EMIT busyChanged(isBusy());
        Q_EMIT deleteAvailableChanged(deleteAvailable());
    }
}

void MailCheck::ShowActivity(int k) {
    if (m_state.VirusFound && k != kVirusActivity)
        return;
    Q_EMIT activityChanged(k);
}

// --- the check ----------------------------------------------------------------------------------

bool MailCheck::startCheck() {
    if (isBusy())
        return false;
    const ExtGridData& accounts = m_state.AdvContas;
    bool anyAccount = false;
    for (int row = 1; row < accounts.RowCount() && !anyAccount; ++row)
        anyAccount = !accounts.CellIsEmpty(AccountRow::Name, row);
    if (!anyAccount) {
        CurrentPrompter().information(T::Title(), T::NoAccounts(lang()));
        Q_EMIT accountsPageRequested();
        return false;
    }

    setJob(Job::Check);
    m_state.ResetForCheck();
    m_checkGrids.start();
    m_attachmentWriter.clearFolders();
    Q_EMIT markedCountChanged(0);
    m_accountFailures.clear();
    m_waiting = 0;
    setStatus(1, {});
    setStatus(2, {});
    Q_EMIT inboxPageRequested();
    Q_EMIT inboxContextMenuEnabled(false);
    m_state.CheckRow = accounts.RowCount();
    CheckAllAccounts();
    return true;
}

void MailCheck::CheckAllAccounts() {
    ExtGridData& accounts = m_state.AdvContas;
    for (;;) {
        if (m_state.CancelRequested)
            return endCheck(Outcome::Cancelled);
        if (--m_state.CheckRow <= 0) {
            checkEndSteps();
            return endCheck(Outcome::Completed);
        }
        const int row = m_state.CheckRow;
        const AccountRowView accountRow(accounts, row);
        if (!accountRow.isSelected())
            continue;

        ShowActivity(1);
        QString password;
        if (accountRow.asksPassword()) {
            // Closed by its frame: this account is left out of the check, and the end says so.
            if (!AskTemporaryPassword(m_state, m_dialogParent)) {
                m_accountFailures.append({accountRow.name(), ConnectionFailure::NoPassword});
                continue;
            }
            password = m_state.TempPassword;
        } else {
            password = AccountPassword(accounts, row);
        }
        if (m_state.CancelRequested)
            return endCheck(Outcome::Cancelled);

        const QString name = accountRow.name();
        const QString user = accountRow.userName();
        if (T::HasLineBreakOrNul(user) || T::HasLineBreakOrNul(password)) {
            CurrentPrompter().warning(T::Title(), T::BadCredentials(lang(), name));
            m_accountFailures.append({name, ConnectionFailure::BadCharacters});
            continue;
        }

        Pop3Account account;
        account.host = accountRow.pop3Server();
        account.port = m_options.port;
        account.user = user;
        account.password = password;
        account.webMail = accountRow.isWebMail();

        m_accountRow = row;
        m_inboxAccount = {
            name, user, password, account.host, accountRow.address(), accountRow.webMailFlag()};
        const QString where = account.host + u' ' + m_inboxAccount.address;
        setStatus(0, [where](Language l) { return T::Connecting(l, where); });
        m_connected = m_mailboxOpened = false;
        m_lastError = {};
        m_unlisted.clear();
        refreshReadingRules();
        m_request =
            send(account, [](Pop3Worker& w, const Pop3Account& a) { return w.checkAccount(a); });
        return; // goes on in checkRequestEnded()
    }
}

void MailCheck::addFetchedMessage(const Pop3MessageInfo& info, const Pop3MessageKey& key,
                                  bool whole, const MailMessage& message,
                                  const MessageReadAhead& ahead) {
    m_state.CurrentMessageSize = info.size;
    const int row = AddMessageToInbox(m_state, m_classifier, message, info.size, info.number,
                                      m_inboxAccount, whole, &ahead);
    SetKeyOfRow(m_state.Adv, row, key);

    m_state.KbRead += info.size / 1024;
    const int read = int(m_state.BodyTexts.size()) - 1;
    const qint64 kb = m_state.KbRead;
    setStatus(2, [kb](Language l) { return T::KilobytesRead(l, kb); });
    setStatus(1, [read](Language l) { return T::MessagesRead(l, read); });
    Q_EMIT progressValueChanged(read);
}

void MailCheck::checkRequestEnded(Pop3Outcome outcome) {
    if (m_state.CancelRequested || outcome == Pop3Outcome::Cancelled)
        return endCheck(Outcome::Cancelled);
    if (!m_unlisted.isEmpty())
        CurrentPrompter().warning(T::Title(),
                                  T::MessagesUnlisted(lang(), m_inboxAccount.name, m_unlisted));
    if (outcome == Pop3Outcome::Completed)
        return CheckAllAccounts();
    const ConnectionFailure failure = lastFailure();
    const QString account = m_inboxAccount.name;
    if (!m_mailboxOpened) {
        // Not logged in or not listed: this account is skipped, the others are checked.
        m_accountFailures.append({account, failure});
        if (!tellTlsFailure(account))
            CurrentPrompter().warning(T::Title(), T::ConnectionFailed(lang(), account, failure));
        return CheckAllAccounts();
    }
    // A server that stalls or sends more than it announced holds up only its own account: the
    // rows read so far stay and the next account is checked.
    if (m_lastError.error == Pop3Error::Timeout || m_lastError.error == Pop3Error::TooLarge) {
        m_accountFailures.append({account, failure, true});
        CurrentPrompter().error(T::Title(),
                                T::ReadFailed(lang(), account, T::FailureReason(lang(), failure)));
        return CheckAllAccounts();
    }
    // Reading failed mid-way: the rows read so far stay, the check ends here.
    checkEndSteps();
    const int read = int(m_state.BodyTexts.size()) - 1;
    const int waiting = m_waiting;
    const StatusText before = checkSummaryOfFailures();
    setStatus(0, [=](Language l) {
        const QString others = before(l);
        return T::CheckInterrupted(l, account, failure, read, waiting) +
               (others.isEmpty() ? QString() : u' ' + others);
    });
    QString reason = T::FailureReason(lang(), failure);
    // A refusal is told in the server's own words too.
    if (failure == ConnectionFailure::ServerRefused && !m_lastError.serverText.isEmpty())
        reason += QStringLiteral(" (") + m_lastError.serverText + u')';
    CurrentPrompter().error(T::Title(), T::ReadFailed(lang(), account, reason));
    endCheck(Outcome::Failed);
}

void MailCheck::checkEndSteps() {
    ExtGridData& adv = m_state.Adv;
    if (adv.RowCount() > 2)
        adv.SetRowCount(adv.RowCount() - 1); // the empty row that waited for the next message
    setStatus(0, [](Language l) { return T::Filtering(l); });
    Q_EMIT inboxContextMenuEnabled(true);
    if (!m_accountFailures.isEmpty())
        setStatus(0, checkSummary()); // "finished" alone would hide what was not checked
    else if (m_state.BodyTexts.size() <= 1)
        setStatus(0, [](Language l) { return T::NoMessages(l); });
    else
        setStatus(0, [](Language l) { return T::Finished(l); });
}

void MailCheck::endCheck(Outcome outcome) {
    m_checkGrids.stop();
    if (outcome == Outcome::Cancelled) {
        const int read = int(m_state.BodyTexts.size()) - 1;
        const int waiting = m_waiting;
        setStatus(0, [=](Language l) { return T::CheckCancelled(l, read, waiting); });
    }
    m_request = 0;
    setJob(Job::None);
    endRun(outcome == Outcome::Failed || !m_accountFailures.isEmpty());
    Q_EMIT checkFinished(outcome);
}

MailCheck::StatusText MailCheck::checkSummaryOfFailures() const {
    const QList<AccountFailure> failures = m_accountFailures;
    return [failures](Language l) {
        QStringList texts;
        for (const AccountFailure& f : failures)
            texts << (f.failure == ConnectionFailure::NoPassword ? T::PasswordNotGiven(l, f.account)
                      : f.midRead ? T::ReadStopped(l, f.account, f.failure)
                                  : T::ConnectionFailed(l, f.account, f.failure));
        return texts.join(u' ');
    };
}

MailCheck::StatusText MailCheck::checkSummary() const {
    const int read = int(m_state.BodyTexts.size()) - 1;
    const int waiting = m_waiting;
    const StatusText failures = checkSummaryOfFailures();
    return [=](Language l) { return T::MessagesReadOf(l, read, waiting) + u' ' + failures(l); };
}

void MailCheck::setStatus(int panel, StatusText text) {
    m_statusTexts[size_t(panel)] = std::move(text);
    const StatusText& kept = m_statusTexts[size_t(panel)];
    Q_EMIT statusTextChanged(panel, kept ? kept(lang()) : QString());
}

void MailCheck::retranslateStatus() {
    for (int panel = 0; panel < int(m_statusTexts.size()); ++panel)
        if (m_statusTexts[size_t(panel)])
            Q_EMIT statusTextChanged(panel, m_statusTexts[size_t(panel)](lang()));
}

void MailCheck::endRun(bool failed) {
    m_runFailed = failed;
    Q_EMIT runEnded(failed);
}

// --- the deletion -------------------------------------------------------------------------------

bool MailCheck::deleteMarked() {
    if (isBusy()) {
        CurrentPrompter().information(T::Title(), T::Busy(lang()));
        return false;
    }
    Q_EMIT deleteAvailableChanged(false);
    if (CurrentPrompter().question(T::Title(), T::ConfirmDeletion(lang())) !=
        Prompter::Answer::Yes) {
        Q_EMIT deleteAvailableChanged(deleteAvailable());
        Q_EMIT deletionFinished(Outcome::Refused);
        return false;
    }

    m_state.ConnectionFailed = false;
    m_state.VirusFound = false;
    m_state.CancelRequested = false;
    // The summary tells what this run deleted.
    m_state.DeletedCount = 0;
    m_state.KbDeleted = 0;
    ExtGridData& adv = m_state.Adv;
    if (adv.RowCount() > 1)
        adv.SetRow(1);

    // One session per mailbox, in the order the rows first name them.
    m_groups.clear();
    QHash<QStringList, qsizetype> groupOf;
    QHash<std::pair<qsizetype, QByteArray>, qsizetype> keyPosition; // (group, message) -> key
    for (int row = 1; row < adv.RowCount(); ++row) {
        if (!MessageRowView(adv, row).isTicked())
            continue;
        const QStringList key = {adv.Cells(MessageRow::UserName, row),
                                 adv.Cells(MessageRow::Password, row),
                                 adv.Cells(MessageRow::Pop3Server, row)};
        auto it = groupOf.find(key);
        if (it == groupOf.end()) {
            DeletionGroup group;
            group.account.host = key[2];
            group.account.port = m_options.port;
            group.account.user = key[0];
            group.account.password = key[1];
            group.accountName = adv.Cells(MessageRow::AccountName, row);
            it = groupOf.insert(key, m_groups.size());
            m_groups.append(group);
        }
        DeletionGroup& group = m_groups[*it];
        const Pop3MessageKey message = KeyOfRow(adv, row);
        if (!message.isUsable()) {
            ++group.unidentified;
            continue;
        }
        // Rows of one message (a mailbox set up twice) share one key.
        const QByteArray identity = message.uidl.isEmpty()
                                        ? "H" + QByteArray::number(message.size) + ' ' +
                                              message.headerDigest.toHex() + ' ' + message.messageId
                                        : "U" + message.uidl;
        const auto known = keyPosition.constFind({*it, identity});
        if (known != keyPosition.cend()) {
            group.rows[*known].append(row);
            continue;
        }
        keyPosition.insert({*it, identity}, group.keys.size());
        group.keys.append(message);
        group.rows.append(QList<int>{row});
    }
    m_groupIndex = 0;
    setJob(Job::Deletion);
    nextDeletionGroup();
    return true;
}

void MailCheck::nextDeletionGroup() {
    while (m_groupIndex < m_groups.size()) {
        if (m_state.CancelRequested)
            return endDeletion();
        const DeletionGroup& group = m_groups.at(m_groupIndex);
        if (group.unidentified > 0)
            CurrentPrompter().warning(
                T::Title(), T::MessagesGone(lang(), group.accountName, group.unidentified));
        if (group.keys.isEmpty()) {
            ++m_groupIndex;
            continue;
        }
        ShowActivity(1);
        const QString host = group.account.host;
        setStatus(0, [host](Language l) { return T::Connecting(l, host); });
        m_connected = m_mailboxOpened = false;
        m_lastError = {};
        m_report.reset();
        m_request = send(group.account, [keys = group.keys](Pop3Worker& w, const Pop3Account& a) {
            return w.deleteMessages(a, keys);
        });
        return; // goes on in deletionRequestEnded()
    }
    endDeletion();
}

void MailCheck::deletionRequestEnded(Pop3Outcome outcome) {
    const DeletionGroup& group = m_groups.at(m_groupIndex);
    if (m_report && m_report->committed) {
        // The server applied the session's deletions: now they count.
        for (int position : std::as_const(m_report->deleted))
            if (position >= 0 && position < group.rows.size())
                for (int row : group.rows.at(position))
                    markRowDeleted(row);
        for (qsizetype i = 0; i < m_report->refused.size(); ++i)
            CurrentPrompter().warning(T::Title(), T::DeleteRefused(lang()));
        int missingRows = 0;
        for (int position : std::as_const(m_report->missing))
            missingRows += int(group.rows.value(position).size());
        if (missingRows > 0)
            CurrentPrompter().warning(T::Title(),
                                      T::MessagesGone(lang(), group.accountName, missingRows));
        ++m_groupIndex;
        return nextDeletionGroup();
    }
    if (m_state.CancelRequested || outcome == Pop3Outcome::Cancelled)
        return endDeletion(); // the rows of this account stay ticked
    // The session broke before QUIT was confirmed: nothing of this account is gone.
    m_state.ConnectionFailed = true;
    const QString account = group.accountName;
    const ConnectionFailure failure = lastFailure();
    const int count = m_state.DeletedCount;
    const double kb = m_state.KbDeleted;
    // The status tells what earlier accounts' sessions deleted, and why this one stopped.
    const bool beforeLogin = failedBeforeLogin();
    setStatus(0, [=](Language l) {
        return T::DeletionSummary(l, count, kb) + QStringLiteral(". ") +
               (beforeLogin ? T::ConnectionFailed(l, account, failure)
                            : T::NothingDeleted(l, account));
    });
    if (tellTlsFailure(account))
        return endDeletion();
    if (beforeLogin)
        CurrentPrompter().warning(T::Title(), T::ConnectionFailed(lang(), account, failure));
    else if (m_report && m_report->quitRefused)
        CurrentPrompter().warning(T::Title(),
                                  T::QuitRefused(lang(), account, m_lastError.serverText));
    else
        CurrentPrompter().warning(T::Title(), T::NothingDeleted(lang(), account));
    endDeletion();
}

void MailCheck::endDeletion() {
    m_request = 0;
    m_groups.clear();
    m_state.MarkedCount = TickedRows(m_state.Adv);
    Q_EMIT markedCountChanged(m_state.MarkedCount);
    showMessagesLeft();
    Outcome outcome = m_state.CancelRequested ? Outcome::Cancelled : Outcome::Completed;
    const int count = m_state.DeletedCount;
    const double kb = m_state.KbDeleted;
    if (m_state.ConnectionFailed) {
        outcome = Outcome::Failed; // the status already says why
    } else {
        Q_EMIT activityChanged(0);
        if (outcome == Outcome::Cancelled)
            setStatus(0, [=](Language l) { return T::DeletionCancelled(l, count, kb); });
        else
            setStatus(0, [=](Language l) { return T::DeletionSummary(l, count, kb); });
    }
    setJob(Job::None);
    endRun(outcome == Outcome::Failed);
    Q_EMIT deletionFinished(outcome);
}

void MailCheck::showMessagesLeft() {
    // The counters of the check said what was read; after a deletion they say what the servers
    // still hold of it.
    const ExtGridData& adv = m_state.Adv;
    int left = 0;
    qint64 kb = 0;
    for (int row = 1; row < adv.RowCount(); ++row) {
        const MessageRowView message(adv, row);
        if (message.holdsMessage() && !message.isDeleted()) {
            ++left;
            kb += qint64(message.sizeKb());
        }
    }
    setStatus(1, [left](Language l) { return T::MessagesRead(l, left); });
    setStatus(2, [kb](Language l) { return T::KilobytesRead(l, kb); });
}

void MailCheck::markRowDeleted(int row) {
    ExtGridData& adv = m_state.Adv;
    const MessageRowView message(adv, row);
    if (message.isDeleted())
        return;
    adv.SetCells(MessageRow::Tick, row, kCleared);
    adv.SetCellImage(MessageRow::Tick, row, ImageDeleted, 0, 0);
    adv.SetCells(MessageRow::DeletedNote, row, kDeletedNote);
    m_state.MarkedCount = std::max(0, m_state.MarkedCount - 1);
    ++m_state.DeletedCount;
    m_state.KbDeleted += message.sizeKb();

    const int next = row + 1;
    const bool nextIsMessage =
        next < adv.RowCount() && !adv.CellIsEmpty(MessageRow::MessageIndex, next);
    adv.SetRow(nextIsMessage ? next : 1);
    copyToDeleted(row);
}

void MailCheck::copyToDeleted(int row) {
    const ExtGridData& adv = m_state.Adv;
    ExtGridData& deleted = m_state.AdvApagadas;
    if (deleted.RowCount() < 2)
        deleted.SetRowCount(2);
    const int target = deleted.RowCount() - 1;
    const int columns = std::min(adv.RealColCount(), deleted.RealColCount());
    for (int col = 0; col < columns; ++col)
        deleted.SetCells(col, target, adv.Cells(col, row));
    for (int col :
         {int(MessageRow::ReadState), int(MessageRow::FilterImage), int(MessageRow::VirusImage)}) {
        const TCellGraphic* graphic = adv.Objects(col, row);
        if (graphic && graphic->Kind == ctImageList)
            deleted.SetObjects(col, target, *graphic);
    }
    // Selected for sending.
    MainState::UseTrueFalseChecks(deleted);
    deleted.SetCells(MessageRow::Tick, target, kTicked);
    deleted.AddCheckBox(MessageRow::Tick, target, true, true);
    deleted.SetRowCount(target + 2);
}

// --- one body on demand ------------------------------------------------------------------------

bool MailCheck::ReadSelectedBody(int row) {
    const ExtGridData& adv = m_state.Adv;
    if (isBusy() || row < 1 || row >= adv.RowCount())
        return false;
    const Pop3MessageKey key = KeyOfRow(adv, row);
    if (!key.isUsable()) {
        CurrentPrompter().warning(T::Title(), T::BodyGone(lang()));
        return false;
    }
    Pop3Account account;
    account.host = adv.Cells(MessageRow::Pop3Server, row);
    account.port = m_options.port;
    account.user = adv.Cells(MessageRow::UserName, row);
    account.password = adv.Cells(MessageRow::Password, row);

    m_state.ConnectionFailed = false;
    m_state.CancelRequested = false;
    m_bodyRow = row;
    m_bodyOk = false;
    setJob(Job::Body);
    ShowActivity(2);
    setStatus(0, [](Language l) { return T::ReadingBody(l); });
    m_connected = m_mailboxOpened = false;
    m_lastError = {};
    m_request = send(account,
                     [key](Pop3Worker& w, const Pop3Account& a) { return w.fetchMessage(a, key); });
    return true;
}

void MailCheck::bodyRequestEnded(Pop3Outcome outcome) {
    const int row = m_bodyRow;
    const bool cancelled = outcome == Pop3Outcome::Cancelled || m_state.CancelRequested;
    if (!m_bodyOk && cancelled) {
        setStatus(0, {});
    } else if (!m_bodyOk) {
        // The status keeps what went wrong instead of "reading the body, wait".
        const QString account = m_state.Adv.Cells(MessageRow::AccountName, row);
        const ConnectionFailure failure = lastFailure();
        if (m_lastError.error == Pop3Error::NoSuchMessage) {
            setStatus(0, [](Language l) { return T::BodyGone(l); });
            CurrentPrompter().warning(T::Title(), T::BodyGone(lang()));
        } else if (tellTlsFailure(m_state.Adv.Cells(MessageRow::AccountName, row))) {
            m_state.ConnectionFailed = true;
        } else if (failedBeforeLogin()) {
            m_state.ConnectionFailed = true;
            setStatus(0, [=](Language l) { return T::ConnectionFailed(l, account, failure); });
            CurrentPrompter().warning(T::Title(), T::ConnectionFailed(lang(), account, failure));
        } else {
            setStatus(0, [=](Language l) {
                return T::BodyReadFailed(l) + u' ' + T::FailureReason(l, failure) + u'.';
            });
            CurrentPrompter().warning(T::Title(), T::BodyReadFailed(lang()));
        }
    }
    m_request = 0;
    setJob(Job::None);
    endRun(!m_bodyOk && !cancelled);
    Q_EMIT bodyRead(row, m_bodyOk);
}

// --- cancel -------------------------------------------------------------------------------------

void MailCheck::cancel() {
    if (!isBusy())
        return;
    m_state.CheckRow = 0;
    m_state.CancelRequested = true;
    m_parser.discardPending();
    m_pop->worker()->cancel();
}

// --- the worker's signals -----------------------------------------------------------------------

void MailCheck::onConnected(quint64 request) {
    if (!isCurrent(request))
        return;
    m_connected = true;
    Q_EMIT connectionChanged(true);
    if (m_job == Job::Deletion)
        ShowActivity(3);
}

void MailCheck::onMailboxOpened(quint64 request, int count) {
    if (!isCurrent(request) || m_job != Job::Check)
        return;
    m_mailboxOpened = true;
    m_waiting += count;
    const QString address = m_inboxAccount.address;
    setStatus(0, [count, address](Language l) { return T::MessagesWaiting(l, count, address); });
    m_state.AdvContas.SetCellAsInteger(AccountRow::MessageCount, m_accountRow, count);
    Q_EMIT progressMaximumChanged(count);
    if (count > 0)
        ShowActivity(4);
}

void MailCheck::onTransferProgress(quint64 request, int, qint64 received, qint64 expected) {
    // A check keeps one maximum, the mailbox's message count, and counts the messages read;
    // the bytes of a message show only when one message is read on its own.
    if (!isCurrent(request) || m_job != Job::Body)
        return;
    Q_EMIT progressMaximumChanged(
        ClampToInt(expected >= 1 ? expected : m_state.CurrentMessageSize));
    Q_EMIT progressValueChanged(ClampToInt(received));
}

void MailCheck::refreshReadingRules() {
    std::shared_ptr<const UserRuleSet> rules = m_classifier.RuleSnapshot();
    const std::lock_guard lock(m_readingRulesMutex);
    m_readingRules = std::move(rules);
}

void MailCheck::readFetchedMessage(Pop3Worker* worker, quint64 request,
                                   const Pop3FetchedMessage& message) {
    // On the POP3 thread: nothing of the window's state is read here.
    const qint64 bytes = message.data.size();
    const bool whole = message.whole;
    std::shared_ptr<const UserRuleSet> rules;
    {
        const std::lock_guard lock(m_readingRulesMutex);
        rules = m_readingRules;
    }
    // The texts the inbox keeps are made there too, and the message is tested against the user
    // rules held when the check began (or last took a message), so that the long header and
    // body searches cost the window nothing.
    MessageParseQueue::Examiner examine = [rules, whole](const MailMessage& parsed) {
        return ReadAhead(parsed, whole, rules);
    };
    m_parser.parse(message.data, std::move(examine),
                   [this, worker, bytes, request, info = message.info, key = message.key,
                    whole](const MailMessage& parsed, const MessageReadAhead& ahead) {
                       worker->messageTaken(request, bytes); // the next messages may come
                       if (!isCurrent(request) || m_state.CancelRequested)
                           return;
                       if (m_job == Job::Check) {
                           addFetchedMessage(info, key, whole, parsed, ahead);
                           refreshReadingRules();
                       } else if (m_job == Job::Body) {
                           readBody(parsed);
                       }
                   });
}

void MailCheck::readBody(const MailMessage& parsed) {
    const int index = m_state.Adv.CellAsInteger(MessageRow::MessageIndex, m_bodyRow);
    if (index < 1 || index >= m_state.BodyTexts.size())
        return;
    m_state.BodyTexts.set(index, parsed.bodyText());
    m_classifier.SaveAttachments(index, m_bodyRow, parsed, true);
    m_classifier.ApplyBodyRules(index, m_bodyRow);
    setStatus(0, {});
    Q_EMIT progressValueChanged(0);
    m_bodyOk = true;
}

void MailCheck::onMessagesUnlisted(quint64 request, const QList<int>& numbers) {
    if (isCurrent(request) && m_job == Job::Check)
        m_unlisted = numbers;
}

void MailCheck::onError(quint64 request, const Pop3Status& status) {
    if (isCurrent(request))
        m_lastError = status;
}

void MailCheck::onDeletionReported(quint64 request, const Pop3DeletionReport& report) {
    if (isCurrent(request))
        m_report = report;
}

void MailCheck::onFinished(quint64 request, Pop3Outcome outcome) {
    if (!isCurrent(request))
        return;
    // A check or a body ends once the messages it fetched have been read, and a check's
    // attachment files written.
    if (m_job == Job::Check)
        m_parser.after([this, request, outcome] {
            m_attachmentWriter.after([this, request, outcome] { requestEnded(request, outcome); });
        });
    else if (m_job == Job::Body)
        m_parser.after([this, request, outcome] { requestEnded(request, outcome); });
    else
        requestEnded(request, outcome);
}

void MailCheck::requestEnded(quint64 request, Pop3Outcome outcome) {
    if (!isCurrent(request))
        return;
    m_request = 0;
    if (outcome == Pop3Outcome::Failed && retryInClear())
        return;
    // The session is over: the client is disconnected.
    Q_EMIT progressValueChanged(0);
    Q_EMIT connectionChanged(false);
    if (!m_state.VirusFound)
        Q_EMIT activityChanged(0);
    switch (m_job) {
    case Job::Check:
        return checkRequestEnded(outcome);
    case Job::Deletion:
        return deletionRequestEnded(outcome);
    case Job::Body:
        return bodyRequestEnded(outcome);
    case Job::None:
        return;
    }
}

quint64 MailCheck::send(Pop3Account account, Request request) {
    account.clearTextAllowed = m_clearTextTold.contains({account.host, account.user});
    m_requestAccount = account;
    m_requestSender = std::move(request);
    return m_requestSender(*m_pop->worker(), m_requestAccount);
}

bool MailCheck::retryInClear() {
    if (m_lastError.error != Pop3Error::ClearTextRefused || m_state.CancelRequested ||
        !m_requestSender || m_requestAccount.clearTextAllowed)
        return false;
    QString name = m_requestAccount.host;
    if (m_job == Job::Check)
        name = m_inboxAccount.name;
    else if (m_job == Job::Deletion && m_groupIndex < m_groups.size())
        name = m_groups.at(m_groupIndex).accountName;
    else if (m_job == Job::Body)
        name = m_state.Adv.Cells(MessageRow::AccountName, m_bodyRow);
    CurrentPrompter().warning(T::Title(), T::PasswordInClear(lang(), name, m_requestAccount.host));
    m_clearTextTold.insert({m_requestAccount.host, m_requestAccount.user});
    if (m_state.CancelRequested)
        return false;
    m_connected = m_mailboxOpened = false;
    m_lastError = {};
    m_report.reset();
    m_request = send(m_requestAccount, m_requestSender);
    return true;
}

bool MailCheck::tellTlsFailure(const QString& accountName) {
    if (m_lastError.error != Pop3Error::TlsFailed)
        return false;
    CurrentPrompter().warning(T::Title(),
                              T::TlsFailed(lang(), accountName, m_lastError.tlsProblem));
    return true;
}

bool MailCheck::failedBeforeLogin() const {
    switch (m_lastError.error) {
    case Pop3Error::BadInput:
    case Pop3Error::ConnectFailed:
    case Pop3Error::LoginRefused:
    case Pop3Error::TlsFailed:
    case Pop3Error::ClearTextRefused:
        return true;
    default:
        return !m_connected;
    }
}
