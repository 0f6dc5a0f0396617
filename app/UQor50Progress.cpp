#include "UQor50Progress.h"

#include <algorithm>

ProgressDisplay::ProgressDisplay(QProgressBar* bar, TextSetter setText, QObject* parent)
    : QObject(parent), m_bar(bar), m_setText(std::move(setText)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Something waited: show it and keep the pace; else the quiet period is over.
        if (m_maximum || m_value || !m_texts.empty()) {
            apply();
            m_timer.start();
        }
    });
}

void ProgressDisplay::setMaximum(int maximum) {
    m_maximum = maximum;
    changed();
}

void ProgressDisplay::setValue(int value) {
    m_value = value;
    changed();
}

void ProgressDisplay::setText(int panel, const QString& text) {
    m_texts[panel] = text;
    changed();
}

void ProgressDisplay::flush() {
    apply();
}

void ProgressDisplay::changed() {
    if (m_timer.isActive())
        return; // shown when the period ends
    apply();
    m_timer.start();
}

void ProgressDisplay::apply() {
    if (m_bar) {
        if (m_maximum && *m_maximum != m_bar->maximum())
            m_bar->setMaximum(*m_maximum);
        // A value above a smaller maximum is clamped by the bar rather than dropped.
        if (m_value && *m_value != m_bar->value())
            m_bar->setValue(std::clamp(*m_value, m_bar->minimum(), m_bar->maximum()));
    }
    m_maximum.reset();
    m_value.reset();
    std::map<int, QString> texts;
    texts.swap(m_texts);
    for (const auto& [panel, text] : texts)
        m_setText(panel, text);
}
