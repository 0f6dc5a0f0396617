#include "AppPaths.h"
#include "DataFolderClaim.h"
#include "Prompter.h"
#include "QorApplication.h"
#include "QtTranslations.h"
#include "SessionEnd.h"
#include "TerminationSignals.h"
#include "UQor50.h"

#include <QIcon>

#include <exception>

int main(int argc, char** argv) {
    QorApplication app(argc, argv);
    // From here on a logout, a closed terminal or Ctrl+C waits for the window's close.
    TerminationSignals endSignals;
    QorApplication::setIdentity();
    // The theme's icon when Qor is installed, else the one built in.
    QIcon builtIn;
    for (const char* size : {"16", "32", "64", "256"})
        builtIn.addFile(QStringLiteral(":/qor/icons/%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(QIcon::fromTheme(QorApplication::desktopId(), builtIn));

    QString error;
    if (!AppPaths::PrepareAppDir(&error)) {
        CurrentPrompter().error(QorApplication::programName(), error);
        return 1;
    }

    // Qt's dialogs speak the user's language from the first message on.
    UseQtTranslations(ReadStoredLanguage());

    // Held until the window has saved everything at its close; a second copy on this data
    // folder would undo this one's log, accounts and options when it ended.
    const std::unique_ptr<DataFolderLock> lock = ClaimDataFolder();
    if (!lock)
        return 1;

    // Creating the main window loads the data files; an error there ends the start-up with
    // its message (it happens before the event loop, which reports the later ones).
    try {
        TFmain mainWindow;
        const SessionEnd sessionEnd(mainWindow, endSignals);
        mainWindow.show();
        return app.exec();
    } catch (const std::exception& e) {
        QorApplication::reportError(QString::fromUtf8(e.what()));
        return 1;
    }
}
