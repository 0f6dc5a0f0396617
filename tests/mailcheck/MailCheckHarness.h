// What a test of the check needs: a temporary program folder, the main window's state with a
// classifier, a scripted prompter, and the check itself, with helpers to add accounts, run a
// check or a deletion to its end and read the inbox.
#pragma once

#include "AppPaths.h"
#include "Classifier.h"
#include "MailCheck.h"
#include "MainState.h"
#include "ScriptedPrompter.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class MailCheckHarness {
public:
    // The POP3 port of accounts whose server field names none, the time-out of each wait for
    // the server, and whom the sessions trust.
    explicit MailCheckHarness(quint16 port = 110, int timeoutMs = 10'000, Pop3Trust trust = {});
    // The same with every option of the POP3 sessions given.
    MailCheckHarness(quint16 port, const Pop3SessionOptions& session, Pop3Trust trust = {});
    ~MailCheckHarness();

    // Appends an account row as the account form leaves it, with its password stored (an empty
    // password leaves it asked at each check). Returns the row.
    int addAccount(const QString& name, const QString& user, const QString& password,
                   const QString& server, bool webMail = false);

    // Starts a check (or a deletion, answering its confirmation with Yes) and runs the event
    // loop until it ends; nullopt when it did not start or did not end in time.
    std::optional<MailCheck::Outcome> runCheck(int timeoutMs = 60'000);
    std::optional<MailCheck::Outcome> runDeletion(int timeoutMs = 60'000);

    // The cells of one column of the inbox's data rows that hold a message.
    QStringList inboxColumn(int col) const;
    // The subjects of the ticked inbox rows.
    QStringList tickedSubjects() const;
    // The inbox row of the message with this subject, or 0.
    int rowOfSubject(const QString& subject) const;
    // Unticks an inbox row as the user's click does.
    void untick(int row);
    void tick(int row);

    QString status(int panel) const { return m_status[panel]; }
    bool contextMenuEnabled() const { return m_contextMenu; }
    bool accountsPageRequested() const { return m_accountsPage; }
    const QList<bool>& busyChanges() const { return m_busy; }

    QString appDir() const { return m_dir.path() + QLatin1Char('/'); }

    QTemporaryDir m_dir;

private:
    AppPaths::ScopedAppDir m_appDir;

public:
    MainState state;
    ScriptedPrompter prompter;

private:
    ScopedPrompter m_scopedPrompter;

public:
    Classifier classifier;
    std::unique_ptr<MailCheck> check;

private:
    QString m_status[3];
    bool m_contextMenu = true;
    bool m_accountsPage = false;
    QList<bool> m_busy;
    std::optional<MailCheck::Outcome> m_checkOutcome, m_deletionOutcome;
};

// A message of exactly `size` bytes (CR LF counted) from `from`, with the Message-ID and
// subject given.
QByteArray MakeMessage(const QByteArray& from, const QByteArray& subject,
                       const QByteArray& messageId, qint64 size);
