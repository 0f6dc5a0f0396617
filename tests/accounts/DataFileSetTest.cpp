/*
 * Tests the program's other data files: the user's list, the national list, favourites, the domain
 * table and the filter log. Each test points AppPaths at a temporary AppDir holding a Conf folder,
 * then drives the real load and save functions against it. A save returns a SaveOutcome whose
 * message is in the state's language. A load returns a bool and can hand back an error text. A
 * data file found empty is moved aside under a dated .bak name and reported, while a list or log
 * saved without entries loses its file.
 */
#include "DataFileSet.h"
#include "StoredWords.h"

#include "Accounts.h"
#include "AppPaths.h"
#include "Clock.h"
#include "FilterRules.h"
#include "MainState.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// m_dir is declared before m_scope, so the folder exists before the scope points AppPaths at it.
// Members are destroyed in reverse order, so the scope ends before the folder is removed.
class TemporaryAppDir {
public:
    TemporaryAppDir() : m_scope(m_dir.path()) { EXPECT_TRUE(AppPaths::MakeConfDir()); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    AppPaths::ScopedAppDir m_scope;
};

// A missing or unreadable file reads as no bytes, so tests that must tell missing from empty use
// QFile::exists instead.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file closes when f leaves scope, so the bytes are on disk before the caller loads them.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
}

QString SourceFile(const char* relative) {
    return qEnvironmentVariable("QOR_SOURCE_DIR") + u'/' + QLatin1String(relative);
}

// --- lists ------------------------------------------------------------------------------------

TEST(DataFileSet, ListsAndFavouritesTravelThroughTheirFiles) {
    TemporaryAppDir dir;
    MainState state;
    // The stale entry shows that a load replaces the list rather than adding to it.
    state.MyList.assign({"stale"});
    // Missing files are empty lists.
    EXPECT_TRUE(LoadMyList(state));
    EXPECT_TRUE(LoadNationalList(state));
    EXPECT_TRUE(LoadFavourites(state));
    EXPECT_TRUE(state.MyList.isEmpty());

    // Entries are stored in their own letter case; the lookup below finds them in another case.
    state.MyList.assign({"Spam@Example.com", "outro@exemplo.com.br"});
    // Narrow and wide entries alike: a Windows-1252 sign, a character the code page lacks.
    state.NationalList.assign(
        {"lista@geral.net", "\u20ACuro@ofertas.example", "a\u00E7a\u00ED@x.br", "\u65E5@x.jp"});
    state.Favourites.assign({"E= joao@casa.example", QString::fromUtf8("A= promoção")});
    EXPECT_TRUE(SaveMyList(state).ok);
    EXPECT_TRUE(SaveNationalList(state).ok);
    EXPECT_TRUE(SaveFavorites(state).ok);
    // Favourites are written in Windows-1252 with CRLF, so ç and ã are single bytes.
    EXPECT_EQ(ReadBytes(dir.path("Conf/QorFavoritos.ini")),
              "E= joao@casa.example\r\nA= promo\xe7\xe3o\r\n");
    // The euro sign becomes byte 0x80, but the Japanese character has no Windows-1252 byte and is
    // written as '?'. It therefore comes back as '?', not as saved.
    EXPECT_EQ(ReadBytes(dir.path("Conf/Lista.txt")),
              "lista@geral.net\r\n\x80uro@ofertas.example\r\na\xe7\x61\xed@x.br\r\n?@x.jp\r\n");

    MainState loaded;
    ASSERT_TRUE(LoadMyList(loaded));
    ASSERT_TRUE(LoadNationalList(loaded));
    ASSERT_TRUE(LoadFavourites(loaded));
    EXPECT_EQ(loaded.MyList.items(), state.MyList.items());
    EXPECT_TRUE(loaded.MyList.contains(u"spam@example.COM"));
    EXPECT_EQ(loaded.NationalList.items(),
              QStringList({"lista@geral.net", "\u20ACuro@ofertas.example", "a\u00E7a\u00ED@x.br",
                           "?@x.jp"}));
    // The lookup ignores the case of the Latin letters but still matches the euro sign.
    EXPECT_EQ(loaded.NationalList.indexOf(u"\u20ACURO@ofertas.example"), 1);
    EXPECT_EQ(loaded.Favourites.items(), state.Favourites.items());
}

// A plain file named Conf makes the folder impossible to create. The message is in Portuguese by
// default and in English once LanguageFlag says so, and the blocking file is left as it was.
TEST(DataFileSet, FailedSaveTellsTheUserInTheirLanguage) {
    QTemporaryDir dir;
    WriteBytes(dir.filePath("Conf"), "not a folder");
    AppPaths::ScopedAppDir scope(dir.path());
    MainState state;
    state.NationalList.assign({"a@b"});
    SaveOutcome outcome = SaveNationalList(state);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.startsWith(
        QString::fromUtf8("Não foi possível gravar o arquivo Lista.txt")));
    state.LanguageFlag = Language::English;
    state.Favourites.assign({"E= a@b"});
    outcome = SaveFavorites(state);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.startsWith("Could not save the file QorFavoritos.ini"));
    EXPECT_EQ(ReadBytes(dir.filePath("Conf")), "not a folder");
}

// Every file the program rewrites, found empty (what a refused write of older versions left in
// place of the data), is reported in the stored language and set aside under its dated name,
// so that the next save cannot make the loss final unnoticed.
TEST(DataFileSet, AnEmptyDataFileIsReportedAndSetAsideNotReadAsNoData) {
    using Load = std::function<bool(MainState&, QString*)>;
    // Lambdas give LoadAccounts (no library) and LoadFilters (no second argument) the same shape
    // as the other loaders.
    const std::pair<const char*, Load> files[] = {
        {"QorContas.ini", [](MainState& s, QString* e) { return LoadAccounts(s, false, e); }},
        {"QorFiltro.ini", [](MainState& s, QString* e) { return LoadFilters(s, QString(), e); }},
        {"QorMinhaLst.ini", LoadMyList},
        {"Lista.txt", LoadNationalList},
        {"QorFavoritos.ini", LoadFavourites},
        {"Filter.log", LoadFilterLog},
    };
    // The fixed clock decides the date part of each set-aside copy's name.
    const Clock::ScopedFixed clock(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    for (const Language language : {Language::Portuguese, Language::English}) {
        TemporaryAppDir dir;
        // The loaders take the report's language from Idioma.txt, since each MainState here is
        // fresh: "1" gives English and "0" Portuguese.
        WriteBytes(dir.path("Conf/Idioma.txt"), language == Language::English ? "1\r\n" : "0\r\n");
        for (const auto& [name, load] : files) {
            const QString path = dir.path(QStringLiteral("Conf/") + QLatin1String(name));
            WriteBytes(path, "");
            MainState state;
            QString told;
            EXPECT_FALSE(load(state, &told)) << name;
            // The empty file is moved, not copied: the original name is gone and only the dated
            // copy remains.
            EXPECT_FALSE(QFile::exists(path)) << name;
            EXPECT_TRUE(QFile::exists(path + ".2026-12-01.bak")) << name;
            const QString kept = QLatin1String(name) + ".2026-12-01.bak";
            EXPECT_EQ(told,
                      language == Language::English
                          ? QStringLiteral("The file %1 could not be read (the file is empty). It "
                                           "was kept as %2 and will not be overwritten.")
                                .arg(QLatin1String(name), kept)
                          : QString::fromUtf8("O arquivo %1 não pôde ser lido (o arquivo está "
                                              "vazio). Ele foi guardado como %2 e não será "
                                              "sobrescrito.")
                                .arg(QLatin1String(name), kept));
        }
    }
}

// The program itself never leaves a data file empty: a list or log without entries has no
// file, which reads back as empty without a word.
TEST(DataFileSet, EmptiedListsAndLogRemoveTheirFiles) {
    TemporaryAppDir dir;
    MainState state;
    state.MyList.assign({"a@b.c"});
    // The line is in the log's own field layout, so the save has something to write before the log
    // is emptied.
    state.Log.appendLine(u"46000;\"0.5\";0;a@b.c;Casa;1;b.c;;;;;;;;");
    ASSERT_TRUE(SaveMyList(state).ok);
    ASSERT_TRUE(SaveFilterLog(state).ok);
    state.MyList.assign({});
    state.Log.clear();
    ASSERT_TRUE(SaveMyList(state).ok);
    ASSERT_TRUE(SaveFilterLog(state).ok);
    EXPECT_FALSE(QFile::exists(dir.path("Conf/QorMinhaLst.ini")));
    EXPECT_FALSE(QFile::exists(dir.path("Conf/Filter.log")));
    QString told;
    // A missing file loads as an empty list or log, succeeds and leaves no message.
    EXPECT_TRUE(LoadMyList(state, &told));
    EXPECT_TRUE(LoadFilterLog(state, &told));
    EXPECT_TRUE(told.isEmpty());
}

// --- domain table -----------------------------------------------------------------------------

TEST(DataFileSet, ShippedDomainTableFillsTheCountryLists) {
    TemporaryAppDir dir;
    // The shipped table is read from the source tree named by QOR_SOURCE_DIR.
    ASSERT_TRUE(QFile::copy(SourceFile("data/Conf/domain.txt"), dir.path("Conf/domain.txt")));
    MainState state;
    ASSERT_TRUE(LoadDomainTable(state));
    ASSERT_FALSE(state.CountryCodes.isEmpty());
    // The three lists run in parallel: one index gives a country's code, name and whois server.
    EXPECT_EQ(state.CountryNames.size(), state.CountryCodes.size());
    EXPECT_EQ(state.WhoisServers.size(), state.CountryCodes.size());
    const qsizetype br = state.CountryCodes.indexOf("br");
    ASSERT_GE(br, 0);
    EXPECT_EQ(state.WhoisServers[br], "whois.registro.br");
}

TEST(DataFileSet, DomainTablesThatAreNotOneLeaveTheListsEmpty) {
    TemporaryAppDir dir;
    const QString path = dir.path("Conf/domain.txt");
    MainState state;
    state.CountryNames = {"stale"};
    // Even a failed load clears what the lists held before.
    EXPECT_FALSE(LoadDomainTable(state)); // missing
    EXPECT_TRUE(state.CountryNames.isEmpty());

    WriteBytes(path, "");
    // The domain table is not among the files set aside when empty: an empty table loads as no
    // countries.
    EXPECT_TRUE(LoadDomainTable(state));
    EXPECT_TRUE(state.CountryNames.isEmpty());

    // One byte over kDomainTableMaxBytes is refused with an error text.
    WriteBytes(path, QByteArray(kDomainTableMaxBytes + 1, ';'));
    QString error;
    EXPECT_FALSE(LoadDomainTable(state, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(state.CountryCodes.isEmpty());

    // Few bytes asking for a grid of millions of cells: a long row above many empty lines.
    WriteBytes(path, QByteArray(5000, ';') + "\r" + QByteArray(400000, '\r'));
    // 5000 semicolons make 5001 fields, and about 400,001 lines follow. That asks for some two
    // billion cells from about 405,000 bytes, so the load fails and the lists stay empty.
    EXPECT_FALSE(LoadDomainTable(state));
    EXPECT_TRUE(state.CountryCodes.isEmpty());

    // Garbage still gives one entry per line in each list, and no error.
    WriteBytes(path, "\"unterminated;x\r\n\x01\x02;\"\";\xff\xfe\r\n;;;;;;\r\n");
    // Three lines give three entries in each list, however malformed their fields.
    EXPECT_TRUE(LoadDomainTable(state));
    EXPECT_EQ(state.CountryNames.size(), 3);
    EXPECT_EQ(state.CountryCodes.size(), 3);
    EXPECT_EQ(state.WhoisServers.size(), 3);
}

// --- filter log -------------------------------------------------------------------------------

void SetMessage(ExtGridData& grid, int row, const QString& sender, const QString& sizeKb,
                int filterImage = -1, const QString& deletedNote = {}) {
    // The grid grows only when the row does not fit yet. Row 0 stays the title row, and a negative
    // filterImage leaves the cell without an image.
    if (grid.RowCount() <= row)
        grid.SetRowCount(row + 1);
    grid.SetCells(MessageRow::Sender, row, sender);
    grid.SetCells(MessageRow::AccountName, row, "Casa");
    grid.SetCells(MessageRow::SizeKb, row, sizeKb);
    grid.SetCells(MessageRow::DeletedNote, row, deletedNote);
    if (filterImage >= 0)
        grid.SetCellImage(MessageRow::FilterImage, row, filterImage, 0, 0);
}

TEST(DataFileSet, MessagesLeftInTheGridsAreLoggedOnceAtExit) {
    TemporaryAppDir dir;
    const QDateTime at(QDate(2024, 5, 20), QTime(18, 0));
    const Clock::ScopedFixed clock(at);
    MainState state;
    // This record was logged three days earlier, so it is already in the log before the exit step
    // adds to it.
    state.Log.AddFilterLogRecord(kLogKindAccepted, u"antigo@x.com", u"Casa", at.addDays(-3), 1);
    // Rows of the deleted grid are logged too. The row with an empty size is skipped, and a sender
    // without '@' is logged with kind 0 and the domain "Não encontrado".
    SetMessage(state.AdvApagadas, 1, "semarroba", "40");
    SetMessage(state.AdvApagadas, 2, "vazio@x.com", "");
    // In the main grid, a marked image gives kind 1, and no image or the size image gives kind 2.
    // The row noted as deleted is not logged again, and the row with an empty size is skipped.
    SetMessage(state.Adv, 1, "marcada@spam.example", "12", ImageMarked);
    SetMessage(state.Adv, 2, "aceita@amigo.example", "3");
    SetMessage(state.Adv, 3, "grande@amigo.example", "150", ImageSize);
    SetMessage(state.Adv, 4, "semarroba", "40", ImageMarked,
               QString::fromUtf16(StoredWord::Deleted));
    SetMessage(state.Adv, 5, "sem@tamanho.example", "");

    const SaveOutcome saved = LogMessagesAtExit(state);
    ASSERT_TRUE(saved.ok) << qPrintable(saved.message);

    struct Expected {
        const char* kind;
        const char* sender;
        const char* kilobytes;
        QString domain;
    };
    // The order is the record already held, then the deleted grid, then the main grid.
    const Expected expected[] = {{"2", "antigo@x.com", "1", "x.com"},
                                 {"0", "semarroba", "40", QString::fromUtf8("Não encontrado")},
                                 {"1", "marcada@spam.example", "12", "spam.example"},
                                 {"2", "aceita@amigo.example", "3", "amigo.example"},
                                 {"2", "grande@amigo.example", "150", "amigo.example"}};
    FilterLog fromFile;
    ASSERT_TRUE(fromFile.LoadFilterLog(dir.path("Conf/Filter.log")));
    ASSERT_EQ(fromFile.size(), std::size(expected));
    for (qsizetype i = 0; i < fromFile.size(); ++i) {
        SCOPED_TRACE(i);
        const QString line = fromFile.line(i);
        // Every line carries all kFilterLogFieldCount fields, empty ones included, hence one fewer
        // separator.
        EXPECT_EQ(line.count(u';'), kFilterLogFieldCount - 1);
        const FilterLogRecord r = fromFile.record(i);
        EXPECT_EQ(r.kind, expected[i].kind);
        EXPECT_EQ(r.sender, expected[i].sender);
        EXPECT_EQ(r.account, "Casa");
        EXPECT_EQ(r.kilobytes, expected[i].kilobytes);
        EXPECT_EQ(r.domain, expected[i].domain);
        // Records written at exit take the clock's time: 18:00 is 18/24 = 0.75 of a day in the
        // second field. Record 0 keeps its own earlier date.
        if (i > 0) {
            EXPECT_EQ(line.section(u';', 1, 1), "\"0.75\"");
            EXPECT_EQ(r.when(), at);
        }
    }
}

// The limit is inclusive: a record 90 days old is kept and one 91 days old is dropped, both at
// 08:00 while the clock reads 09:00.
TEST(DataFileSet, LoadingTheLogDropsRecordsOlderThanNinetyDays) {
    TemporaryAppDir dir;
    const QDate today(2024, 5, 20);
    const Clock::ScopedFixed clock(QDateTime(today, QTime(9, 0)));
    const QString kept = FormatFilterLogRecord(kLogKindDeleted, u"a@b.c", u"Casa",
                                               QDateTime(today.addDays(-90), QTime(8, 0)), 1);
    const QString dropped = FormatFilterLogRecord(kLogKindDeleted, u"d@e.f", u"Casa",
                                                  QDateTime(today.addDays(-91), QTime(8, 0)), 1);
    // The older record comes first, so the test also shows that dropping it leaves the kept one at
    // index 0.
    WriteBytes(dir.path("Conf/Filter.log"), (dropped + "\r\n" + kept + "\r\n").toLatin1());
    MainState state;
    ASSERT_TRUE(LoadFilterLog(state));
    ASSERT_EQ(state.Log.size(), 1);
    EXPECT_EQ(state.Log.line(0), kept);
}

} // namespace
