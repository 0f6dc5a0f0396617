/*
 * Shows the program's local HTML help, in Portuguese or English, and keeps every page and resource
 * inside the help folder. `HelpBrowser` loads pages, style sheets and images only from real files
 * under that folder and no larger than 1 MiB. `TFHelp` turns a topic name into a page path only
 * after checking the name's form. Because the browser follows no link itself, `linkClicked`
 * decides each click: it hands web links to the desktop, scrolls for anchors inside the page, and
 * opens only .html pages inside the folder.
 */
#include "UHelp.h"
#include "Language.h"

#include "AppPaths.h"
#include "Prompter.h"

#include "DesktopOpener.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// A help page is a few kilobytes; a larger file is not one of ours.
constexpr qint64 kMaxPageBytes = 1024 * 1024;

} // namespace

// With both off, nothing is opened by the browser itself, so `anchorClicked` is the only route for
// navigation.
HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// Returning an empty QVariant refuses the resource, so the page shows without it. HTML and style
// sheets are decoded as UTF-8; anything else, such as an image, is returned as raw bytes.
QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    // Resolved against the page shown, as the browser itself would.
    const QUrl url = source().resolved(name);
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (!TFHelp::isInsideHelpFolder(path))
        return {};
    QFile file(path);
    // The size is checked before reading, so a file over 1 MiB is never read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPageBytes)
        return {};
    const QByteArray bytes = file.readAll();
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(bytes);
    return bytes;
}

TFHelp::TFHelp(Language language, QWidget* parent) : QDialog(parent), m_language(language) {
    const Language l = language;
    setObjectName(QStringLiteral("TFHelp"));
    setWindowTitle(Pick(l, "Ajuda do Qor", "Qor Help"));

    auto* layout = new QVBoxLayout(this);
    Browser = new HelpBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    layout->addWidget(Browser, 1);

    auto* buttons = new QHBoxLayout;
    BIndex = new QPushButton(Pick(l, "Í&ndice", "&Contents"), this);
    BIndex->setObjectName(QStringLiteral("BIndex"));
    BBack = new QPushButton(Pick(l, "&Voltar", "&Back"), this);
    BBack->setObjectName(QStringLiteral("BBack"));
    BBack->setEnabled(false);
    BClose = new QPushButton(Pick(l, "&Fechar", "&Close"), this);
    BClose->setObjectName(QStringLiteral("BClose"));
    buttons->addWidget(BIndex);
    buttons->addWidget(BBack);
    buttons->addStretch(1);
    buttons->addWidget(BClose);
    layout->addLayout(buttons);

    connect(Browser, &QTextBrowser::anchorClicked, this, &TFHelp::linkClicked);
    connect(Browser, &QTextBrowser::backwardAvailable, BBack, &QPushButton::setEnabled);
    connect(BBack, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(BIndex, &QPushButton::clicked, this,
            [this] { openTopic(QString::fromLatin1(HelpTopic::Index)); });
    connect(BClose, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 520);
}

QStringList TFHelp::topics() {
    return {QString::fromLatin1(HelpTopic::Index),     QString::fromLatin1(HelpTopic::Inbox),
            QString::fromLatin1(HelpTopic::Accounts),  QString::fromLatin1(HelpTopic::Filters),
            QString::fromLatin1(HelpTopic::BlackList), QString::fromLatin1(HelpTopic::Statistics),
            QString::fromLatin1(HelpTopic::Options),   QString::fromLatin1(HelpTopic::Sending)};
}

// The topic must be 1 to 64 characters of lowercase letters, digits or underscores. "filters" in
// English gives the help folder plus "en/filters.html", while "../x" gives an empty path.
QString TFHelp::pagePath(const QString& topic, Language language) {
    static const QRegularExpression plainName(QStringLiteral("^[a-z0-9_]{1,64}$"));
    if (!plainName.match(topic).hasMatch())
        return {};
    return AppPaths::HelpDir() + Pick(language, "pt/", "en/") + topic + QStringLiteral(".html");
}

// Canonical paths resolve ".." and links and are empty for a missing file. The slash stops a
// sibling folder such as "help2" from passing as inside "help", and `isFile` rejects folders.
bool TFHelp::isInsideHelpFolder(const QString& path) {
    const QString folder = QFileInfo(AppPaths::HelpDir()).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + u'/') &&
           QFileInfo(file).isFile();
}

// `setSource` records the page, so relative links and resources resolve against it and Back can
// return to it.
bool TFHelp::openTopic(const QString& topic) {
    const QString path = pagePath(topic, m_language);
    if (path.isEmpty() || !isInsideHelpFolder(path)) {
        Browser->setHtml(QStringLiteral("<p>%1</p>")
                             .arg(Pick(m_language, "Esta página de ajuda não foi encontrada.",
                                       "This help page was not found.")));
        return false;
    }
    Browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    return true;
}

// The result of `openTopic` is not checked: a missing topic shows the not-found text instead.
void TFHelp::showTopic(const QString& topic, Language language, QWidget* parent) {
    TFHelp window(language, parent);
    window.openTopic(topic);
    CurrentPrompter().exec(window);
}

void TFHelp::linkClicked(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        if (url.isValid() && !url.host().isEmpty())
            DesktopOpener::Open(url, m_language);
        return;
    }
    // A link such as "#top" only scrolls within the current page.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        Browser->scrollToAnchor(url.fragment());
        return;
    }
    // Any other link is resolved against the current page and silently ignored unless it is an
    // .html file inside the help folder.
    const QUrl target = Browser->source().resolved(url);
    if (!target.isLocalFile() || !target.toLocalFile().endsWith(u".html"))
        return;
    if (!isInsideHelpFolder(target.toLocalFile()))
        return;
    Browser->setSource(target, QTextDocument::HtmlResource);
}
