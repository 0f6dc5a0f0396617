#include "QorApplication.h"

#include "Prompter.h"

#include <csignal>
#include <exception>

QorApplication::QorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Past a file-size limit (ulimit -f) the system would end the process at the first write
    // that crosses it; ignored, that write fails with EFBIG like any refused write, and the
    // save keeps the old file and says why.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool QorApplication::notify(QObject* receiver, QEvent* event) {
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Erro desconhecido / Unknown error");
    }
    // Shown after the exception is gone: the box runs its own event loop.
    try {
        reportError(failure);
    } catch (...) {
        // The report itself failed (out of memory); nothing more can be shown.
    }
    return false;
}

void QorApplication::reportError(const QString& text) {
    CurrentPrompter().error(programName(), text);
}

void QorApplication::setIdentity() {
    QApplication::setApplicationName(QStringLiteral("qor"));
    // Lets the desktop match the windows with the desktop entry (and its icon).
    QGuiApplication::setDesktopFileName(desktopId());
}
