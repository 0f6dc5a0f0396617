// A prompter for tests: answers questions from a queue, hands each modal window to a queued
// handler (which may fill it and accept it), and records every text shown and window opened.
#pragma once

#include "Prompter.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Information, Warning, Error, Question, QuestionWithCancel };

    struct Shown {
        Kind kind;
        QString title;
        QString text;
    };

    // Handles a modal window while it is shown; the window's result after the call is the
    // result of exec() (a window the handler leaves open is rejected).
    using DialogHandler = std::function<void(QDialog&)>;

    // The next question gets this answer; with none queued, a question is answered No and a
    // Yes/No/Cancel question Cancel (the answers that change nothing).
    void queueAnswer(Answer answer) { m_answers.push_back(answer); }
    // The next modal window is given to this handler; with none queued it is rejected.
    void queueDialog(DialogHandler handler) { m_dialogs.push_back(std::move(handler)); }

    const std::vector<Shown>& shown() const { return m_shown; }
    // The texts shown, in order.
    QStringList texts() const;
    // The object names (or else class names) of the modal windows opened, in order.
    const QStringList& dialogsOpened() const { return m_dialogsOpened; }
    qsizetype unusedAnswers() const { return qsizetype(m_answers.size()); }

    void information(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    Answer question(const QString& title, const QString& text) override;
    Answer questionWithCancel(const QString& title, const QString& text) override;
    int exec(QDialog& dialog) override;

private:
    Answer nextAnswer(Answer fallback);

    std::deque<Answer> m_answers;
    std::deque<DialogHandler> m_dialogs;
    std::vector<Shown> m_shown;
    QStringList m_dialogsOpened;
};
