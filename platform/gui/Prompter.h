// Every message box, confirmation and modal window of the program goes through the prompter,
// so that tests can answer them without a user: the default shows real message boxes and runs
// dialogs modally; tests put in a prompter that answers from a script.
#pragma once

#include "Language.h"

#include <QString>

class QDialog;

class Prompter {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompter() = default;

    virtual void information(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
    // Yes or No.
    virtual Answer question(const QString& title, const QString& text) = 0;
    // Yes, No or Cancel.
    virtual Answer questionWithCancel(const QString& title, const QString& text) = 0;
    // Opens a modal window and returns its result (QDialog::Accepted or Rejected).
    virtual int exec(QDialog& dialog) = 0;
};

// Message boxes over the active window, and QDialog::exec.
class MessageBoxPrompter : public Prompter {
public:
    void information(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    Answer question(const QString& title, const QString& text) override;
    Answer questionWithCancel(const QString& title, const QString& text) override;
    int exec(QDialog& dialog) override;
};

// The prompter in use: the message-box one unless a ScopedPrompter says otherwise.
Prompter& CurrentPrompter();

// The language of the boxes' buttons ("Sim"/"Não" or "Yes"/"No"), the main window's;
// Portuguese until the main window says otherwise.
void SetPrompterLanguage(Language language);

// Makes another prompter the one in use for the life of the object, then restores the previous.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& replacement);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    Prompter* m_previous;
};
