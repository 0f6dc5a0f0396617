#include "QorApplication.h"

#include "Prompter.h"

#include <exception>

QorApplication::QorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
    prompter().error(programName(), text);
}

void QorApplication::setIdentity() {
    QApplication::setApplicationName(QStringLiteral("qor"));
    // Lets the desktop match the windows with the desktop entry (and its icon).
    QGuiApplication::setDesktopFileName(desktopId());
}
