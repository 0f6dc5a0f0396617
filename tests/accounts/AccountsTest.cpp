#include "Accounts.h"
#include "AccountsTestSupport.h"
#include "Clock.h"
#include "Cp1252.h"
#include "ExtGridFile.h"
#include "Ucripta.h"

#include <optional>

namespace {

const QString kUser = QString::fromUtf8("Usuário");

// A password of 255 characters running through letters, digits, signs and accented letters.
QString LongPassword() {
    const QString alphabet = QString::fromUtf8("cdfgntáéçãõü0123456789!@#$%&*()-_=+;:,.<>?/ ");
    QString s;
    for (int i = 0; i < 255; ++i)
        s.append(alphabet[(i * 7) % alphabet.size()]);
    return s;
}

// Writes the rows (after the title row) as the account file, through the real save.
void WriteAccountFile(const QList<QStringList>& rows) {
    MainState writer;
    for (int i = 0; i < rows.size(); ++i)
        SetAccountRow(writer.AdvContas, i + 1, rows[i]);
    const SaveOutcome saved = SaveAccounts(writer);
    ASSERT_TRUE(saved.ok) << qPrintable(saved.message);
}

// The file carries every byte but CR and backspace: only a scrambled password holding one of
// them takes the escaped form, and every byte value, anywhere in the value, comes back.
TEST(Accounts, OnlyBytesTheFileCannotCarryAreEscaped) {
    TemporaryAppDir dir;
    MainState saved;
    QStringList values;
    for (int b = 0; b < 256; ++b) {
        const QChar c = Cp1252::ToUnicode(static_cast<unsigned char>(b));
        values << QString(c) << QStringLiteral("x") + c << c + QStringLiteral("y") + c;
    }
    for (int i = 0; i < values.size(); ++i)
        SetAccountRow(saved.AdvContas, i + 1,
                      {"T", QString("Conta %1").arg(i), "user", "**********", "pop.example", "", "",
                       kUser, values[i], "F", "", "N"});
    ASSERT_TRUE(SaveAccounts(saved).ok);

    ExtGridData raw; // the cells as the file holds them, nothing decoded
    raw.SetColCount(AccountRow::Count);
    ExtGridFile::LoadFromFile(raw, dir.path("Conf/QorContas.ini"));
    MainState loaded;
    ASSERT_TRUE(LoadAccounts(loaded, false));
    ASSERT_EQ(loaded.AdvContas.RowCount(), values.size() + 1);
    for (int i = 0; i < values.size(); ++i) {
        const int row = i + 1;
        const bool cannotCarry = values[i].contains(u'\r') || values[i].contains(u'\b');
        SCOPED_TRACE(QByteArray(Cp1252::Encode(values[i]).toHex()).toStdString());
        EXPECT_EQ(raw.Cells(AccountRow::Flag, row), cannotCarry ? "FH" : "F");
        if (!cannotCarry) {
            EXPECT_EQ(raw.Cells(AccountRow::Scrambled, row), values[i]);
        }
        EXPECT_EQ(loaded.AdvContas.Cells(AccountRow::Scrambled, row), values[i]);
        EXPECT_EQ(loaded.AdvContas.Cells(AccountRow::Flag, row), "F");
    }
}

// Files of earlier versions escaped every control byte; such a value still loads.
TEST(Accounts, PasswordsEscapedByEarlierVersionsStillLoad) {
    TemporaryAppDir dir;
    const QString scrambled = Encrypt(QStringView(u"dinheiro"), kPasswordKey); // starts with LF
    ASSERT_EQ(scrambled[0], u'\n');
    QFile f(dir.path("Conf/QorContas.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12,2\r\n0,1,T\r\n1,1,Casa\r\n2,1,joao\r\n3,1,**********\r\n4,1,pop.casa\r\n"
            "7,1,Usu\xe1rio\r\n8,1," +
            Cp1252::Encode(scrambled).toHex() + "\r\n9,1,FH\r\n11,1,N\r\n");
    f.close();
    MainState state;
    ASSERT_TRUE(LoadAccounts(state, false));
    EXPECT_EQ(AccountPassword(state.AdvContas, 1), "dinheiro");
    EXPECT_EQ(state.AdvContas.Cells(AccountRow::Flag, 1), "F");
    // Saved again, it takes the plain form.
    ASSERT_TRUE(SaveAccounts(state).ok);
    EXPECT_TRUE(ReadBytes(dir.path("Conf/QorContas.ini")).contains("\r\n9,1,F\r\n"));
}

TEST(Accounts, PasswordsSurviveSaveAndLoadByteForByte) {
    // Under the key every caller uses, the first letters c, d, f, g, n and t scramble into CR,
    // LF, backspace, TAB, NUL and end-of-file, which the grid file cannot carry as they are.
    const QStringList passwords = {"casa123",
                                   "dinheiro",
                                   "futebol",
                                   "gato",
                                   "nada",
                                   "tatu",
                                   LongPassword(),
                                   "segredo",
                                   QString::fromUtf8("ação"),
                                   QStringLiteral("")};
    TemporaryAppDir dir;
    MainState saved;
    for (int i = 0; i < passwords.size(); ++i) {
        const QString scrambled = Encrypt(QStringView(passwords[i]), kPasswordKey);
        ASSERT_EQ(scrambled.size(), passwords[i].size());
        SetAccountRow(saved.AdvContas, i + 1,
                      {"T", QString("Conta %1").arg(i), "user", "**********", "pop.example", "", "",
                       kUser, scrambled, "F", "3", "N"});
    }
    ASSERT_TRUE(SaveAccounts(saved).ok);

    // Escaped values carry the marker after the flag; the c password is the first such row.
    const QByteArray file = ReadBytes(dir.path("Conf/QorContas.ini"));
    EXPECT_TRUE(file.contains("\r\n9,1,FH\r\n"));
    EXPECT_TRUE(file.contains(
        "\r\n8,1," + Cp1252::Encode(Encrypt(QStringView(u"casa123"), kPasswordKey)).toHex() +
        "\r\n"));

    MainState loaded;
    ASSERT_TRUE(LoadAccounts(loaded, false));
    ASSERT_EQ(loaded.AdvContas.RowCount(), passwords.size() + 1);
    for (int i = 0; i < passwords.size(); ++i) {
        const int row = i + 1;
        SCOPED_TRACE(passwords[i].left(10).toStdString());
        const QString scrambled = loaded.AdvContas.Cells(AccountRow::Scrambled, row);
        EXPECT_EQ(scrambled, saved.AdvContas.Cells(AccountRow::Scrambled, row));
        EXPECT_EQ(Decrypt(QStringView(scrambled), kPasswordKey), passwords[i]);
        EXPECT_EQ(loaded.AdvContas.Cells(AccountRow::Flag, row), "F");
        EXPECT_EQ(Cp1252::Encode(scrambled),
                  Encrypt(QByteArrayView(Cp1252::Encode(passwords[i])), kPasswordKey));
    }
    // The saved grid got its own cells back after the escaped save.
    EXPECT_EQ(Decrypt(QStringView(saved.AdvContas.Cells(AccountRow::Scrambled, 1)), kPasswordKey),
              "casa123");
    EXPECT_EQ(saved.AdvContas.Cells(AccountRow::Flag, 1), "F");
}

TEST(Accounts, PlainValuesOfOlderFilesAreReadAsTheyAre) {
    const QString scrambled = Encrypt(QStringView(u"Qwerty"), kPasswordKey);
    for (QChar c : scrambled)
        ASSERT_GE(c.unicode(), 0x20) << "the example needs a printable scrambled password";
    TemporaryAppDir dir;
    QFile f(dir.path("Conf/QorContas.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12,2\r\ncw 0,64\r\n0,1,F\r\n1,1,Casa\r\n3,1,**********\r\n7,1,Usu\xe1rio\r\n8,1," +
            Cp1252::Encode(scrambled) + "\r\n9,1,T\r\n11,1,Y\r\n");
    f.close();

    MainState state;
    ASSERT_TRUE(LoadAccounts(state, false));
    EXPECT_EQ(
        AccountRowTexts(state.AdvContas, 1),
        QStringList({"F", "Casa", "", "**********", "", "", "", kUser, scrambled, "T", "", "Y"}));
    bool ticked = true;
    ASSERT_TRUE(state.AdvContas.GetCheckBoxState(AccountRow::Selected, 1, ticked));
    EXPECT_FALSE(ticked);
}

TEST(Accounts, SaveWritesTheHiddenColumnsAndHidesThemAgain) {
    TemporaryAppDir dir;
    MainState state;
    const int shownBefore = state.AdvContas.ColCount();
    SetAccountRow(
        state.AdvContas, 1,
        {"T", "Casa", "joao", "**********", "pop.casa", "", "", kUser, "xyz", "F", "7", "N"});
    ASSERT_TRUE(SaveAccounts(state).ok);
    const QByteArray file = ReadBytes(dir.path("Conf/QorContas.ini"));
    EXPECT_TRUE(file.startsWith("12,2\r\n"));
    for (const char* line : {"\r\n8,1,xyz\r\n", "\r\n9,1,F\r\n", "\r\n10,1,7\r\n"})
        EXPECT_TRUE(file.contains(line)) << line;
    EXPECT_EQ(state.AdvContas.ColCount(), shownBefore);
    for (int c : {AccountRow::Scrambled, AccountRow::Flag, AccountRow::MessageCount})
        EXPECT_FALSE(state.AdvContas.IsColumnVisible(c));
}

TEST(Accounts, FailedSaveTellsTheUserAndStillHidesTheColumns) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("Conf")); // a file where the Conf folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppPaths::ScopedAppDir scope(dir.path());
    MainState state;
    SetAccountRow(state.AdvContas, 1, {"T", "Casa", "", "", "", "", "", kUser});
    SaveOutcome outcome = SaveAccounts(state);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.startsWith(
        QString::fromUtf8("Não foi possível gravar o arquivo QorContas.ini")));
    state.LanguageFlag = Language::English;
    outcome = SaveAccounts(state);
    EXPECT_TRUE(outcome.message.startsWith("Could not save the file QorContas.ini"));
    EXPECT_FALSE(state.AdvContas.IsColumnVisible(AccountRow::Scrambled));
}

// --- the merge of the library's accounts with the file -----------------------------------------

const QStringList kLibrary = {"001 Casa",       "002 joao",    "004 pop.casa", "007 Provedor",
                              "xx9 quebrada",   "003 segredo", "900 versão",   "",
                              "001 Trabalho",   "002 maria",   "004 pop.trab", "005 smtp.trab",
                              "006 maria@trab", "007 Provedor"};

const QStringList kCasaSettings = {"F",   "Casa",     "joao", "**********", "pop.casa", "smtp.x",
                                   "x@y", "Provedor", "scr1", "T",          "5",        "Y"};
const QStringList kPessoal = {"T",    "Pessoal", "ze", "Desativada", "pop.p", "",
                              "ze@p", "Usuário", "",   "F",          "",      "N"};
const QStringList kAntiga = {"T", "Antiga",   "velho", "Desativada", "pop.a", "",
                             "",  "Provedor", "",      "F",          "",      "N"};
const QStringList kEnglish = {"T", "English", "bob", "Disable", "pop.b", "", "", "User", "", "F"};
// Differs from the library's Casa only in letter case: no match.
const QStringList kCasaOtherCase = {"T", "casa",     "joao", "Desativada", "pop.casa", "",
                                    "",  "Provedor", "",     "F",          "",         "N"};

struct MergeCase {
    const char* name;
    std::optional<QStringList> library; // nothing: no account library
    std::optional<QList<QStringList>> file;
    QStringList names;
};

TEST(Accounts, LibraryAccountsMergeWithTheFile) {
    const QList<QStringList> file = {kCasaSettings, kPessoal, kAntiga, kEnglish, kCasaOtherCase};
    const MergeCase cases[] = {
        {"library and file", kLibrary, file, {"Casa", "Trabalho", "Pessoal", "English"}},
        {"library, no file", kLibrary, std::nullopt, {"Casa", "Trabalho"}},
        {"no library: every row is kept, from row 1",
         std::nullopt,
         file,
         {"Casa", "Pessoal", "Antiga", "English", "casa"}},
        {"library without accounts: the user's rows, from row 1",
         QStringList{"900 nada"},
         file,
         {"Pessoal", "English"}},
        {"nothing at all", std::nullopt, std::nullopt, {""}},
        {"a last library row without origin goes",
         QStringList{"001 A", "007 P", "001 B"},
         std::nullopt,
         {"A"}},
        {"but not when the user's rows follow it",
         QStringList{"001 A", "007 P", "001 B"},
         QList<QStringList>{kPessoal},
         {"A", "B", "Pessoal"}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryAppDir dir;
        if (c.file)
            WriteAccountFile(*c.file);
        MainState state;
        if (c.library)
            state.AccountLibraryList = *c.library;
        ASSERT_TRUE(LoadAccounts(state, c.library.has_value()));
        EXPECT_EQ(AccountNames(state.AdvContas), c.names);
        EXPECT_EQ(state.CheckRow, state.AdvContas.RowCount());
        EXPECT_TRUE(state.AccountLibraryList.isEmpty());
    }
}

TEST(Accounts, MatchedLibraryAccountTakesTheUsersSettings) {
    TemporaryAppDir dir;
    WriteAccountFile({kCasaSettings, kPessoal});
    MainState state;
    state.AccountLibraryList = kLibrary;
    ASSERT_TRUE(LoadAccounts(state, true));
    const ExtGridData& grid = state.AdvContas;
    // Selection, password state, scrambled password, flag and WebMail come from the file; the
    // rest is the library's, and the last message count is not carried over.
    EXPECT_EQ(AccountRowTexts(grid, 1), QStringList({"F", "Casa", "joao", "**********", "pop.casa",
                                                     "", "", "Provedor", "scr1", "T", "", "Y"}));
    // An account the file does not know gets the defaults of a new row.
    EXPECT_EQ(AccountRowTexts(grid, 2),
              QStringList({"T", "Trabalho", "maria", "Desativada", "pop.trab", "smtp.trab",
                           "maria@trab", "Provedor", "", "F", "", ""}));
    QStringList pessoal = kPessoal;
    pessoal[AccountRow::MessageCount] = QString();
    EXPECT_EQ(AccountRowTexts(grid, 3), pessoal);
    for (int row = 1; row <= 3; ++row) {
        bool ticked = false;
        ASSERT_TRUE(grid.GetCheckBoxState(AccountRow::Selected, row, ticked)) << row;
        EXPECT_EQ(ticked, grid.Cells(AccountRow::Selected, row) == "T") << row;
    }
}

TEST(Accounts, StoringAPasswordSetsThePasswordState) {
    MainState state;
    ExtGridData& grid = state.AdvContas;
    SetAccountPassword(grid, 1, "tatu", Language::Portuguese);
    EXPECT_EQ(grid.Cells(AccountRow::PasswordState, 1), "**********");
    EXPECT_EQ(grid.Cells(AccountRow::Scrambled, 1).size(), 4);
    EXPECT_EQ(AccountPassword(grid, 1), "tatu");
    // The empty password: asked at each check.
    SetAccountPassword(grid, 1, "", Language::Portuguese);
    EXPECT_EQ(grid.Cells(AccountRow::PasswordState, 1), "Desativada");
    EXPECT_TRUE(grid.Cells(AccountRow::Scrambled, 1).isEmpty());
    SetAccountPassword(grid, 1, "", Language::English);
    EXPECT_EQ(grid.Cells(AccountRow::PasswordState, 1), "Disable");
}

TEST(Accounts, NewRowsTakeThePasswordStateOfTheLanguage) {
    TemporaryAppDir dir;
    MainState state;
    state.LanguageFlag = Language::English;
    state.AccountLibraryList = {"001 Casa", "007 Provedor"};
    ASSERT_TRUE(LoadAccounts(state, true));
    EXPECT_EQ(state.AdvContas.Cells(AccountRow::PasswordState, 1), "Disable");
    EXPECT_EQ(PasswordAskedState(Language::Portuguese), "Desativada");
}

// A start with an account file that cannot be read keeps the library's accounts and moves the
// file aside before the save at shut-down replaces it. Each damaged file keeps its own dated
// copy: a later start never overwrites an earlier one.
TEST(Accounts, AnUnreadableFileIsSetAsideAndNoCopyIsEverReplaced) {
    TemporaryAppDir dir;
    const QString file = dir.path("Conf/QorContas.ini");
    const QDate firstDay(2026, 12, 1);
    auto start = [&](const QByteArray& damaged, QDate day) {
        const Clock::ScopedFixed clock(QDateTime(day, QTime(8, 0)));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
        f.close();
        MainState state;
        state.AccountLibraryList = kLibrary;
        QString error;
        EXPECT_FALSE(LoadAccounts(state, true, &error));
        EXPECT_EQ(AccountNames(state.AdvContas), QStringList({"Casa", "Trabalho"}));
        EXPECT_TRUE(SaveAccounts(state).ok); // shut-down
        return error;
    };
    // Each asks for more than a grid may hold.
    const QByteArray first = "99999,99999999\r\n1,1,first\r\n";
    const QByteArray second = "99999,99999999\r\n1,1,second\r\n";
    const QByteArray third = "99999,99999999\r\n1,1,third\r\n";
    const QString told = start(first, firstDay);
    start(second, firstDay);
    start(third, firstDay.addDays(1));

    EXPECT_EQ(ReadBytes(dir.path("Conf/QorContas.ini.2026-12-01.bak")), first);
    EXPECT_EQ(ReadBytes(dir.path("Conf/QorContas.ini.2026-12-01-2.bak")), second);
    EXPECT_EQ(ReadBytes(dir.path("Conf/QorContas.ini.2026-12-02.bak")), third);
    EXPECT_TRUE(told.startsWith(QString::fromUtf8("O arquivo QorContas.ini não pôde ser lido (")))
        << qPrintable(told);
    EXPECT_TRUE(told.endsWith(QString::fromUtf8(
        "Ele foi guardado como QorContas.ini.2026-12-01.bak e não será sobrescrito.")))
        << qPrintable(told);
}

} // namespace
