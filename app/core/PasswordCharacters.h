// Which passwords can be stored. A stored password is scrambled byte by byte over its
// Windows-1252 text (Ucripta.h), so a character outside that code page (Cyrillic, Greek, Asian
// scripts, emoji) would come back as "?" and every later login would fail without a hint. Such a
// password is refused where it would be stored, with a message that says why. The user ID is
// stored in the same file and sent at every login, so it is held to the same rule.
#pragma once

#include "Language.h"

#include <QString>
#include <QStringView>

// True when every character of the password has a Windows-1252 byte.
bool CanStorePassword(QStringView password);

// Why the account form refuses the user ID.
QString UserIdCannotBeStored(Language language);

// Why the account form refuses the password.
QString PasswordCannotBeStored(Language language);
// The same for the password prompt, which can still use the password for this check alone.
QString PasswordCannotBeStoredButUsed(Language language);
