// The account form and the password prompt on the main window's state: validation order, add
// and alter, where a new account goes, the stored password and the saved account file, and the
// prompt's answers.
#include "Accounts.h"
#include "MailCheckHarness.h"
#include "UIncluiContas.h"
#include "USenhaTMP.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Its Cyrillic letters lie outside the code page the account file is kept in, while its last two
// characters lie inside it. The form cases and the prompt cases both use this one text.
const QString kOutsideCodePage = QString::fromUtf8("пароль€ç");

// The defaults make a complete, valid account, so each case changes only the fields it tests, and
// the other fields never stop validation earlier.
struct FormInput {
    QString account = QStringLiteral("Work");
    QString user = QStringLiteral("worker");
    QString pop = QStringLiteral("pop.example.net");
    QString smtp = QStringLiteral("smtp.example.net");
    QString email = QStringLiteral("worker@example.net");
    QString password = QStringLiteral("pw1");
    QString confirmation = QStringLiteral("pw1");
    bool webMail = false;
};

// Fills the form as a user types and presses Ok (or Cancel).
ScriptedPrompter::DialogHandler FillForm(FormInput in, bool confirm = true) {
    // The handler captures the input by value because it runs later, when the dialog opens inside
    // the call under test.
    return [in, confirm](QDialog& dialog) {
        // A dynamic_cast on a reference throws std::bad_cast if the handler meets some other
        // dialog, so the test fails instead of writing to the wrong widgets.
        auto& form = dynamic_cast<TFincluiconta&>(dialog);
        form.Econta->setText(in.account);
        form.Eidentificacao->setText(in.user);
        form.Eservidorpop->setText(in.pop);
        form.Eservidorsmtp->setText(in.smtp);
        form.Eemail->setText(in.email);
        form.Es1->setText(in.password);
        form.Es2->setText(in.confirmation);
        form.Ewebmail->setChecked(in.webMail);
        (confirm ? form.Button1 : form.Button2)->click();
    };
}

// Each test gets a fresh harness. The accounts member is bound to the harness's grid, so it has to
// be declared after h, since members are initialised in declaration order.
class AccountForm : public ::testing::Test {
protected:
    MailCheckHarness h;
    ExtGridData& accounts = h.state.AdvContas;

    // The save step writes the account file here. Tests check that it does not exist to show that
    // nothing was saved.
    QString accountFile() const { return AppPaths::DataPath(kAccountFile); }
    // The rows of the saved account file.
    int savedRows(ExtGridData& into) const {
        // The column count is set before the read so the file's rows land in the account columns.
        // The count returned includes row 0, so two accounts give 3.
        into.SetColCount(AccountRow::Count);
        EXPECT_TRUE(ReadAccountFile(into, accountFile()));
        return into.RowCount();
    }
};

// Each case fills the form and presses Ok, then expects one message, the dialog still open, and
// neither the grid nor the file changed.
TEST_F(AccountForm, ValidationReportsTheFirstMissingFieldAndKeepsTheFormOpen) {
    struct Case {
        Language language;
        FormInput input;
        const char* message;
    };
    // Each copy starts from the valid defaults. nameAndUser lacks two fields and still expects
    // only the account's message, so validation reports the first missing field in form order.
    FormInput noName, noUser, noPop, noSmtp, noEmail, mismatch, nameAndUser, lineBreak;
    noName.account.clear();
    noUser.user.clear();
    noPop.pop.clear();
    noSmtp.smtp.clear();
    noEmail.email.clear();
    mismatch.confirmation = QStringLiteral("other");
    nameAndUser.account.clear();
    nameAndUser.user.clear();
    // The CR LF would break a line-based server command. The form refuses it with the message for
    // invalid characters.
    lineBreak.user = QStringLiteral("worker\r\nDELE 1");
    // Stored in Windows-1252, it would come back as "??????€ç".
    FormInput cyrillic, cyrillicUser;
    // The password and its confirmation match, so only the code-page check can refuse this input.
    cyrillic.password = cyrillic.confirmation = kOutsideCodePage;
    cyrillicUser.user = QString::fromUtf8("пользователь");
    const Case cases[] = {
        {Language::Portuguese, noName, "Falta definir a conta"},
        {Language::English, noName, "Account missing"},
        {Language::Portuguese, noUser, "Falta definir a identificacao da conta"},
        {Language::Portuguese, noPop, "Falta definir o servidor POP"},
        {Language::English, noSmtp, "SMTP Server missing"},
        {Language::Portuguese, noEmail, "Falta definir o E-Mail"},
        {Language::Portuguese, mismatch, "Senhas não conferem"},
        {Language::English, mismatch, "Password mismacth"},
        {Language::Portuguese, nameAndUser, "Falta definir a conta"},
        {Language::English, lineBreak, "The user ID or the password holds invalid characters."},
        {Language::Portuguese, cyrillic,
         "A senha contém caracteres que não podem ser guardados (letras cirílicas, gregas, "
         "asiáticas ou símbolos especiais). Use somente letras do alfabeto latino, algarismos e "
         "sinais comuns."},
        {Language::English, cyrillic,
         "The password holds characters that cannot be stored (Cyrillic, Greek or Asian letters "
         "or special symbols). Use only Latin letters, digits and common signs."},
        {Language::Portuguese, cyrillicUser,
         "A identificação da conta contém caracteres que não podem ser guardados (letras "
         "cirílicas, gregas, asiáticas ou símbolos especiais). Use somente letras do alfabeto "
         "latino, algarismos e sinais comuns."},
        {Language::English, cyrillicUser,
         "The user ID holds characters that cannot be stored (Cyrillic, Greek or Asian letters "
         "or special symbols). Use only Latin letters, digits and common signs."},
    };
    // One harness serves every case. Each refused attempt leaves the grid and the disk as they
    // were, so every case starts from the same state.
    for (const Case& c : cases) {
        h.state.LanguageFlag = c.language;
        // The prompter keeps every message it has shown. Comparing counts before and after tells
        // whether exactly one message came from this attempt.
        const qsizetype shownBefore = h.prompter.shown().size();
        bool stillOpen = false;
        // While the dialog is up, the handler records whether pressing Ok left it visible; a
        // visible dialog means the form was refused.
        h.prompter.queueDialog([&](QDialog& dialog) {
            FillForm(c.input)(dialog);
            stillOpen = dialog.isVisible();
        });
        // The call returns false even though Ok was clicked, because the form was never accepted.
        EXPECT_FALSE(AddAccountWithForm(h.state)) << c.message;
        EXPECT_TRUE(stillOpen) << c.message;
        ASSERT_EQ(h.prompter.shown().size(), shownBefore + 1) << c.message;
        EXPECT_EQ(h.prompter.shown().back().text, QString::fromUtf8(c.message));
        // Two rows means row 0 plus the empty row 1 that the grid holds at rest, and that row's
        // name is still empty.
        EXPECT_EQ(accounts.RowCount(), 2);
        EXPECT_TRUE(accounts.CellIsEmpty(AccountRow::Name, 1));
        // A refused form never reaches the save step.
        EXPECT_FALSE(QFile::exists(accountFile()));
    }
}

// The POP field may carry a port after a colon. A malformed or out-of-range port, or a bad host
// name, is refused with one message, and an accepted value is stored as typed.
TEST_F(AccountForm, TheServerFieldTakesAPortFrom1To65535) {
    struct Case {
        Language language;
        const char* pop;
        const char* message; // nullptr: accepted
    };
    // Ports 0 and 65536 and an empty port are out of range. The brackets keep the IPv6 colons
    // apart from the port's colon, so "[2001:db8::1]:x" fails on its port and "[2001:db8::1]:1110"
    // passes. A blank inside the host name fails on the name.
    const Case cases[] = {
        {Language::Portuguese, "pop.example.net:0",
         "A porta do servidor POP deve ser um número de 1 a 65535 (servidor:porta)."},
        {Language::English, "pop.example.net:65536",
         "The POP server's port must be a number from 1 to 65535 (server:port)."},
        {Language::English, "pop.example.net:",
         "The POP server's port must be a number from 1 to 65535 "
         "(server:port)."},
        {Language::Portuguese, "[2001:db8::1]:x",
         "A porta do servidor POP deve ser um número de 1 a 65535 (servidor:porta)."},
        {Language::English, "pop example.net", "The POP server's name is not valid."},
        {Language::English, "pop.example.net:995", nullptr},
        {Language::Portuguese, "[2001:db8::1]:1110", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pop);
        h.state.LanguageFlag = c.language;
        FormInput input;
        input.pop = QString::fromUtf8(c.pop);
        const qsizetype shownBefore = h.prompter.shown().size();
        h.prompter.queueDialog([&](QDialog& dialog) {
            FillForm(input)(dialog);
            // An accepted form is already closed. A refused one is still visible and is rejected
            // here, as a user would close it.
            if (dialog.isVisible())
                dialog.reject(); // refused: close it as the user would
        });
        // The call succeeds exactly when the case expects no message.
        EXPECT_EQ(AddAccountWithForm(h.state), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(h.prompter.shown().size(), shownBefore + 1);
            EXPECT_EQ(h.prompter.shown().back().text, QString::fromUtf8(c.message));
        } else {
            EXPECT_EQ(h.prompter.shown().size(), shownBefore);
            // The accepted account is the last row, and its server keeps the port as typed.
            EXPECT_EQ(accounts.Cells(AccountRow::Pop3Server, accounts.RowCount() - 1), input.pop);
        }
    }
}

TEST_F(AccountForm, AddingFillsTheFreeRowThenAppendsAndSavesTheScrambledPassword) {
    // With the default input, the account is "Work" and its password is "pw1".
    h.prompter.queueDialog(FillForm({}));
    ASSERT_TRUE(AddAccountWithForm(h.state));
    // The grid at rest holds an empty row 1. The first account fills that row instead of
    // appending, so the count stays 2.
    ASSERT_EQ(accounts.RowCount(), 2); // the empty row 1 was used
    FormInput second;
    second.account = QStringLiteral("Home");
    // An empty password and an empty confirmation still match, so the account is accepted with no
    // stored password.
    second.password = second.confirmation = QString();
    second.webMail = true;
    h.prompter.queueDialog(FillForm(second));
    ASSERT_TRUE(AddAccountWithForm(h.state));
    ASSERT_EQ(accounts.RowCount(), 3);

    // A new account starts selected, with a check box in that cell.
    EXPECT_EQ(accounts.Cells(AccountRow::Selected, 1), "T");
    EXPECT_TRUE(accounts.HasCheckBox(AccountRow::Selected, 1));
    EXPECT_EQ(accounts.Cells(AccountRow::Name, 1), "Work");
    // The origin text follows the current language; with no language set here it is Portuguese,
    // and the English "User" shows up in the next test.
    EXPECT_EQ(accounts.Cells(AccountRow::Origin, 1), "Usuário");
    EXPECT_EQ(accounts.Cells(AccountRow::WebMail, 1), "N");
    // The state column shows only a mask, while AccountPassword gives back the typed text.
    EXPECT_EQ(accounts.Cells(AccountRow::PasswordState, 1), "**********");
    EXPECT_EQ(AccountPassword(accounts, 1), "pw1");
    // No password: asked at each check, never shown as stored.
    EXPECT_EQ(accounts.Cells(AccountRow::PasswordState, 2), "Desativada");
    EXPECT_TRUE(accounts.CellIsEmpty(AccountRow::Scrambled, 2));
    EXPECT_EQ(accounts.Cells(AccountRow::WebMail, 2), "Y");

    // The file holds the scrambled password too, not only the grid.
    ExtGridData saved;
    // Three rows are row 0 plus the two accounts, in the same rows as in the grid.
    ASSERT_EQ(savedRows(saved), 3);
    EXPECT_EQ(saved.Cells(AccountRow::Name, 2), "Home");
    EXPECT_EQ(AccountPassword(saved, 1), "pw1");
    // The scrambled column is kept in both the grid and the file but is hidden from view.
    EXPECT_FALSE(accounts.IsColumnVisible(AccountRow::Scrambled));
}

TEST_F(AccountForm, ALastRowWithANameButNoOriginIsKeptAndTheNewAccountAppended) {
    // Row 1 gets a name but no origin. Because the row is not empty it is not reused, and the new
    // account goes to row 2.
    accounts.SetCells(AccountRow::Name, 1, QStringLiteral("Library account"));
    h.state.LanguageFlag = Language::English;
    h.prompter.queueDialog(FillForm({}));
    ASSERT_TRUE(AddAccountWithForm(h.state));
    ASSERT_EQ(accounts.RowCount(), 3);
    EXPECT_EQ(accounts.Cells(AccountRow::Name, 1), "Library account");
    EXPECT_EQ(accounts.Cells(AccountRow::Name, 2), "Work");
    EXPECT_EQ(accounts.Cells(AccountRow::Origin, 2), "User");
}

TEST_F(AccountForm, CancelChangesNothing) {
    // The helper adds the account without writing the file, so the file's absence at the end shows
    // that Cancel saved nothing.
    h.addAccount(QStringLiteral("Work"), QStringLiteral("worker"), QStringLiteral("pw1"),
                 QStringLiteral("pop.example.net"));
    FormInput changed;
    changed.account = QStringLiteral("Changed");
    // Passing false presses Button2, the Cancel button, in both the alter form and the add form.
    h.prompter.queueDialog(FillForm(changed, false));
    EXPECT_FALSE(AlterAccountWithForm(h.state, 1));
    h.prompter.queueDialog(FillForm(changed, false));
    EXPECT_FALSE(AddAccountWithForm(h.state));
    EXPECT_EQ(accounts.RowCount(), 2);
    EXPECT_EQ(accounts.Cells(AccountRow::Name, 1), "Work");
    EXPECT_FALSE(QFile::exists(accountFile()));
}

TEST_F(AccountForm, AlteringWithoutASelectionWorksOnRowOneAndKeepsItsOtherColumns) {
    h.addAccount(QStringLiteral("Work"), QStringLiteral("worker"), QStringLiteral("pw1"),
                 QStringLiteral("pop.example.net"));
    // Selected is set to "F" to show that altering leaves that column as it was.
    accounts.SetCells(AccountRow::Selected, 1, QStringLiteral("F"));
    // Row 0 stands for no selection. All the results below land on row 1, and row 0's name stays
    // empty.
    h.state.CurrentAccountRow = 0;
    QString shownName, shownPassword;
    FormInput changed;
    changed.pop = QStringLiteral("pop2.example.net");
    changed.password = changed.confirmation = QStringLiteral("pw2");
    changed.webMail = true;
    // The handler first reads what the form shows, proving that the form opens filled with the
    // row's values, including the password in clear.
    h.prompter.queueDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TFincluiconta&>(dialog);
        shownName = form.Econta->text();
        shownPassword = form.Es1->text();
        FillForm(changed)(dialog);
    });
    ASSERT_TRUE(AlterAccountWithForm(h.state, h.state.CurrentAccountRow));
    EXPECT_EQ(shownName, "Work");
    EXPECT_EQ(shownPassword, "pw1");
    EXPECT_EQ(accounts.Cells(AccountRow::Name, 0), "");
    EXPECT_EQ(accounts.Cells(AccountRow::Pop3Server, 1), "pop2.example.net");
    EXPECT_EQ(accounts.Cells(AccountRow::WebMail, 1), "Y");
    EXPECT_EQ(accounts.Cells(AccountRow::Selected, 1), "F"); // untouched by an alteration
    EXPECT_EQ(AccountPassword(accounts, 1), "pw2");
    ExtGridData saved;
    // Altering also saves the file, so the new password reaches the disk as well as the grid.
    savedRows(saved);
    EXPECT_EQ(AccountPassword(saved, 1), "pw2");
}

TEST_F(AccountForm, AnEmptiedPasswordIsAskedAgainInTheCurrentLanguage) {
    h.addAccount(QStringLiteral("Work"), QStringLiteral("worker"), QStringLiteral("pw1"),
                 QStringLiteral("pop.example.net"));
    h.state.LanguageFlag = Language::English;
    h.state.CurrentAccountRow = 0;
    // With row 0 current, no dialog opens and the call returns false.
    EXPECT_FALSE(ChangePasswordWithForm(h.state)); // no account selected: nothing opens
    EXPECT_TRUE(h.prompter.dialogsOpened().isEmpty());

    h.state.CurrentAccountRow = 1;
    FormInput emptied;
    emptied.password = emptied.confirmation = QString();
    h.prompter.queueDialog(FillForm(emptied));
    ASSERT_TRUE(ChangePasswordWithForm(h.state));
    // Emptying the password turns storage off, and the state label follows the English set above.
    EXPECT_EQ(accounts.Cells(AccountRow::PasswordState, 1), "Disable");
    EXPECT_TRUE(accounts.CellIsEmpty(AccountRow::Scrambled, 1));
}

TEST_F(AccountForm, TextsFollowTheLanguage) {
    for (const Language language : {Language::Portuguese, Language::English}) {
        h.state.LanguageFlag = language;
        h.state.AddAccountMode = true;
        // The form is built straight on the state, without the prompter, and shown, so its texts
        // are read as a user would see them.
        TFincluiconta form(h.state);
        form.show();
        EXPECT_EQ(form.windowTitle(), language == Language::Portuguese
                                          ? "Assistente para manutenção das contas do correio"
                                          : "Mail account wizzard");
        EXPECT_EQ(form.L2->text(),
                  language == Language::Portuguese ? "Conta" : "Account name (unique)");
        EXPECT_EQ(form.Button2->text(), language == Language::Portuguese ? "&Cancelar" : "&Cancel");
        // The prompt is built for the account in CheckRow, so a valid row is set before building
        // it.
        h.state.CheckRow = 1;
        TFsenhaTMP prompt(h.state);
        prompt.show();
        EXPECT_EQ(prompt.Csenha->text(), language == Language::Portuguese
                                             ? "Guardar a senha desta conta"
                                             : "Save this password");
        EXPECT_EQ(prompt.GroupBox1->title(),
                  language == Language::Portuguese ? "Solicitação da senha" : "Password");
    }
}

// Work has a stored password and Home has none. CheckRow 2 points the prompt at Home, the account
// whose password is asked for.
class PasswordPrompt : public AccountForm {
protected:
    void SetUp() override {
        h.addAccount(QStringLiteral("Work"), QStringLiteral("worker"), QStringLiteral("pw1"),
                     QStringLiteral("pop.example.net"));
        h.addAccount(QStringLiteral("Home"), QStringLiteral("homer"), QString(),
                     QStringLiteral("pop.home.net"));
        h.state.CheckRow = 2;
    }
    // Types the password, sets the store box and presses Ok, as a user would.
    static ScriptedPrompter::DialogHandler answer(const QString& password, bool store) {
        return [password, store](QDialog& dialog) {
            auto& prompt = dynamic_cast<TFsenhaTMP&>(dialog);
            prompt.Esenha->setText(password);
            prompt.Csenha->setChecked(store);
            prompt.Button1->click();
        };
    }
};

TEST_F(PasswordPrompt, ShowsTheAccountAndHandsThePasswordToTheCheckOnly) {
    QString labels;
    h.prompter.queueDialog([&](QDialog& dialog) {
        auto& prompt = dynamic_cast<TFsenhaTMP&>(dialog);
        // The four labels are joined with '|' so the name, user ID, address and POP server are
        // compared at once and in order.
        labels = QStringList{prompt.Label6->text(), prompt.Label7->text(), prompt.Label8->text(),
                             prompt.Label9->text()}
                     .join(u'|');
        answer(QStringLiteral("typed"), false)(dialog);
    });
    ASSERT_TRUE(AskTemporaryPassword(h.state));
    EXPECT_EQ(labels, "Home|homer|homer@example.net|pop.home.net");
    // With the store box cleared, the typed password goes only to TempPassword for this check. The
    // grid still shows storage off and no file is written.
    EXPECT_EQ(h.state.TempPassword, "typed");
    EXPECT_EQ(accounts.Cells(AccountRow::PasswordState, 2), "Desativada");
    EXPECT_FALSE(QFile::exists(accountFile()));
}

TEST_F(PasswordPrompt, StoringThePasswordSavesIt) {
    h.prompter.queueDialog(answer(QStringLiteral("kept"), true));
    ASSERT_TRUE(AskTemporaryPassword(h.state));
    // Checking the box masks the state and writes the file, and the password reads back from the
    // file as typed.
    EXPECT_EQ(accounts.Cells(AccountRow::PasswordState, 2), "**********");
    ExtGridData saved;
    savedRows(saved);
    EXPECT_EQ(AccountPassword(saved, 2), "kept");
}

TEST_F(PasswordPrompt, AnEmptyPasswordIsNeverStoredAsStored) {
    // The box is checked but the password is empty, so nothing counts as stored and TempPassword
    // stays empty.
    h.prompter.queueDialog(answer(QString(), true));
    ASSERT_TRUE(AskTemporaryPassword(h.state));
    EXPECT_EQ(h.state.TempPassword, "");
    EXPECT_EQ(accounts.Cells(AccountRow::PasswordState, 2), "Desativada");
}

TEST_F(PasswordPrompt, ClosedByItsFrameItGivesNoPasswordAtAll) {
    // A leftover password from another account must not survive a prompt that closes without an
    // answer.
    h.state.TempPassword = QStringLiteral("password of another account");
    // close() shuts the dialog as its frame would, without Ok, and the call treats that as no
    // answer.
    h.prompter.queueDialog([](QDialog& dialog) { dialog.close(); });
    EXPECT_FALSE(AskTemporaryPassword(h.state));
    EXPECT_TRUE(h.state.TempPassword.isEmpty());
}

TEST_F(PasswordPrompt, APasswordWithALineBreakIsRefused) {
    bool stillOpen = false;
    h.prompter.queueDialog([&](QDialog& dialog) {
        // The line break is refused even with the box checked. The dialog stays open, and nothing
        // reaches TempPassword or the grid.
        answer(QStringLiteral("pw\nQUIT"), true)(dialog);
        stillOpen = dialog.isVisible();
    });
    EXPECT_FALSE(AskTemporaryPassword(h.state));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(h.state.TempPassword.isEmpty());
    EXPECT_EQ(accounts.Cells(AccountRow::PasswordState, 2), "Desativada");
}

// A password the account file cannot keep is refused when it is to be stored, in the current
// language; for this check alone it is used as typed.
TEST_F(PasswordPrompt, APasswordOutsideTheCodePageIsUsedButNeverStored) {
    // Both languages share one harness. Each refused attempt adds one shown message and leaves the
    // hidden column empty.
    for (const Language language : {Language::Portuguese, Language::English}) {
        h.state.LanguageFlag = language;
        bool stillOpen = false;
        h.prompter.queueDialog([&](QDialog& dialog) {
            answer(kOutsideCodePage, true)(dialog);
            stillOpen = dialog.isVisible();
        });
        EXPECT_FALSE(AskTemporaryPassword(h.state));
        EXPECT_TRUE(stillOpen);
        ASSERT_FALSE(h.prompter.shown().empty());
        EXPECT_EQ(h.prompter.shown().back().text,
                  QString::fromUtf8(
                      language == Language::Portuguese
                          ? "A senha contém caracteres que não podem ser guardados (letras "
                            "cirílicas, gregas, asiáticas ou símbolos especiais). Use somente "
                            "letras do alfabeto latino, algarismos e sinais comuns. Para usá-la "
                            "somente nesta leitura, desmarque \"Guardar a senha desta conta\"."
                          : "The password holds characters that cannot be stored (Cyrillic, "
                            "Greek or Asian letters or special symbols). Use only Latin letters, "
                            "digits and common signs. To use it for this check only, clear \"Save "
                            "this password\"."));
        EXPECT_TRUE(accounts.CellIsEmpty(AccountRow::Scrambled, 2));
    }
    // Neither refused attempt wrote the account file.
    EXPECT_FALSE(QFile::exists(accountFile()));

    // With the box cleared, the same password is accepted for this check only, and the file is
    // still not written.
    h.prompter.queueDialog(answer(kOutsideCodePage, false));
    ASSERT_TRUE(AskTemporaryPassword(h.state));
    EXPECT_EQ(h.state.TempPassword, kOutsideCodePage);
    EXPECT_FALSE(QFile::exists(accountFile()));

    // Every character of the code page is kept as typed.
    const QString western = QString::fromUtf8("€ç Ã ŠŽ œ ÿ ‰ ?");
    // The password is stored with the box checked, so savedRows can read it back from the file and
    // compare it character by character.
    h.prompter.queueDialog(answer(western, true));
    ASSERT_TRUE(AskTemporaryPassword(h.state));
    ExtGridData saved;
    savedRows(saved);
    EXPECT_EQ(AccountPassword(saved, 2), western);
}

} // namespace
