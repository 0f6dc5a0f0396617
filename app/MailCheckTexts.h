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
QString Title();

// The server (and, during a check, one blank and the account's address) follows directly.
QString Connecting(Language lang, const QString& where);
QString MessagesWaiting(Language lang, int count, const QString& address);
QString MessagesRead(Language lang, int count);
QString KilobytesRead(Language lang, qint64 kb);
QString Filtering(Language lang);
QString Finished(Language lang);
QString NoMessages(Language lang);
QString NoAccounts(Language lang);
QString ReadFailed(Language lang, const QString& account, const QString& reason);
QString BadCredentials(Language lang, const QString& account);

QString Busy(Language lang);
QString ConfirmDeletion(Language lang);
// Counts and kilobytes in the language's number format ("1.227,00" in Portuguese).
QString DeletionSummary(Language lang, int count, double kb);
QString DeleteRefused(Language lang);
QString NothingDeleted(Language lang, const QString& account);
QString MessagesGone(Language lang, const QString& account, int count);

QString ReadingBody(Language lang);
QString BodyReadFailed(Language lang);
QString BodyGone(Language lang);

QString PasswordHasBadCharacters(Language lang);

// TLS with the account's server failed for `problem`; the password was not sent.
QString TlsFailed(Language lang, const QString& account, Pop3TlsProblem problem);
// The account's server offers no TLS and is not on a local network.
QString PasswordInClear(Language lang, const QString& account, const QString& server);
// The account form's POP server field names no valid host or port.
QString BadServerPort(Language lang);
QString BadServerName(Language lang);
// The server answered QUIT with -ERR: it applied none of the session's deletions.
QString QuitRefused(Language lang, const QString& account, const QString& serverText);
// The server counted messages whose size it gave unreadably; they were left out of the check.
QString MessagesUnlisted(Language lang, const QString& account, const QList<int>& numbers);
// --- how a run ended, for the status bar (and the boxes of failed connections) -------------------
// "conexão recusada", "wrong password", ...: what went wrong, without the account.
QString FailureReason(Language lang, ConnectionFailure failure);
// An account that could not be checked, or whose deletions could not be made.
QString ConnectionFailed(Language lang, const QString& account, ConnectionFailure failure);
QString PasswordNotGiven(Language lang, const QString& account);
// An account whose reading stopped part-way; the check went on with the next account.
QString ReadStopped(Language lang, const QString& account, ConnectionFailure failure);
// "n de m mensagens lidas."
QString MessagesReadOf(Language lang, int read, int waiting);
QString CheckCancelled(Language lang, int read, int waiting);
QString CheckInterrupted(Language lang, const QString& account, ConnectionFailure failure, int read,
                         int waiting);
QString DeletionCancelled(Language lang, int count, double kb);

// True when the text holds CR, LF or NUL, which would end or break a POP3 command line.
bool HasLineBreakOrNul(const QString& text);

} // namespace MailCheckTexts
