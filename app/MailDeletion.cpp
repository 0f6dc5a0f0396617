// The deletion of the ticked messages: one session per mailbox, and a row counts as deleted only
// once its server has confirmed the session's deletions.
#include "MailCheck.h"
#include "MailCheckTexts.h"
#include "MessageRowKey.h"
#include "RowViews.h"

#include "Prompter.h"

#include <QHash>
#include <algorithm>

namespace T = MailCheckTexts;

namespace {

// The rows ticked for deletion, recounted from the grid.
int TickedRows(const ExtGridData& adv) {
    int count = 0;
    for (int row = 1; row < adv.RowCount(); ++row)
        if (MessageRowView(adv, row).isTicked())
            ++count;
    return count;
}

} // namespace

// Asks before deleting and, on a yes, starts the run and returns true, even when no ticked row can
// be sent; a busy object or a refusal returns false. Each ticked row joins one group per user,
// password and server, and rows of the same message in a group share one key, so each mailbox gets
// one session that names each message once.
bool MailCheck::deleteMarked() {
    if (isBusy()) {
        CurrentPrompter().information(T::Title(), T::Busy(lang()));
        return false;
    }
    // Delete stays unavailable while the question is open; a refusal restores it from
    // deleteAvailable() and reports Refused.
    Q_EMIT deleteAvailableChanged(false);
    if (CurrentPrompter().question(T::Title(), T::ConfirmDeletion(lang())) !=
        Prompter::Answer::Yes) {
        Q_EMIT deleteAvailableChanged(deleteAvailable());
        Q_EMIT deletionFinished(Outcome::Refused);
        return false;
    }

    // These flags are read later by deletionRequestEnded() and endDeletion(), so a previous run's
    // values must not carry over.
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
    // Maps the user, password and server of a row to its group's index in m_groups. Rows 3 and 7
    // with the same three values share one session; a different password makes a second one.
    QHash<QStringList, qsizetype> groupOf;
    QHash<std::pair<qsizetype, QByteArray>, qsizetype> keyPosition; // (group, message) -> key
    for (int row = 1; row < adv.RowCount(); ++row) {
        const MessageRowView ticked(adv, row);
        if (!ticked.isTicked())
            continue;
        // The order user, password, server is relied on by the indexes read just below.
        const QStringList key = {ticked.userName(), ticked.password(), ticked.pop3Server()};
        auto it = groupOf.find(key);
        if (it == groupOf.end()) {
            DeletionGroup group;
            group.account.host = key[2];
            group.account.port = m_options.port;
            group.account.user = key[0];
            group.account.password = key[1];
            group.accountName = ticked.accountName();
            // The index stored is the size before the append, which is the position the group
            // takes on the next line.
            it = groupOf.insert(key, m_groups.size());
            m_groups.append(group);
        }
        // The reference is taken after any append in this pass, so growing m_groups cannot leave
        // it dangling.
        DeletionGroup& group = m_groups[*it];
        const Pop3MessageKey message = KeyOfRow(adv, row);
        // A row whose key cannot identify its message is never sent; it is only counted, and
        // nextDeletionGroup() warns about it.
        if (!message.isUsable()) {
            ++group.unidentified;
            continue;
        }
        // Rows of one message (a mailbox set up twice) share one key.
        const QByteArray identity = message.uidl.isEmpty()
                                        ? "H" + QByteArray::number(message.size) + ' ' +
                                              message.headerDigest.toHex() + ' ' + message.messageId
                                        : "U" + message.uidl;
        // keyPosition includes the group index, so the same message under two accounts gives two
        // keys. Within a group, the "U" and "H" prefixes keep a UIDL from ever equalling a size
        // and digest identity.
        const auto known = keyPosition.constFind({*it, identity});
        if (known != keyPosition.cend()) {
            group.rows[*known].append(row);
            continue;
        }
        // keys and rows stay parallel: the rows of keys[i] are rows[i], and the positions the
        // server reports index both.
        keyPosition.insert({*it, identity}, group.keys.size());
        group.keys.append(message);
        group.rows.append(QList<int>{row});
    }
    m_groupIndex = 0;
    setJob(Job::Deletion);
    // Either sends the first group's request and returns, or ends the run at once when no group
    // has keys.
    nextDeletionGroup();
    return true;
}

// Walks the groups from m_groupIndex and warns about unidentified rows. Groups with no keys are
// skipped. For the first group with keys, it clears the per-session state and sends one request,
// then returns. deletionRequestEnded() advances the index and calls back here, so sessions run one
// after another. A cancel or the end of the list ends the run.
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
        // Clears the previous session's connection flags, error and report so they cannot be read
        // as this one's.
        m_connected = m_mailboxOpened = false;
        m_lastError = {};
        m_report.reset();
        // The init-capture copies the keys, so the worker's list does not depend on m_groups,
        // which endDeletion() clears.
        m_request = send(group.account, [keys = group.keys](Pop3Worker& w, const Pop3Account& a) {
            return w.deleteMessages(a, keys);
        });
        return; // goes on in deletionRequestEnded()
    }
    endDeletion();
}

// Counts deletions only from a committed report. The rows of each deleted position are marked;
// positions outside the group's rows are ignored. With rows [[4],[6,9],[11]] and deleted {0,2},
// rows 4 and 11 are marked, while 6 and 9 stay ticked. Without a commit, the session is either
// cancelled or a failure that stops the whole run.
void MailCheck::deletionRequestEnded(Pop3Outcome outcome) {
    const DeletionGroup& group = m_groups.at(m_groupIndex);
    if (m_report && m_report->committed) {
        // The server applied the session's deletions: now they count.
        for (int position : std::as_const(m_report->deleted))
            if (position >= 0 && position < group.rows.size())
                for (int row : group.rows.at(position))
                    markRowDeleted(row);
        // One warning per refused message, all with the same text.
        for (qsizetype i = 0; i < m_report->refused.size(); ++i)
            CurrentPrompter().warning(T::Title(), T::DeleteRefused(lang()));
        // Counts rows, not keys: a key listed under two rows adds 2. value() gives an empty list
        // for a position out of range, which adds 0.
        int missingRows = 0;
        for (int position : std::as_const(m_report->missing))
            missingRows += int(group.rows.value(position).size());
        if (missingRows > 0)
            CurrentPrompter().warning(T::Title(),
                                      T::MessagesGone(lang(), group.accountName, missingRows));
        ++m_groupIndex;
        return nextDeletionGroup();
    }
    // A cancel leaves ConnectionFailed clear, so endDeletion() reports Cancelled rather than
    // Failed.
    if (m_state.CancelRequested || outcome == Pop3Outcome::Cancelled)
        return endDeletion(); // the rows of this account stay ticked
    // The session broke before QUIT was confirmed: nothing of this account is gone.
    m_state.ConnectionFailed = true;
    // These are copied before the status lambda captures them by value, so later changes to
    // m_state do not alter the text it builds for any language.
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
    // When tellTlsFailure() returns true, none of the warnings below is shown.
    if (tellTlsFailure(account))
        return endDeletion();
    // At most one warning is shown: a failure before login first, then a refused QUIT with the
    // server's own text, else the plain "nothing deleted".
    if (beforeLogin)
        CurrentPrompter().warning(T::Title(), T::ConnectionFailed(lang(), account, failure));
    else if (m_report && m_report->quitRefused)
        CurrentPrompter().warning(T::Title(),
                                  T::QuitRefused(lang(), account, m_lastError.serverText));
    else
        CurrentPrompter().warning(T::Title(), T::NothingDeleted(lang(), account));
    endDeletion();
}

// Ends every deletion run, whether completed, cancelled or failed. After a failure the status set
// by deletionRequestEnded() is kept and the activity is not reset here; otherwise the status gives
// the count and kilobytes deleted. endRun() is told whether the run failed.
void MailCheck::endDeletion() {
    m_request = 0;
    m_groups.clear();
    // Recounted from the grid, because rows of failed or cancelled sessions stay ticked and
    // MarkedCount only drops by one per deleted row.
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

// Counts the rows that hold a message and are not deleted, summing their kilobytes in 64 bits. For
// rows of 10, 20 and 5 KB with the 20 KB one deleted, the result is 2 messages and 15 KB.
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

// Returns early for a row already deleted, so a row reached twice counts and copies once.
// Otherwise it unticks the row and adds it to this run's count and kilobytes. It then moves the
// current row and appends a copy to the deleted grid.
void MailCheck::markRowDeleted(int row) {
    ExtGridData& adv = m_state.Adv;
    MessageRowWriter message(adv, row);
    if (message.isDeleted())
        return;
    message.setTicked(false);
    message.setTickPicture(ImageDeleted);
    message.setDeleted();
    // Kept from going below 0 when MarkedCount is already 0.
    m_state.MarkedCount = std::max(0, m_state.MarkedCount - 1);
    ++m_state.DeletedCount;
    m_state.KbDeleted += message.sizeKb();

    // With row 5 deleted, row 6 becomes current if it exists and has a MessageIndex cell;
    // otherwise row 1 does.
    const int next = row + 1;
    const bool nextIsMessage =
        next < adv.RowCount() && !adv.CellIsEmpty(MessageRow::MessageIndex, next);
    adv.SetRow(nextIsMessage ? next : 1);
    copyToDeleted(row);
}

// Appends the row to AdvApagadas, whose last row is always the free one. A grid with fewer than 2
// rows is grown to 2, so the first copy goes to row 1 and the count becomes 3; the next copy then
// goes to row 2.
void MailCheck::copyToDeleted(int row) {
    const ExtGridData& adv = m_state.Adv;
    ExtGridData& deleted = m_state.AdvApagadas;
    if (deleted.RowCount() < 2)
        deleted.SetRowCount(2);
    const int target = deleted.RowCount() - 1;
    // Only the columns both grids have are copied, so neither grid is indexed past its column
    // count.
    const int columns = std::min(adv.RealColCount(), deleted.RealColCount());
    for (int col = 0; col < columns; ++col)
        deleted.SetCells(col, target, adv.Cells(col, row));
    for (int col :
         {int(MessageRow::ReadState), int(MessageRow::FilterImage), int(MessageRow::VirusImage)}) {
        const TCellGraphic* graphic = adv.Objects(col, row);
        // Only image-list pictures of these three columns are copied; a missing or other picture
        // leaves the copy's cell as it is.
        if (graphic && graphic->Kind == ctImageList)
            deleted.SetObjects(col, target, *graphic);
    }
    // Selected for sending.
    MainState::useTrueFalseChecks(deleted);
    MessageRowWriter copy(deleted, target);
    copy.setTicked(true);
    copy.addTickBox(true);
    // Adds the empty row the next copy will fill.
    deleted.SetRowCount(target + 2);
}
