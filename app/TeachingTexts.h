// What the status bar says after the user taught Qor from a message or from the statistics: a
// sender put on the black list or among the favourites, a subject made a rule; or that it was
// there already. The quoted text comes from a message, so it is shown on one short line.
#pragma once

#include "Language.h"

#include <QString>

namespace TeachingTexts {

// `added` false: the entry was there already and nothing changed.
QString MyList(Language language, const QString& address, bool added);
QString Favourites(Language language, const QString& address, bool added);
QString SubjectRule(Language language, const QString& subject, bool added);
// The message has no subject (nothing left once control characters are dropped) to make a rule.
QString NoSubject(Language language);

// A text from a message as a status line quotes it: line breaks and other control characters
// become blanks, runs of blanks one, and a long text ends in "…".
QString Quoted(const QString& text);

} // namespace TeachingTexts
