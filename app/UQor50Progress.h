// The check's progress bar and its counter panels, shown without repainting the window at every
// message: a change is shown at once when nothing was shown in the last 50 ms, else the latest
// value is shown when that time is up; flush() shows whatever waits (the run has ended).
#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

class ProgressDisplay : public QObject {
public:
    using TextSetter = std::function<void(int panel, const QString& text)>;

    ProgressDisplay(QProgressBar* bar, TextSetter setText, QObject* parent = nullptr);

    void setMaximum(int maximum);
    void setValue(int value);
    void setText(int panel, const QString& text);
    // Shows everything that waits now.
    void flush();
    // True once nothing was shown for a whole interval: the next change then shows at once.
    bool isQuiet() const { return !m_timer.isActive(); }

    // Shortest time between two updates of the window.
    static constexpr int kIntervalMs = 50;

private:
    void changed();
    void apply();

    QPointer<QProgressBar> m_bar; // may go first when the window closes
    TextSetter m_setText;
    QTimer m_timer;
    std::optional<int> m_maximum;
    std::optional<int> m_value;
    std::map<int, QString> m_texts;
};
