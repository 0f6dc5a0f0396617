/*
 * Tests reading the account library and merging its accounts with the account file at start-up.
 * InstallLibrary puts the test library fixture into a temporary AppDir, and WriteFile stores rows
 * through the real SaveAccounts. PegaContasDll gives the library's lines, or nothing with an error
 * text. LoadAccountsAtStart merges: the file's rows of library origin survive only when the
 * library still holds the account, while the user's own rows follow the library's accounts.
 */
#include "AccountLibrary.h"
#include "Accounts.h"
#include "AccountsTestSupport.h"

namespace {

const QString kUser = QString::fromUtf8("Usuário");

void InstallLibrary(const TemporaryAppDir& dir) {
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(QOR_TEST_ACCOUNT_LIBRARY), dir.path(kAccountLibraryFileName)));
}

// Rows go to grid rows 1 .. n; row 0 is the grid's title row.
void WriteFile(const QList<QStringList>& rows) {
    MainState writer;
    for (int i = 0; i < rows.size(); ++i)
        SetAccountRow(writer.AdvContas, i + 1, rows[i]);
    ASSERT_TRUE(SaveAccounts(writer).ok);
}

// The library knows Casa, so its row is matched; Antiga has library origin but no library account,
// so the merge drops it; Minha is the user's own row and is kept.
const QStringList kCasa = {
    "F", "Casa", "joao", "**********", "pop.casa.example", "", "", "Provedor", "scr", "T", "", "Y"};
const QStringList kOld = {"T", "Antiga", "x", "Desativada", "pop.a", "", "", "Provedor"};
const QStringList kMine = {"T", "Minha", "eu", "Desativada", "pop.m", "", "", kUser};

TEST(AccountLibrary, ReturnsTheLinesOfTheLibraryInAppDir) {
    TemporaryAppDir dir;
    InstallLibrary(dir);
    QString error;
    const std::optional<QStringList> lines = PegaContasDll(dir.path(""), &error);
    ASSERT_TRUE(lines.has_value()) << qPrintable(error);
    EXPECT_EQ(lines->size(), 14); // the empty line is dropped
    EXPECT_EQ(lines->at(0), QString::fromUtf8("900 versão 2"));
    EXPECT_EQ(lines->at(1), "001 Casa");
    EXPECT_EQ(lines->at(8), "xx1 quebrada");
    EXPECT_EQ(lines->last(), "007 Provedor");
}

TEST(AccountLibrary, NoLibraryOrABrokenOneGivesNone) {
    TemporaryAppDir dir;
    EXPECT_FALSE(PegaContasDll(dir.path("")).has_value());

    QFile notALibrary(dir.path(kAccountLibraryFileName));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("001 Casa\n");
    notALibrary.close();
    QString error;
    EXPECT_FALSE(PegaContasDll(dir.path(""), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(AccountLibrary, StartUpMergesTheLibraryAccountsWithTheFile) {
    TemporaryAppDir dir;
    InstallLibrary(dir);
    WriteFile({kOld, kCasa, kMine});
    MainState state;
    ASSERT_TRUE(LoadAccountsAtStart(state));
    EXPECT_EQ(AccountNames(state.AdvContas), QStringList({"Casa", "Trabalho", "Minha"}));
    // smtp and address come from the library, while selection, scrambled password, flag and
    // WebMail come from the file's Casa.
    EXPECT_EQ(
        AccountRowTexts(state.AdvContas, 1),
        QStringList({"F", "Casa", "joao", "**********", "pop.casa.example", "smtp.casa.example",
                     "joao@casa.example", "Provedor", "scr", "T", "", "Y"}));
    // Title row plus three accounts gives 4, the grid's row count.
    EXPECT_EQ(state.CheckRow, 4);
    EXPECT_TRUE(state.AccountLibraryList.isEmpty());
}

// With no library nothing is dropped, so even Antiga stays in its file order, keeping its hidden
// columns.
TEST(AccountLibrary, WithoutTheLibraryEveryAccountOfTheFileIsKept) {
    TemporaryAppDir dir;
    WriteFile({kOld, kCasa, kMine});
    MainState state;
    ASSERT_TRUE(LoadAccountsAtStart(state));
    EXPECT_EQ(AccountNames(state.AdvContas), QStringList({"Antiga", "Casa", "Minha"}));
    EXPECT_EQ(state.AdvContas.Cells(AccountRow::Scrambled, 2), "scr");
}

} // namespace
