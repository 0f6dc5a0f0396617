/*
 * AskTemporaryPassword clears TempPassword and builds the dialog. The dialog lays out its widgets,
 * fills the account fields from AdvContas row CheckRow and sets its texts by language, and the
 * prompter then runs it modally. Ok refuses a password with a line break or NUL, and refuses one
 * that is to be stored but cannot be. Otherwise it puts the password in TempPassword and, when
 * asked to and the row is in range, writes it into the account and saves the accounts before
 * accepting. A refused password leaves the dialog open behind a warning. FormShow runs at
 * construction and again at each show.
 */
#include "USenhaTMP.h"
#include "Language.h"

#include "GradientCaption.h"
#include "NamedWidget.h"

#include "Accounts.h"
#include "MailCheckTexts.h"
#include "MainState.h"
#include "PasswordCharacters.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The order matters: FormCreate and FormShow write into the widgets that buildWindow creates, and
// would dereference null pointers if called before it.
TFsenhaTMP::TFsenhaTMP(MainState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName(QStringLiteral("TFsenhaTMP"));
    setModal(true);
    buildWindow();
    FormCreate();
    FormShow();
}

void TFsenhaTMP::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    RxGradientCaption1 = MakeGradientCaption(this);
    layout->addWidget(RxGradientCaption1);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    Label1 = MakeNamed<QLabel>(GroupBox1, "Label1");
    Label2 = MakeNamed<QLabel>(GroupBox1, "Label2");
    Label3 = MakeNamed<QLabel>(GroupBox1, "Label3");
    Label4 = MakeNamed<QLabel>(GroupBox1, "Label4");
    Label5 = MakeNamed<QLabel>(GroupBox1, "Label5");
    Label6 = MakeNamed<QLabel>(GroupBox1, "Label6");
    Label7 = MakeNamed<QLabel>(GroupBox1, "Label7");
    Label8 = MakeNamed<QLabel>(GroupBox1, "Label8");
    Label9 = MakeNamed<QLabel>(GroupBox1, "Label9");
    Esenha = new QLineEdit(GroupBox1);
    Esenha->setObjectName(QStringLiteral("Esenha"));
    Esenha->setEchoMode(QLineEdit::Password);
    Csenha = new QCheckBox(GroupBox1);
    Csenha->setObjectName(QStringLiteral("Csenha"));
    // Each pair becomes one grid row, caption in column 0 and value in column 1: five rows, 0 to
    // 4, so r is 5 after the loop and the check box spans both columns below them.
    const std::pair<QLabel*, QWidget*> rows[] = {
        {Label1, Label6}, {Label2, Label7}, {Label3, Label8}, {Label4, Label9}, {Label5, Esenha}};
    int r = 0;
    for (const auto& [caption, value] : rows) {
        grid->addWidget(caption, r, 0);
        grid->addWidget(value, r++, 1);
    }
    grid->addWidget(Csenha, r, 0, 1, 2);
    layout->addWidget(GroupBox1);

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button, Ok is pressed by Enter in the password field.
    Button1->setDefault(true);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &TFsenhaTMP::Button1Click);
}

void TFsenhaTMP::FormCreate() {
    const ExtGridData& accounts = m_state.AdvContas;
    const int row = m_state.CheckRow;
    Label6->setText(accounts.Cells(AccountRow::Name, row));
    Label7->setText(accounts.Cells(AccountRow::UserName, row));
    Label8->setText(accounts.Cells(AccountRow::Address, row));
    Label9->setText(accounts.Cells(AccountRow::Pop3Server, row));
}

void TFsenhaTMP::FormShow() {
    const Language lang = m_state.LanguageFlag;
    const QString caption =
        Pick(lang, "Informação das senhas ainda não cadastradas", "Password information");
    setWindowTitle(caption);
    RxGradientCaption1->setText(caption);
    GroupBox1->setTitle(Pick(lang, "Solicitação da senha", "Password"));
    Label1->setText(Pick(lang, "Conta", "Account"));
    Label2->setText(Pick(lang, "Identificação", "UserID"));
    Label3->setText(QStringLiteral("Email"));
    Label4->setText(QStringLiteral("POP"));
    Label5->setText(Pick(lang, "Senha", "Password"));
    Csenha->setText(Pick(lang, "Guardar a senha desta conta", "Save this password"));
}

// Texts are set again at every show, so a LanguageFlag changed since construction is picked up.
void TFsenhaTMP::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFsenhaTMP::Button1Click() {
    const QString password = Esenha->text();
    // A line break or NUL is refused before anything is stored; the dialog stays open for another
    // try.
    if (MailCheckTexts::HasLineBreakOrNul(password)) {
        CurrentPrompter().warning(MailCheckTexts::Title(),
                                  MailCheckTexts::PasswordHasBadCharacters(m_state.LanguageFlag));
        return;
    }
    // Only a stored password goes through the code page; this check can use any.
    if (Csenha->isChecked() && !CanStorePassword(password)) {
        CurrentPrompter().warning(MailCheckTexts::Title(),
                                  PasswordCannotBeStoredButUsed(m_state.LanguageFlag));
        return;
    }
    m_state.TempPassword = password;
    const int row = m_state.CheckRow;
    // TempPassword is set whatever the row, but the account is written only for a row inside
    // AdvContas (row 0 is left out).
    if (Csenha->isChecked() && row >= 1 && row < m_state.AdvContas.RowCount()) {
        // An empty password leaves the account asking at each check.
        SetAccountPassword(m_state.AdvContas, row, password, m_state.LanguageFlag);
        const SaveOutcome saved = SaveAccounts(m_state);
        // A failed save only warns: the dialog still closes with Ok, so the check goes on with the
        // typed password although the account file was not written.
        if (!saved.ok)
            CurrentPrompter().warning(MailCheckTexts::Title(), saved.message);
    }
    accept();
}

bool AskTemporaryPassword(MainState& state, QWidget* parent) {
    // A prompt closed by its frame must not hand on the password typed for another account.
    state.TempPassword.clear();
    TFsenhaTMP prompt(state, parent);
    // Accepted comes only from accept() in Button1Click; the warning paths return without it and
    // leave the dialog open.
    return CurrentPrompter().exec(prompt) == QDialog::Accepted;
}
