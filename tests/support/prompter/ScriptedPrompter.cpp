#include "ScriptedPrompter.h"

#include <QPointer>
#include <QStringList>

QStringList ScriptedPrompter::texts() const {
    QStringList result;
    for (const Shown& shown : m_shown)
        result << shown.text;
    return result;
}

void ScriptedPrompter::information(const QString& title, const QString& text) {
    m_shown.push_back({Kind::Information, title, text});
}

void ScriptedPrompter::warning(const QString& title, const QString& text) {
    m_shown.push_back({Kind::Warning, title, text});
}

void ScriptedPrompter::error(const QString& title, const QString& text) {
    m_shown.push_back({Kind::Error, title, text});
}

Prompter::Answer ScriptedPrompter::question(const QString& title, const QString& text) {
    m_shown.push_back({Kind::Question, title, text});
    const Answer answer = nextAnswer(Answer::No);
    // A Yes/No box has no Cancel; a script that gives one means No.
    return answer == Answer::Cancel ? Answer::No : answer;
}

Prompter::Answer ScriptedPrompter::questionWithCancel(const QString& title, const QString& text) {
    m_shown.push_back({Kind::QuestionWithCancel, title, text});
    return nextAnswer(Answer::Cancel);
}

int ScriptedPrompter::exec(QDialog& dialog) {
    m_dialogsOpened << (dialog.objectName().isEmpty()
                            ? QString::fromLatin1(dialog.metaObject()->className())
                            : dialog.objectName());
    DialogHandler handler;
    if (!m_dialogs.empty()) {
        handler = std::move(m_dialogs.front());
        m_dialogs.pop_front();
    }
    // Shown as exec() would show it, so that the window's show handling runs first. The result
    // is taken from finished(), which also survives a window that deletes itself on close.
    int result = QDialog::Rejected;
    QPointer<QDialog> guard(&dialog);
    const auto connection =
        QObject::connect(&dialog, &QDialog::finished, [&result](int code) { result = code; });
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    if (handler)
        handler(dialog);
    if (guard && dialog.isVisible())
        dialog.reject();
    if (guard)
        QObject::disconnect(connection);
    return result;
}

Prompter::Answer ScriptedPrompter::nextAnswer(Answer fallback) {
    if (m_answers.empty())
        return fallback;
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}
