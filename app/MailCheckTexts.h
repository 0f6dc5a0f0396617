// The texts that the check, the deletion, the account form and the password prompt show, in
// Portuguese or English by the one language rule (Language.h), and the test that keeps control
// characters out of what is sent to a POP3 server.
#pragma once

#include "ConnectionFailure.h"
#include "Pop3Types.h"

#include <QList>
#include <QString>

namespace MailCheckTexts {

// Title of the message boxes.
QString title();

// The server (and, during a check, one blank and the account's address) follows directly.
QString connecting(int lang, const QString& where);
QString messagesWaiting(int lang, int count, const QString& address);
QString messagesRead(int lang, int count);
QString kilobytesRead(int lang, qint64 kb);
QString filtering(int lang);
QString finished(int lang);
QString noMessages(int lang);
QString noAccounts(int lang);
QString readFailed(int lang, const QString& account, const QString& reason);
QString badCredentials(int lang, const QString& account);

QString busy(int lang);
QString confirmDeletion(int lang);
// Counts and kilobytes in the language's number format ("1.227,00" in Portuguese).
QString deletionSummary(int lang, int count, double kb);
QString deleteRefused(int lang);
QString nothingDeleted(int lang, const QString& account);
QString messagesGone(int lang, const QString& account, int count);

QString readingBody(int lang);
QString bodyReadFailed(int lang);
QString bodyGone(int lang);

QString passwordHasBadCharacters(int lang);

// TLS with the account's server failed for `problem`; the password was not sent.
QString tlsFailed(int lang, const QString& account, Pop3TlsProblem problem);
// The account's server offers no TLS and is not on a local network.
QString passwordInClear(int lang, const QString& account, const QString& server);
// The account form's POP server field names no valid host or port.
QString badServerPort(int lang);
QString badServerName(int lang);
// The server answered QUIT with -ERR: it applied none of the session's deletions.
QString quitRefused(int lang, const QString& account, const QString& serverText);
// The server counted messages whose size it gave unreadably; they were left out of the check.
QString messagesUnlisted(int lang, const QString& account, const QList<int>& numbers);
// --- how a run ended, for the status bar (and the boxes of failed connections) -------------------
// "conexão recusada", "wrong password", ...: what went wrong, without the account.
QString failureReason(int lang, ConnectionFailure failure);
// An account that could not be checked, or whose deletions could not be made.
QString connectionFailed(int lang, const QString& account, ConnectionFailure failure);
QString passwordNotGiven(int lang, const QString& account);
// An account whose reading stopped part-way; the check went on with the next account.
QString readStopped(int lang, const QString& account, ConnectionFailure failure);
// "n de m mensagens lidas."
QString messagesReadOf(int lang, int read, int waiting);
QString checkCancelled(int lang, int read, int waiting);
QString checkInterrupted(int lang, const QString& account, ConnectionFailure failure, int read,
                         int waiting);
QString deletionCancelled(int lang, int count, double kb);

// True when the text holds CR, LF or NUL, which would end or break a POP3 command line.
bool HasLineBreakOrNul(const QString& text);

} // namespace MailCheckTexts
