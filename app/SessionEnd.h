// The end of a session from outside takes the main window's own close, as Arquivo › Sair does:
// a termination signal (logout or shut-down, a terminal that goes, Ctrl+C) closes the window
// through the event loop, so that the accounts, the language and the check's records in
// Conf/Filter.log are saved and the data folder's lock is given back. A dialog open at that
// moment is cancelled first, and the window closes once the handler that opened it has
// returned. When the session manager asks the program to save, it saves without closing.
#pragma once

#include <QObject>

class TFmain;
class TerminationSignals;

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // Listens to `signals` (made at start, so that none is lost) and to the session manager for
    // the life of the object.
    SessionEnd(TFmain& window, TerminationSignals& signals);

private:
    void closeWindow();

    TFmain& m_window;
    bool m_retrying = false; // a close waits for a dialog's handler to return
};
