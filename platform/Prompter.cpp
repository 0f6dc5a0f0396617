/*
 * Implements the Prompter interface with Qt message boxes and routes every caller through
 * prompter(). That function returns the prompter a ScopedPrompter installed in the function-local
 * pointer, or else one shared MessageBoxPrompter; each ScopedPrompter saves the pointer it
 * replaces and writes it back on destruction.
 */
#include "Prompter.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

// Null means no replacement is installed, as before the first ScopedPrompter and after the last
// one ends.
Prompter*& current() {
    static Prompter* active = nullptr;
    return active;
}

// The window the box belongs to, so that it stays above it and blocks it.
QWidget* ownerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // With no active window this is null and the box has no owner.
    return QApplication::activeWindow();
}

Prompter::Answer toAnswer(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Yes:
        return Prompter::Answer::Yes;
    case QMessageBox::No:
        return Prompter::Answer::No;
    // Cancel, and any other button the box returns, becomes Cancel.
    default:
        return Prompter::Answer::Cancel;
    }
}

} // namespace

void MessageBoxPrompter::information(const QString& title, const QString& text) {
    QMessageBox::information(ownerWindow(), title, text);
}

void MessageBoxPrompter::warning(const QString& title, const QString& text) {
    QMessageBox::warning(ownerWindow(), title, text);
}

void MessageBoxPrompter::error(const QString& title, const QString& text) {
    QMessageBox::critical(ownerWindow(), title, text);
}

Prompter::Answer MessageBoxPrompter::question(const QString& title, const QString& text) {
    const auto button = QMessageBox::question(ownerWindow(), title, text,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Closing the box counts as No: this question has no Cancel.
    return button == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Prompter::Answer MessageBoxPrompter::questionWithCancel(const QString& title, const QString& text) {
    return toAnswer(QMessageBox::question(ownerWindow(), title, text,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                          QMessageBox::Cancel));
}

int MessageBoxPrompter::exec(QDialog& dialog) {
    return dialog.exec();
}

Prompter& prompter() {
    static MessageBoxPrompter messageBoxes;
    return current() ? *current() : messageBoxes;
}

ScopedPrompter::ScopedPrompter(Prompter& replacement) : m_previous(current()) {
    current() = &replacement;
}

// Scopes must end in reverse order of creation; ending an outer one first would leave the inner
// one to restore the outer replacement.
ScopedPrompter::~ScopedPrompter() {
    current() = m_previous;
}
