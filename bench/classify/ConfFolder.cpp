/*
 * Fills MainState from a Conf folder in a fixed order: the three list files, then the filters,
 * then the switches from Sistema.ini laid over the defaults, then the language from the first line
 * of Idioma.txt. An empty folder name succeeds with the switches reset and nothing else touched.
 * Any list or filter file that fails stops loading and returns false.
 */
#include "ConfFolder.h"

#include "DataFileSet.h"
#include "FilterRules.h"
#include "OptionsFile.h"

#include <QFile>

bool LoadConfFolder(MainState& state, const QString& confDir, QString* error) {
    // The switches are reset before the empty-folder check, so every call starts from the
    // defaults.
    state.Switches = SystemSwitches{};
    if (confDir.isEmpty())
        return true;
    const QString dir = confDir.endsWith(u'/') ? confDir : confDir + u'/';
    if (!ReadListFile(dir + QStringLiteral("QorMinhaLst.ini"), state.MyList, error) ||
        !ReadListFile(dir + QStringLiteral("Lista.txt"), state.NationalList, error) ||
        !ReadListFile(dir + QStringLiteral("QorFavoritos.ini"), state.Favourites, error))
        return false;
    if (!LoadFilters(state, dir + QStringLiteral("QorFiltro.ini"), error))
        return false;
    // Read as the options window reads them: a value missing or unreadable keeps its default.
    state.Switches =
        OptionsFile::ReadOptions(OptionsFile::ReadOptionLines(dir + QStringLiteral("Sistema.ini")))
            .switchesOver(state.Switches);
    QFile language(dir + QStringLiteral("Idioma.txt"));
    if (language.open(QIODevice::ReadOnly))
        state.LanguageFlag = LanguageOfStoredText(language.readLine());
    return true;
}
