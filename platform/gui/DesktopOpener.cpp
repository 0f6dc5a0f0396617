#include "DesktopOpener.h"

#include "Prompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace DesktopOpener {

namespace {

Opener& ReplacedOpener() {
    static Opener opener;
    return opener;
}

void TellNoProgram(const QUrl& url, Language language) {
    CurrentPrompter().warning(QStringLiteral("Qor"), NoProgramText(url, language));
}

// Runs the desktop's launcher without waiting for it. It may run the chosen program in the
// foreground, so the process object is never destroyed while it runs (that would end the
// program the user opened, even when Qor closes): it goes only once the launcher has ended.
bool Launch(const QUrl& url, Language language) {
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty())
        return QDesktopServices::openUrl(url);
    auto* process = new QProcess;
    process->setProgram(launcher);
    process->setArguments(
        {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, url, language](int exitCode, QProcess::ExitStatus status) {
                         // 3 and 4: no program for this kind, or the one found failed.
                         if (status == QProcess::NormalExit && exitCode != 0)
                             TellNoProgram(url, language);
                         process->deleteLater();
                     });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
}

} // namespace

QString NoProgramText(const QUrl& url, Language language) {
    if (url.isLocalFile()) {
        const QString folder =
            QDir::toNativeSeparators(QFileInfo(url.toLocalFile()).absolutePath());
        return Pick(language,
                    u"Nenhum programa deste computador abre este tipo de arquivo. Abra-o por "
                    u"conta própria; ele está na pasta:\n",
                    u"No program on this computer opens this kind of file. Open it yourself; it "
                    u"is in the folder:\n") +
               folder + u'\n' + QFileInfo(url.toLocalFile()).fileName();
    }
    return Pick(language, u"Nenhum programa deste computador abre este endereço:\n",
                u"No program on this computer opens this address:\n") +
           url.toDisplayString();
}

bool Open(const QUrl& url, Language language) {
    const bool taken = ReplacedOpener() ? ReplacedOpener()(url) : Launch(url, language);
    if (!taken)
        TellNoProgram(url, language);
    return taken;
}

void SetOpener(Opener opener) {
    ReplacedOpener() = std::move(opener);
}

} // namespace DesktopOpener
