#include "Prompter.h"
#include "Language.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

Prompter*& Current() {
    static Prompter* active = nullptr;
    return active;
}

Language& ButtonLanguage() {
    static Language language = Language::Portuguese;
    return language;
}

// Qt names the standard buttons in English whatever the program's language is.
void NameButtons(QMessageBox& box) {
    struct Name {
        QMessageBox::StandardButton button;
        TextPair text;
    };
    static constexpr Name kNames[] = {
        {QMessageBox::Ok, {u"OK", u"OK"}},
        {QMessageBox::Yes, {u"&Sim", u"&Yes"}},
        {QMessageBox::No, {u"&Não", u"&No"}},
        {QMessageBox::Cancel, {u"Cancelar", u"Cancel"}},
    };
    for (const Name& name : kNames)
        if (QAbstractButton* button = box.button(name.button))
            button->setText(Pick(ButtonLanguage(), name.text));
}

// The window the box belongs to, so that it stays above it and blocks it.
QWidget* OwnerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

Prompter::Answer ToAnswer(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Yes:
        return Prompter::Answer::Yes;
    case QMessageBox::No:
        return Prompter::Answer::No;
    default:
        return Prompter::Answer::Cancel;
    }
}

// Shows one box. Its text often carries a server's words, an account name or a sender, so it is
// always shown as plain text: markup in it is never rendered (nor its pictures loaded).
QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, buttons, OwnerWindow());
    box.setTextFormat(Qt::PlainText);
    NameButtons(box);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void MessageBoxPrompter::information(const QString& title, const QString& text) {
    ShowBox(QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void MessageBoxPrompter::warning(const QString& title, const QString& text) {
    ShowBox(QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void MessageBoxPrompter::error(const QString& title, const QString& text) {
    ShowBox(QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

Prompter::Answer MessageBoxPrompter::question(const QString& title, const QString& text) {
    const auto button = ShowBox(QMessageBox::Question, title, text,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Closing the box counts as No: this question has no Cancel.
    return button == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Prompter::Answer MessageBoxPrompter::questionWithCancel(const QString& title, const QString& text) {
    return ToAnswer(ShowBox(QMessageBox::Question, title, text,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                            QMessageBox::Cancel));
}

int MessageBoxPrompter::exec(QDialog& dialog) {
    return dialog.exec();
}

Prompter& CurrentPrompter() {
    static MessageBoxPrompter messageBoxes;
    return Current() ? *Current() : messageBoxes;
}

void SetPrompterLanguage(Language language) {
    ButtonLanguage() = language;
}

ScopedPrompter::ScopedPrompter(Prompter& replacement) : m_previous(Current()) {
    Current() = &replacement;
}

ScopedPrompter::~ScopedPrompter() {
    Current() = m_previous;
}
