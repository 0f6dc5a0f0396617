// The texts that the check, the deletion, the account form and the password prompt show, in
// Portuguese or English by the one language rule (Language.h), and the test that keeps control
// characters out of what is sent to a POP3 server.
#pragma once

#include "ConnectionFailure.h"
#include "Language.h"
#include "Pop3Types.h"

#include <QList>
#include <QString>

namespace MailCheckTexts {

// Title of the message boxes.
QString title();

// The server (and, during a check, one blank and the account's address) follows directly.
QString connecting(Language lang, const QString& where);
QString messagesWaiting(Language lang, int count, const QString& address);
QString messagesRead(Language lang, int count);
QString kilobytesRead(Language lang, qint64 kb);
QString filtering(Language lang);
QString finished(Language lang);
QString noMessages(Language lang);
QString noAccounts(Language lang);
QString readFailed(Language lang, const QString& account, const QString& reason);
QString badCredentials(Language lang, const QString& account);

QString busy(Language lang);
QString confirmDeletion(Language lang);
// Counts and kilobytes in the language's number format ("1.227,00" in Portuguese).
QString deletionSummary(Language lang, int count, double kb);
QString deleteRefused(Language lang);
QString nothingDeleted(Language lang, const QString& account);
QString messagesGone(Language lang, const QString& account, int count);

QString readingBody(Language lang);
QString bodyReadFailed(Language lang);
QString bodyGone(Language lang);

QString passwordHasBadCharacters(Language lang);

// TLS with the account's server failed for `problem`; the password was not sent.
QString tlsFailed(Language lang, const QString& account, Pop3TlsProblem problem);
// The account's server offers no TLS and is not on a local network.
QString passwordInClear(Language lang, const QString& account, const QString& server);
// The account form's POP server field names no valid host or port.
QString badServerPort(Language lang);
QString badServerName(Language lang);
// The server answered QUIT with -ERR: it applied none of the session's deletions.
QString quitRefused(Language lang, const QString& account, const QString& serverText);
// The server counted messages whose size it gave unreadably; they were left out of the check.
QString messagesUnlisted(Language lang, const QString& account, const QList<int>& numbers);
// --- how a run ended, for the status bar (and the boxes of failed connections) -------------------
// "conexão recusada", "wrong password", ...: what went wrong, without the account.
QString failureReason(Language lang, ConnectionFailure failure);
// An account that could not be checked, or whose deletions could not be made.
QString connectionFailed(Language lang, const QString& account, ConnectionFailure failure);
QString passwordNotGiven(Language lang, const QString& account);
// An account whose reading stopped part-way; the check went on with the next account.
QString readStopped(Language lang, const QString& account, ConnectionFailure failure);
// "n de m mensagens lidas."
QString messagesReadOf(Language lang, int read, int waiting);
QString checkCancelled(Language lang, int read, int waiting);
QString checkInterrupted(Language lang, const QString& account, ConnectionFailure failure, int read,
                         int waiting);
QString deletionCancelled(Language lang, int count, double kb);

// True when the text holds CR, LF or NUL, which would end or break a POP3 command line.
bool HasLineBreakOrNul(const QString& text);

} // namespace MailCheckTexts
