// Hands a file or a link to the program the desktop registers for its kind, as a file manager's
// "open" does (xdg-open). When no program takes it, the user is told so in the language in use:
// for a file, with the folder it is in, so that it can be opened by hand. Nothing waits: the
// report comes when the desktop's launcher has given up.
#pragma once

#include "Language.h"

#include <QUrl>

#include <functional>

namespace DesktopOpener {

// Opens the file or link. False when it could not even be handed over (then the user has been
// told); true when the launcher took it, which may still report later that nothing opened it.
bool Open(const QUrl& url, Language language);

// What the user is told when nothing opens the file or link.
QString NoProgramText(const QUrl& url, Language language);

// Tests replace how a file or link is handed over (true: taken); an empty opener restores the
// desktop's launcher.
using Opener = std::function<bool(const QUrl&)>;
void SetOpener(Opener opener);

} // namespace DesktopOpener
