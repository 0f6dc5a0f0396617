// The application object. An error that escapes an event handler (any std::exception, among
// them the grid's errors) ends that handler only: it is caught here, before it can unwind
// through the event loop, and shown to the user as a message box with its text. The data stay
// as far as the handler got. A write past the process's file-size limit fails instead of ending
// the program.
#pragma once

#include <QApplication>

class QorApplication : public QApplication {
    Q_OBJECT
public:
    QorApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error that ended a handler (through the prompter), titled with the program's
    // name.
    static void reportError(const QString& text);

    // The program's names: "qor" names its folders under the user's data and settings. No
    // display name is set, because the window system would append it to every window title,
    // and each window's title is exactly its own text.
    static void setIdentity();
    // The program's name as users read it: the title of its message boxes.
    static QString programName() { return QStringLiteral("Qor"); }
    // The name of its desktop entry and icon.
    static QString desktopId() { return QStringLiteral("org.qormail.qor"); }
};
