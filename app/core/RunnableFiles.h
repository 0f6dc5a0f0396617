// Whether opening a file on the desktop would run something: a program, a script, an installer
// package or a desktop entry. The sender of a mail chooses both the name of an attachment and
// what it holds, so each is asked of the desktop's own MIME database (the one its opener goes
// by), beside a list of extensions that database may not know.
#pragma once

#include <QString>

// The name as a desktop takes it: without the dots, blanks and invisible characters at its end
// ("evil.exe. " is "evil.exe" to the desktop of another system, and to the sender's intent).
QString NameAsOpened(const QString& name);

// The extensions of programs and scripts of either desktop (upper case, with the dot).
bool IsRunnableExtension(const QString& upperExtension);

// Whether the file at path, named name, runs as a program when opened: by its name (as opened)
// or by its content, whichever says so.
bool RunsAsProgram(const QString& name, const QString& path);
