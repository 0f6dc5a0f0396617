// The signals that end a program from outside, handed to the event loop: SIGTERM (what a desktop
// sends at logout or shut-down), SIGHUP (a terminal that goes) and SIGINT (Ctrl+C). Their default
// ends the process at once, losing what it keeps for its close; here the handler only writes the
// signal's number to one end of a socket pair (all a handler may safely do), and a notifier on
// the other end reports it on the event loop's thread, where the program closes as its own
// command does. One object at a time; it restores the handlers that were there before it.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Takes the signals over from now on; a signal that comes before watch() is kept.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Reports through `received`, from the event loop's next pass on, every signal that came
    // since the object was made, in order. Until then none is reported (a start-up that shows
    // message boxes runs the event loop before anyone listens).
    void watch();

Q_SIGNALS:
    void received(int signal);

private:
    void readSignals();

    int m_fds[2] = {-1, -1}; // [0] written by the handler, [1] read on the event loop
    QSocketNotifier* m_notifier = nullptr;
};
