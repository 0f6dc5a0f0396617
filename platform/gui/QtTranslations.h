// Qt's own texts (the file and print dialogs, the standard buttons, the context menus of text
// fields) in the language of the rest of the program: Brazilian Portuguese from the translations
// that come with Qt, or Qt's built-in English.
#pragma once

#include "Language.h"

#include <QString>

// Installs Qt's translation for the language in the application (replacing the one installed
// before), so every open window follows, with the few texts Qt's catalogue lacks; and makes the
// language's locale (NumberLocale) the default one, in which Qt's widgets made from then on
// write dates and numbers (file dialogs too: FileDialogLocale.h). False when Portuguese is
// asked and Qt's translation is not installed (package qt6-translations-l10n): Qt then speaks
// English.
bool UseQtTranslations(Language language);

// The folder Qt's translations are read from.
QString QtTranslationsFolder();
