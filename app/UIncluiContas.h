// The account form: adds a mail account to AdvContas or alters one, and hands the typed password
// back through EditedPassword. The openers below are what the accounts page calls: they prepare
// the form, store the scrambled password it returns and save the accounts.
#pragma once

#include <QDialog>

class MainState;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFincluiconta : public QDialog {
    Q_OBJECT
public:
    // Reads AddAccountMode, CurrentAccountRow and EditedPassword of the state.
    explicit TFincluiconta(MainState& state, QWidget* parent = nullptr);

    // Alter mode: fills the fields from AdvContas row CurrentAccountRow; add mode: empty.
    void FormCreate();
    // Sets every text by LanguageFlag.
    void FormShow();
    // Ok: validates, writes the row, saves the accounts and closes; a failed test shows its
    // message and leaves the form open.
    void Button1Click();
    // Cancel: closes the form; nothing changes.
    void Button2Click();

    // The AdvContas row the confirmed form wrote (0 before).
    int writtenRow() const { return m_writtenRow; }

    QLabel* RxGradientCaption1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* L2 = nullptr;     // "Conta"
    QLabel* Label1 = nullptr; // "Identificação"
    QLabel* Label2 = nullptr; // "Senha"
    QLabel* Label3 = nullptr; // "Servidor POP"
    QLabel* Label4 = nullptr; // "Servidor SMTP"
    QLabel* Label5 = nullptr; // "Email"
    QLabel* Label6 = nullptr; // "Confirmação da senha"
    QLineEdit* Econta = nullptr;
    QLineEdit* Eidentificacao = nullptr;
    QLineEdit* Eservidorpop = nullptr;
    QLineEdit* Eservidorsmtp = nullptr;
    QLineEdit* Eemail = nullptr;
    QLineEdit* Es1 = nullptr;
    QLineEdit* Es2 = nullptr;
    QCheckBox* Ewebmail = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    // The first failed test's message, or "" when the form may be confirmed.
    QString validationMessage() const;
    void writeRow(int row, bool newAccount);

    MainState& m_state;
    int m_writtenRow = 0;
};

// The account handlers of the accounts page. Each returns true when the form was confirmed (and
// the accounts were then saved with the scrambled password in column 8).

// "Incluir nova conta": the form in add mode; the new row gets the typed password.
bool AddAccountWithForm(MainState& state, QWidget* parent = nullptr);
// Double click on an account row, and "Alterar conta selecionada" with row CurrentAccountRow:
// the form in alter mode on `row` (row 1 when `row` is not a data row).
bool AlterAccountWithForm(MainState& state, int row, QWidget* parent = nullptr);
// "Alterar senha": as altering, on row CurrentAccountRow, which becomes the current row; does
// nothing when no account row is selected.
bool ChangePasswordWithForm(MainState& state, QWidget* parent = nullptr);
