#include "SessionEnd.h"

#include "TerminationSignals.h"
#include "UQor50.h"

#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QThread>
#include <QTimer>

namespace {

// How soon a close that waits for a dialog's handler to return looks again.
constexpr int kRetryMs = 20;

} // namespace

SessionEnd::SessionEnd(TFmain& window, TerminationSignals& signals) : m_window(window) {
    connect(&signals, &TerminationSignals::received, this, [this] {
        if (!m_retrying)
            closeWindow();
    });
    const auto commit = [this](QSessionManager&) { m_window.commitData(); };
    connect(qApp, &QGuiApplication::commitDataRequest, this, commit);
    connect(qApp, &QGuiApplication::saveStateRequest, this, commit);
    signals.watch();
}

void SessionEnd::closeWindow() {
    m_retrying = false;
    // A question or a form open now is answered as cancelled ("No" to a question).
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // The handler that opened it goes on when its event loop has ended; whatever it does then
    // comes before the close saves.
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1) {
        m_retrying = true;
        QTimer::singleShot(kRetryMs, this, &SessionEnd::closeWindow);
        return;
    }
    m_window.close();
}
