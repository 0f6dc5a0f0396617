// The help window: shows the program's own HTML pages from the Help folder, one set per
// language (Help/pt/, Help/en/). It shows local pages of that folder only; a web link opens in
// the user's browser when it is clicked, and every other link is ignored.
#pragma once

#include "Language.h"

#include <QDialog>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

class QPushButton;

// The pages the program opens, by topic.
namespace HelpTopic {
inline constexpr char Index[] = "index";
inline constexpr char Inbox[] = "caixa_entrada";     // checking and deleting
inline constexpr char Accounts[] = "contas";         // mail accounts
inline constexpr char Filters[] = "filtros";         // rules and the filter wizard
inline constexpr char BlackList[] = "lista_negra";   // lists, favourites, list exchange
inline constexpr char Statistics[] = "estatisticas"; // the statistics window
inline constexpr char Options[] = "configuracao";    // the options window
inline constexpr char Sending[] = "enviar";          // sending to senders
} // namespace HelpTopic

// A text browser that loads nothing from outside the Help folder: no network, no other file.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class TFHelp : public QDialog {
    Q_OBJECT
public:
    // Texts in the language given; the pages too.
    explicit TFHelp(Language language, QWidget* parent = nullptr);

    // Every topic the program opens.
    static QStringList topics();
    // The page of a topic in a language: AppDir + "Help/pt/<topic>.html" (or "en"); "" for a
    // topic that is not a plain lower-case name.
    static QString pagePath(const QString& topic, Language language);
    // True for a local file inside the Help folder (after following "..", links and the like).
    static bool isInsideHelpFolder(const QString& path);

    // Shows the topic's page; false, with a short notice in the window, when it is missing.
    bool openTopic(const QString& topic);
    // Creates the window on a topic, shows it modally through the prompter and frees it.
    static void showTopic(const QString& topic, Language language, QWidget* parent = nullptr);

    HelpBrowser* Browser = nullptr;
    QPushButton* BIndex = nullptr;
    QPushButton* BBack = nullptr;
    QPushButton* BClose = nullptr;

public Q_SLOTS:
    // What a click on a link does: a page of the Help folder is shown, an http or https address
    // goes to the opener, a "#name" scrolls; anything else is ignored.
    void linkClicked(const QUrl& url);

private:
    Language m_language;
};
