/*
 * Adds a mail account to the state's AdvContas grid, or alters one, through a modal form. The
 * constructor builds the widgets, fills them from the current row in alter mode and sets their
 * texts by language. On Ok, validationMessage picks the first failed test; writeRow copies the
 * fields into a grid row and records it in m_writtenRow. The openers at the end set
 * AddAccountMode, CurrentAccountRow and EditedPassword before the form runs. After a confirmed
 * form, they store the password in the written row and save again.
 */
#include "UIncluiContas.h"
#include "Language.h"
#include "StoredWords.h"

#include "GradientCaption.h"
#include "NamedWidget.h"

#include "Accounts.h"
#include "MailCheckTexts.h"
#include "MainState.h"
#include "PasswordCharacters.h"
#include "Pop3Address.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Row 0 is the title row, so with RowCount() 3 the data rows are 1 and 2; with RowCount() 1 there
// are none.
bool IsDataRow(const ExtGridData& accounts, int row) {
    return row >= 1 && row < accounts.RowCount();
}

// A row holds no account yet when it has neither a name nor an origin.
bool IsFreeRow(const ExtGridData& accounts, int row) {
    return accounts.CellIsEmpty(AccountRow::Name, row) &&
           accounts.CellIsEmpty(AccountRow::Origin, row);
}

// The row an alteration works on: the selected one, else row 1 (never the title row).
int AlterRow(const MainState& state, int row) {
    return IsDataRow(state.AdvContas, row) ? row : 1;
}

// Saves AdvContas and, only when the save reports failure, shows its message in a warning with the
// mail-check title.
void SaveAccountsTellingFailure(MainState& state) {
    const SaveOutcome saved = SaveAccounts(state);
    if (!saved.ok)
        CurrentPrompter().warning(MailCheckTexts::Title(), saved.message);
}

} // namespace

// The order matters: FormCreate and FormShow write into widgets that buildWindow must already have
// made.
TFincluiconta::TFincluiconta(MainState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    setObjectName(QStringLiteral("TFincluiconta"));
    setModal(true);
    buildWindow();
    FormCreate();
    FormShow();
}

void TFincluiconta::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    RxGradientCaption1 = MakeGradientCaption(this);
    layout->addWidget(RxGradientCaption1);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    L2 = MakeNamed<QLabel>(GroupBox1, "L2");
    Label1 = MakeNamed<QLabel>(GroupBox1, "Label1");
    Label2 = MakeNamed<QLabel>(GroupBox1, "Label2");
    Label6 = MakeNamed<QLabel>(GroupBox1, "Label6");
    Label3 = MakeNamed<QLabel>(GroupBox1, "Label3");
    Label4 = MakeNamed<QLabel>(GroupBox1, "Label4");
    Label5 = MakeNamed<QLabel>(GroupBox1, "Label5");
    Econta = MakeNamed<QLineEdit>(GroupBox1, "Econta");
    Eidentificacao = MakeNamed<QLineEdit>(GroupBox1, "Eidentificacao");
    Es1 = MakeNamed<QLineEdit>(GroupBox1, "Es1");
    Es2 = MakeNamed<QLineEdit>(GroupBox1, "Es2");
    Es1->setEchoMode(QLineEdit::Password);
    Es2->setEchoMode(QLineEdit::Password);
    Eservidorpop = MakeNamed<QLineEdit>(GroupBox1, "Eservidorpop");
    Eservidorsmtp = MakeNamed<QLineEdit>(GroupBox1, "Eservidorsmtp");
    Eemail = MakeNamed<QLineEdit>(GroupBox1, "Eemail");
    // The array order is the on-screen order: each pair takes grid row r, caption in column 0 and
    // edit in column 1.
    const std::pair<QLabel*, QLineEdit*> rows[] = {
        {L2, Econta},           {Label1, Eidentificacao}, {Label2, Es1},   {Label6, Es2},
        {Label3, Eservidorpop}, {Label4, Eservidorsmtp},  {Label5, Eemail}};
    int r = 0;
    for (const auto& [caption, edit] : rows) {
        grid->addWidget(caption, r, 0);
        grid->addWidget(edit, r++, 1);
    }
    // After the loop r is 7, so the web-mail box takes row 7 and spans both columns.
    Ewebmail = new QCheckBox(GroupBox1);
    Ewebmail->setObjectName(QStringLiteral("Ewebmail"));
    grid->addWidget(Ewebmail, r, 0, 1, 2);
    layout->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("&Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button, Ok is triggered by Enter in any field, which runs the full
    // validation.
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TFincluiconta::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFincluiconta::Button2Click);
}

void TFincluiconta::FormCreate() {
    // In add mode every field stays empty and the box unchecked.
    if (m_state.AddAccountMode)
        return;
    const ExtGridData& accounts = m_state.AdvContas;
    const int row = AlterRow(m_state, m_state.CurrentAccountRow);
    Econta->setText(accounts.Cells(AccountRow::Name, row));
    Eidentificacao->setText(accounts.Cells(AccountRow::UserName, row));
    Eservidorpop->setText(accounts.Cells(AccountRow::Pop3Server, row));
    Eservidorsmtp->setText(accounts.Cells(AccountRow::SmtpServer, row));
    Eemail->setText(accounts.Cells(AccountRow::Address, row));
    // Both password fields get the same text, so an Ok that leaves the password alone passes the
    // match test. AlterAccountWithForm loads that text from the row's stored password.
    Es1->setText(m_state.EditedPassword);
    Es2->setText(m_state.EditedPassword);
    // The box is checked only when the cell holds exactly the web-mail "yes" word; any other text,
    // including an empty cell, leaves it unchecked.
    Ewebmail->setChecked(accounts.Cells(AccountRow::WebMail, row) == StoredWord::WebMailYes);
}

void TFincluiconta::FormShow() {
    const Language lang = m_state.LanguageFlag;
    const QString caption =
        Pick(lang, "Assistente para manutenção das contas do correio", "Mail account wizzard");
    setWindowTitle(caption);
    RxGradientCaption1->setText(caption);
    GroupBox1->setTitle(Pick(lang, "Dados da conta", "Account information"));
    L2->setText(Pick(lang, "Conta", "Account name (unique)"));
    Label1->setText(Pick(lang, "Identificação", "User ID"));
    Label2->setText(Pick(lang, "Senha", "Password"));
    Label6->setText(Pick(lang, "Confirmação da senha", "Password confirmation"));
    Label3->setText(Pick(lang, "Servidor POP", "POP Server"));
    Label4->setText(Pick(lang, "Servidor SMTP", "SMTP Server"));
    Label5->setText(QStringLiteral("Email"));
    Button2->setText(Pick(lang, "&Cancelar", "&Cancel"));
    Ewebmail->setText(
        Pick(lang, "É WebMail (Leia somente o cabeçalho)", "Is WebMail (Read only header)"));
}

// Runs FormShow again on each show, so a language changed after the form was built is applied
// before it appears.
void TFincluiconta::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// The tests run in a fixed order and the first failure's message is returned. For example, an
// empty account name and mismatched passwords report only the missing name.
QString TFincluiconta::validationMessage() const {
    const Language lang = m_state.LanguageFlag;
    if (Econta->text().isEmpty())
        return Pick(lang, "Falta definir a conta", "Account missing");
    if (Eidentificacao->text().isEmpty())
        return Pick(lang, "Falta definir a identificacao da conta", "User ID missing");
    if (Eservidorpop->text().isEmpty())
        return Pick(lang, "Falta definir o servidor POP", "POP Server missing");
    // The check reads "host", "host:port" and "[v6]:port" (Pop3Address.h).
    if (Pop3ServerAddress::Problem problem = Pop3ServerAddress::Problem::None;
        !Pop3ServerAddress::parse(Eservidorpop->text(), Pop3ServerAddress::kPlainPort, &problem))
        return problem == Pop3ServerAddress::Problem::BadPort ? MailCheckTexts::BadServerPort(lang)
                                                              : MailCheckTexts::BadServerName(lang);
    // SMTP server and address are checked only for being non-empty. Unlike the POP server, their
    // format is not parsed.
    if (Eservidorsmtp->text().isEmpty())
        return Pick(lang, "Falta definir o servidor SMTP", "SMTP Server missing");
    if (Eemail->text().isEmpty())
        return Pick(lang, "Falta definir o E-Mail", "EMail missing");
    // Two empty password fields match, so an account may be confirmed with no password.
    if (Es1->text() != Es2->text())
        return Pick(lang, "Senhas não conferem", "Password mismacth");
    // Either would end the POP3 command line that carries it.
    if (MailCheckTexts::HasLineBreakOrNul(Eidentificacao->text()) ||
        MailCheckTexts::HasLineBreakOrNul(Es1->text()))
        return MailCheckTexts::PasswordHasBadCharacters(lang);
    // The accounts file holds both in Windows-1252; the form's password is always stored.
    if (!CanStorePassword(Eidentificacao->text()))
        return UserIdCannotBeStored(lang);
    if (!CanStorePassword(Es1->text()))
        return PasswordCannotBeStored(lang);
    return {};
}

// For a new account, the selection tick, check box, flag, password state and origin are set before
// the fields every save writes. m_writtenRow then tells RunForm which row should receive the
// password.
void TFincluiconta::writeRow(int row, bool newAccount) {
    ExtGridData& accounts = m_state.AdvContas;
    const Language lang = m_state.LanguageFlag;
    if (newAccount) {
        // Selected, flag "F" and the password state by language, as every new account row.
        MainState::useTrueFalseChecks(accounts);
        accounts.SetCells(AccountRow::Selected, row, QString::fromUtf16(StoredWord::Ticked));
        accounts.AddCheckBox(AccountRow::Selected, row, true, true);
        accounts.SetCells(AccountRow::Flag, row, QString::fromUtf16(StoredWord::Cleared));
        accounts.SetCells(AccountRow::PasswordState, row, PasswordAskedState(lang));
        accounts.SetCells(AccountRow::Origin, row, Pick(lang, kUserOrigin));
    }
    accounts.SetCells(AccountRow::Name, row, Econta->text());
    accounts.SetCells(AccountRow::UserName, row, Eidentificacao->text());
    accounts.SetCells(AccountRow::Pop3Server, row, Eservidorpop->text());
    accounts.SetCells(AccountRow::SmtpServer, row, Eservidorsmtp->text());
    accounts.SetCells(AccountRow::Address, row, Eemail->text());
    accounts.SetCells(
        AccountRow::WebMail, row,
        QString::fromUtf16(Ewebmail->isChecked() ? StoredWord::WebMailYes : StoredWord::WebMailNo));
    m_writtenRow = row;
}

void TFincluiconta::Button1Click() {
    if (const QString message = validationMessage(); !message.isEmpty()) {
        CurrentPrompter().warning(MailCheckTexts::Title(), message);
        return;
    }
    // Set before any row is written, because RunForm reads EditedPassword after the dialog closes
    // to store it.
    m_state.EditedPassword = Es1->text();
    ExtGridData& accounts = m_state.AdvContas;
    if (m_state.AddAccountMode) {
        // Reuses the last row when it is a free data row, otherwise appends one. With RowCount()
        // 1, row 0 is below 1, so the grid grows to 2 rows and row 1 is written. With RowCount() 3
        // and row 2 blank, row 2 is reused.
        int row = accounts.RowCount() - 1;
        if (row < 1 || !IsFreeRow(accounts, row)) {
            accounts.SetRowCount(accounts.RowCount() + 1);
            row = accounts.RowCount() - 1;
        }
        writeRow(row, true);
    } else {
        // Uses the same row fallback that FormCreate used to fill the fields, so the row that was
        // shown is the row that is written.
        const int row = AlterRow(m_state, m_state.CurrentAccountRow);
        // Altering the empty row of a fresh grid creates the user's account there, origin and
        // all, so that it survives the next start.
        writeRow(row, IsFreeRow(accounts, row));
    }
    // The scrambled password follows from the opener, which saves once more.
    SaveAccounts(m_state);
    accept();
}

void TFincluiconta::Button2Click() {
    reject();
}

namespace {

// Opens the form in the mode the state says; after a confirmed entry stores the typed password
// (scrambled) in the written row and saves the accounts again.
bool RunForm(MainState& state, QWidget* parent) {
    TFincluiconta form(state, parent);
    // A closed form that wrote no row, with m_writtenRow still 0, counts as not confirmed, so no
    // password is stored.
    if (CurrentPrompter().exec(form) != QDialog::Accepted || form.writtenRow() == 0)
        return false;
    // Stores the password from EditedPassword into the written row before the save, so the saved
    // file holds it.
    SetAccountPassword(state.AdvContas, form.writtenRow(), state.EditedPassword,
                       state.LanguageFlag);
    SaveAccountsTellingFailure(state);
    return true;
}

} // namespace

bool AddAccountWithForm(MainState& state, QWidget* parent) {
    state.AddAccountMode = true;
    const bool added = RunForm(state, parent);
    // AddAccountMode is cleared only after a confirmed add with a non-empty password. A cancelled
    // add, or one with an empty password, leaves the state in add mode.
    if (added && !state.EditedPassword.isEmpty())
        state.AddAccountMode = false;
    return added;
}

bool AlterAccountWithForm(MainState& state, int row, QWidget* parent) {
    // Normalises the row before it becomes CurrentAccountRow, because FormCreate and Button1Click
    // each read CurrentAccountRow and pass it through AlterRow.
    row = AlterRow(state, row);
    state.CurrentAccountRow = row;
    state.AddAccountMode = false;
    // Loads the row's stored password so that both password fields start with it.
    state.EditedPassword = AccountPassword(state.AdvContas, row);
    return RunForm(state, parent);
}

bool ChangePasswordWithForm(MainState& state, QWidget* parent) {
    const int row = state.CurrentAccountRow;
    // Returns false without opening the form when CurrentAccountRow is 0 or past the last row.
    if (!IsDataRow(state.AdvContas, row))
        return false;
    // Moves the grid's row selection to the account before the form opens on it.
    state.AdvContas.SetRow(row);
    return AlterAccountWithForm(state, row, parent);
}
