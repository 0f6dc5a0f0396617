// The wait window: created at start and kept to the end. The main window never shows it; the
// windows that make the user wait (opening a body, statistics, domain lookup) show it with
// "Qor 5.0 - Aguardar" / "Qor 5.0 - Wait" and a running animation, and hide it when done.
#pragma once

#include "Language.h"

#include <QBasicTimer>
#include <QWidget>

class QLabel;

// A small spinning ring of dots, drawn by the program so that it needs no picture file.
class WaitAnimation : public QWidget {
    Q_OBJECT
public:
    explicit WaitAnimation(QWidget* parent = nullptr);

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }
    int step() const { return m_step; }

    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_timer;
    int m_step = 0;
};

class TFApres : public QWidget {
    Q_OBJECT
public:
    explicit TFApres(QWidget* parent = nullptr);

    // The caption the waiting windows give it: "Qor 5.0 - Aguardar" or "Qor 5.0 - Wait".
    static QString waitCaption(Language language);

    // Sets the caption by the language, starts the animation,
    // shows the window in front and paints it at once, before the caller's work begins.
    void showWait(Language language);
    // Stops the animation and hides the window.
    void hideWait();

    QLabel* RxGradientCaption1 = nullptr;
    QLabel* LMessage = nullptr;
    WaitAnimation* Animate1 = nullptr;
};
