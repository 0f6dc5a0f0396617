// The password prompt: a check opens it for an account that keeps no password, asks for the
// password to use for this check and can store it (scrambled) with the account.
#pragma once

#include <QDialog>

class MainState;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFsenhaTMP : public QDialog {
    Q_OBJECT
public:
    // Shows the account of AdvContas row `CheckRow`.
    explicit TFsenhaTMP(MainState& state, QWidget* parent = nullptr);

    // Fills the labels with the account's name, user name, e-mail address and POP3 server.
    void FormCreate();
    // Sets every text by LanguageFlag.
    void FormShow();
    // Ok: TempPassword := the typed password; stores it with the account when asked to.
    void Button1Click();

    QLabel* RxGradientCaption1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr; // "Conta"
    QLabel* Label2 = nullptr; // "Identificação"
    QLabel* Label3 = nullptr; // "Email"
    QLabel* Label4 = nullptr; // "POP"
    QLabel* Label5 = nullptr; // "Senha"
    QLabel* Label6 = nullptr; // account name
    QLabel* Label7 = nullptr; // user name
    QLabel* Label8 = nullptr; // e-mail address
    QLabel* Label9 = nullptr; // POP3 server
    QLineEdit* Esenha = nullptr;
    QCheckBox* Csenha = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();

    MainState& m_state;
};

// `AskTemporaryPassword`: clears TempPassword, opens the prompt for AdvContas row `CheckRow`
// modally (through the prompter) and frees it. True when it was closed with Ok, so that
// TempPassword holds the password for this check; false when it was closed by its frame (the
// account is then skipped).
bool AskTemporaryPassword(MainState& state, QWidget* parent = nullptr);
