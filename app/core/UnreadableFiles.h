// A data file that cannot be read is moved aside before anything can overwrite it: the next
// save would otherwise replace what may still be recovered by hand. The moved file is named
// after the file and the day, "QorContas.ini.2026-12-12.bak"; an earlier one is never replaced
// (another one of the same day gets "QorContas.ini.2026-12-12-2.bak").
//
// An empty data file counts as unreadable: the program never writes one (a grid file holds at
// least its size line, and a list or log without entries removes its file), so 0 bytes are
// what an interrupted or refused write left behind, and reading them as "nothing" would let
// the next save make the loss final without a word.
#pragma once

#include "Language.h"

#include <QDate>
#include <QString>

// True when the file exists and holds no byte.
bool IsEmptyDataFile(const QString& path);
// The reason given for such a file.
QString EmptyDataFileReason(Language language);

// Moves the file to its dated name beside it; returns that path, or "" when it could not be
// moved (error gets why).
QString SetAside(const QString& path, QDate day, QString* error = nullptr);

// Moves an unreadable data file aside (dated by the clock) and returns what the user is told:
// which file could not be read, why, and where it is now (or that it could not be moved).
QString SetAsideUnreadableFile(const QString& path, const QString& reason, Language language);

// Removes a data file whose contents would be empty; a missing file is fine.
bool RemoveEmptiedDataFile(const QString& path, QString* error = nullptr);
