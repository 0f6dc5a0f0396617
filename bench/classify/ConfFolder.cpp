#include "ConfFolder.h"

#include "DataFileSet.h"
#include "FilterRules.h"

#include <QFile>

namespace {

// The switches as the options window stores them: "<check box>.Checked=True|False".
void LoadSwitches(MainState& state, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    struct Key {
        const char* name;
        bool MainState::*target;
    };
    const Key keys[] = {
        {"cbassuntobranco.checked", &MainState::BlankSubjectSwitch},
        {"cbdomidifereemail.checked", &MainState::RecipientDomainSwitch},
        {"cbemiedestibranco.checked", &MainState::BlankSenderAndRecipientSwitch},
        {"cbemiembranco.checked", &MainState::BlankSenderSwitch},
        {"cbemiigualdesti.checked", &MainState::SenderIsRecipientSwitch},
        {"cbemirespparadifere.checked", &MainState::ReplyToDomainSwitch},
        {"cbtama.checked", &MainState::MessageSizeSwitch},
        {"cbspammer.checked", &MainState::SpammerSwitch},
    };
    bool inSection = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inSection = line.toLower() == "[sistema]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inSection || eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed().toLower();
        const QByteArray value = line.mid(eq + 1).trimmed().toLower();
        for (const Key& k : keys)
            if (key == k.name)
                state.*k.target = value == "true" || value == "1";
    }
}

} // namespace

bool LoadConfFolder(MainState& state, const QString& confDir, QString* error) {
    for (bool MainState::*s :
         {&MainState::SpammerSwitch, &MainState::SenderIsRecipientSwitch,
          &MainState::RecipientDomainSwitch, &MainState::BlankSenderAndRecipientSwitch,
          &MainState::BlankSenderSwitch, &MainState::ReplyToDomainSwitch,
          &MainState::BlankSubjectSwitch, &MainState::MessageSizeSwitch})
        state.*s = true;
    if (confDir.isEmpty())
        return true;
    const QString dir = confDir.endsWith(u'/') ? confDir : confDir + u'/';
    if (!ReadListFile(dir + QStringLiteral("QorMinhaLst.ini"), state.MyList, error) ||
        !ReadListFile(dir + QStringLiteral("Lista.txt"), state.NationalList, error) ||
        !ReadListFile(dir + QStringLiteral("QorFavoritos.ini"), state.Favourites, error))
        return false;
    if (!LoadFilters(state, dir + QStringLiteral("QorFiltro.ini"), error))
        return false;
    LoadSwitches(state, dir + QStringLiteral("Sistema.ini"));
    QFile language(dir + QStringLiteral("Idioma.txt"));
    if (language.open(QIODevice::ReadOnly))
        state.LanguageFlag = LanguageOfStoredText(language.readLine());
    return true;
}
