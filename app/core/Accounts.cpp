/*
 * Builds, merges and saves the account grid AdvContas. At start, LoadAccountsAtStart asks the
 * library for its lines and LoadAccounts resets both grids. BuildAccounts then writes the library
 * accounts into the grid, reads the account file into the work grid AdvB, merges the file rows in
 * by a name/user/server key, and drops a trailing library row that has no origin. SaveAccountGrid
 * shows the hidden columns, escapes passwords the file cannot carry, writes the file atomically,
 * and then puts back both the cells and the column visibility. Every loop here starts at row 1.
 */
#include "Accounts.h"
#include "Language.h"
#include "StoredWords.h"

#include "AccountLibrary.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "ExtGridFile.h"
#include "GridErrorTexts.h"
#include "Language.h"
#include "MainState.h"
#include "Ucripta.h"
#include "UnreadableFiles.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <array>
#include <utility>

namespace {

constexpr int kHiddenFirst = AccountRow::Scrambled;
constexpr int kHiddenLast = AccountRow::MessageCount;

int LastRow(const ExtGridData& grid) {
    return grid.RowCount() - 1;
}

void useTrueFalseChecks(ExtGridData& grid) {
    grid.SetCheckTrue(QString::fromUtf16(StoredWord::Ticked));
    grid.SetCheckFalse(QString::fromUtf16(StoredWord::Cleared));
}

// A check box whose state is the cell's text ("T" ticked).
void GiveCheckBox(ExtGridData& grid, int row) {
    useTrueFalseChecks(grid);
    // An existing check box is left in place, so calling this twice on the same row does not add a
    // second one.
    const TCellGraphic* g = grid.Objects(AccountRow::Selected, row);
    if (!g || g->Kind != ctDataCheckBox)
        grid.AddCheckBox(AccountRow::Selected, row, true, true);
}

void AppendRow(ExtGridData& grid) {
    grid.SetRowCount(grid.RowCount() + 1);
}

void CopyColumns(const ExtGridData& from, int fromRow, ExtGridData& to, int toRow,
                 std::initializer_list<int> columns) {
    for (int c : columns)
        to.SetCells(c, toRow, from.Cells(c, fromRow));
}

// Name, user name and POP3 server, each with its length so that no text can run into the next.
QString MatchKey(const ExtGridData& grid, int row) {
    // The length prefixes keep keys apart. For example, name "ab" with user "c" gives "2:ab1:c…",
    // while name "a" with user "bc" gives "1:a2:bc…".
    QString key;
    for (int c : {AccountRow::Name, AccountRow::UserName, AccountRow::Pop3Server}) {
        const QString cell = grid.Cells(c, row);
        key += QString::number(cell.size()) + u':' + cell;
    }
    return key;
}

bool ThreeDigits(QStringView line) {
    if (line.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (line[i] < u'0' || line[i] > u'9')
            return false;
    return true;
}

// Code 1 is not handled here, because it starts a new account in AddLibraryAccounts. Code 3, and
// any other code without a column, gives -1, and that line is ignored.
int LibraryColumn(int code) {
    switch (code) {
    case 2:
        return AccountRow::UserName;
    case 4:
        return AccountRow::Pop3Server;
    case 5:
        return AccountRow::SmtpServer;
    case 6:
        return AccountRow::Address;
    case 7:
        return AccountRow::Origin;
    default:
        return -1;
    }
}

} // namespace

QString PasswordAskedState(Language language) {
    return Pick(language, kPasswordAskedState);
}

bool IsPasswordAskedState(const QString& state) {
    return state == QStringView(kPasswordAskedState.portuguese) ||
           state == QStringView(kPasswordAskedState.english);
}

bool IsUserOrigin(const QString& origin) {
    return origin == QStringView(kUserOrigin.portuguese) ||
           origin == QStringView(kUserOrigin.english);
}

void AddAccountRow(ExtGridData& accounts, Language language) {
    const int row = LastRow(accounts);
    accounts.SetCells(AccountRow::Selected, row, QString::fromUtf16(StoredWord::Ticked));
    GiveCheckBox(accounts, row);
    accounts.SetCells(AccountRow::Flag, row, QString::fromUtf16(StoredWord::Cleared));
    accounts.SetCells(AccountRow::PasswordState, row, PasswordAskedState(language));
}

void EnsureAccountRow(ExtGridData& accounts, Language language) {
    if (accounts.Cells(AccountRow::PasswordState, LastRow(accounts)).isEmpty())
        AddAccountRow(accounts, language);
}

QString AccountPassword(const ExtGridData& accounts, int row) {
    return Decrypt(QStringView(accounts.Cells(AccountRow::Scrambled, row)), kPasswordKey);
}

void SetAccountPassword(ExtGridData& accounts, int row, const QString& clear, Language language) {
    const QString scrambled = Encrypt(QStringView(clear), kPasswordKey);
    accounts.SetCells(AccountRow::Scrambled, row, scrambled);
    accounts.SetCells(AccountRow::PasswordState, row,
                      scrambled.isEmpty() ? PasswordAskedState(language)
                                          : QString::fromUtf16(StoredWord::StoredPassword));
}

int AddLibraryAccounts(ExtGridData& accounts, const QStringList& lines, Language language) {
    int accountsSeen = 0;
    for (const QString& line : lines) {
        // The library promises three digits first; a line that breaks the promise is skipped.
        if (line.isEmpty() || !ThreeDigits(line))
            continue;
        // For example, "004 pop.host" gives code 4 and value "pop.host". mid(4) skips the three
        // digits and one separator, whatever character the separator is. A line of exactly three
        // digits gives an empty value.
        const int code = QStringView(line).first(3).toInt();
        const QString value = line.mid(4);
        if (code == 1) {
            // Reaching kMaxLibraryAccounts ends the whole read, so the field lines of a later
            // account cannot overwrite the columns of the last account kept.
            if (accountsSeen == kMaxLibraryAccounts)
                break;
            ++accountsSeen;
            // Row 1 is reused while its name is empty, so the first account fills the grid's empty
            // data row instead of leaving a blank row above the others.
            if (!accounts.Cells(AccountRow::Name, 1).isEmpty())
                AppendRow(accounts);
            accounts.SetCells(AccountRow::Name, LastRow(accounts), value);
            AddAccountRow(accounts, language);
        } else if (const int column = LibraryColumn(code); column >= 0) {
            accounts.SetCells(column, LastRow(accounts), value);
        }
    }
    // In a grid reset to its single empty row 1, the last row index equals the number of library
    // accounts. For example, three 001 lines fill rows 1 to 3 and the function returns 3.
    return accountsSeen > 0 ? LastRow(accounts) : 0;
}

bool ReadAccountFile(ExtGridData& fileRows, const QString& path, QString* error) {
    if (!QFileInfo::exists(path))
        return false;
    // The save always writes the size line: an empty file is one whose last write failed.
    if (IsEmptyDataFile(path)) {
        if (error)
            *error = EmptyDataFileReason(ReadStoredLanguage());
        return false;
    }
    // The file holds every column as an ordinary one.
    fileRows.ShowAllColumns();
    try {
        ExtGridFile::LoadFromFile(fileRows, path);
    } catch (const EExtGridError& e) {
        if (error)
            *error = GridErrorText(e, ReadStoredLanguage());
        return false;
    }
    // The column count is forced to AccountRow::Count, so a file written with fewer or more
    // columns still gives rows of the width the rest of this code indexes.
    fileRows.SetColCount(AccountRow::Count);
    for (int r = 1; r < fileRows.RowCount(); ++r) {
        // Each row's password cells are decoded in place, which reverses the escaping that
        // SaveAccountGrid applies through EncodeStoredPassword.
        const LoadedPasswordCells cells = DecodeStoredPassword(
            fileRows.Cells(AccountRow::Scrambled, r), fileRows.Cells(AccountRow::Flag, r));
        fileRows.SetCells(AccountRow::Scrambled, r, cells.scrambled);
        fileRows.SetCells(AccountRow::Flag, r, cells.flag);
    }
    return true;
}

int MergeAccountFile(ExtGridData& accounts, ExtGridData& fileRows, int libraryRows,
                     bool libraryPresent, Language language) {
    // A multi-hash is used because two library accounts can share a key. Each of them takes the
    // matching file row's settings.
    QMultiHash<QString, int> libraryByKey;
    for (int s = 1; s <= libraryRows; ++s)
        libraryByKey.insert(MatchKey(accounts, s), s);

    useTrueFalseChecks(fileRows);
    for (int r = 1; r < fileRows.RowCount(); ++r) {
        GiveCheckBox(fileRows, r);
        const auto [first, last] = libraryByKey.equal_range(MatchKey(fileRows, r));
        for (auto it = first; it != last; ++it) {
            CopyColumns(fileRows, r, accounts, it.value(),
                        {AccountRow::Selected, AccountRow::PasswordState, AccountRow::Scrambled,
                         AccountRow::Flag, AccountRow::WebMail});
            // The merged file row is marked in its MessageCount cell, so the second pass skips it
            // instead of appending it as another account.
            fileRows.SetCells(AccountRow::MessageCount, r,
                              QString::fromUtf16(StoredWord::MergedMark));
        }
    }

    // Without library accounts the grid holds only its empty row 1, which the first kept row
    // fills instead of leaving it empty above the accounts.
    bool rowOneFree = libraryRows == 0 && accounts.RowCount() == 2;
    int keptRows = 0;
    for (int r = 1; r < fileRows.RowCount(); ++r) {
        if (fileRows.Cells(AccountRow::MessageCount, r) == QStringView(StoredWord::MergedMark))
            continue;
        if (libraryPresent && !IsUserOrigin(fileRows.Cells(AccountRow::Origin, r)))
            continue;
        if (rowOneFree) {
            // Row 1 is emptied first, then EnsureAccountRow gives it its default cells before the
            // copy fills it from the file row.
            accounts.ClearRowRange(1, 1);
            rowOneFree = false;
        } else {
            AppendRow(accounts);
        }
        EnsureAccountRow(accounts, language);
        CopyColumns(fileRows, r, accounts, LastRow(accounts),
                    {AccountRow::Selected, AccountRow::Name, AccountRow::UserName,
                     AccountRow::PasswordState, AccountRow::Pop3Server, AccountRow::SmtpServer,
                     AccountRow::Address, AccountRow::Origin, AccountRow::Scrambled,
                     AccountRow::Flag, AccountRow::WebMail});
        // The copy replaced the text in column 0, so the check box is offered again. GiveCheckBox
        // only adds one where none exists.
        GiveCheckBox(accounts, LastRow(accounts));
        ++keptRows;
    }
    return keptRows;
}

int BuildAccounts(ExtGridData& accounts, ExtGridData& fileRows,
                  const std::optional<QStringList>& libraryLines, const QString& path,
                  Language language, QString* error) {
    // Library rows go in first, so MergeAccountFile finds them in rows 1 to libraryRows before any
    // file row is appended after them.
    const int libraryRows =
        libraryLines ? AddLibraryAccounts(accounts, *libraryLines, language) : 0;
    int keptRows = 0;
    if (ReadAccountFile(fileRows, path, error))
        keptRows =
            MergeAccountFile(accounts, fileRows, libraryRows, libraryLines.has_value(), language);
    // A trailing library row without origin goes; a row kept from the file never does.
    if (keptRows == 0 && accounts.RowCount() > 2 &&
        accounts.Cells(AccountRow::Origin, LastRow(accounts)).isEmpty())
        accounts.SetRowCount(accounts.RowCount() - 1);
    // The returned count includes row 0. For example, one library account and no kept file row
    // give 2.
    return accounts.RowCount();
}

bool SaveAccountGrid(ExtGridData& accounts, const QString& path, QString* error) {
    accounts.BeginUpdate();
    // wasHidden records each column's visibility before all of them are shown, so only the columns
    // that were hidden get hidden again.
    std::array<bool, kHiddenLast - kHiddenFirst + 1> wasHidden{};
    for (int c = kHiddenFirst; c <= kHiddenLast; ++c)
        wasHidden[c - kHiddenFirst] = !accounts.IsColumnVisible(c);
    accounts.ShowHiddenColumns(kHiddenFirst, kHiddenLast);

    // Scrambled passwords that the file cannot carry are written escaped, then put back.
    QList<std::pair<int, std::pair<QString, QString>>> escaped;
    // The guard runs on every return below, including a failed serialisation or write. The grid
    // therefore always gets back its scrambled passwords, flags, hidden columns and the EndUpdate
    // that matches BeginUpdate.
    const auto restore = qScopeGuard([&] {
        for (const auto& [row, cells] : std::as_const(escaped)) {
            accounts.SetCells(AccountRow::Scrambled, row, cells.first);
            accounts.SetCells(AccountRow::Flag, row, cells.second);
        }
        for (int c = kHiddenFirst; c <= kHiddenLast; ++c)
            if (wasHidden[c - kHiddenFirst])
                accounts.HideColumn(c);
        accounts.EndUpdate();
    });
    for (int r = 1; r < accounts.RowCount(); ++r) {
        const QString scrambled = accounts.Cells(AccountRow::Scrambled, r);
        const QString flag = accounts.Cells(AccountRow::Flag, r);
        const StoredPasswordCells stored = EncodeStoredPassword(scrambled, flag);
        if (stored.password == scrambled && stored.flag == flag)
            continue;
        escaped.append({r, {scrambled, flag}});
        accounts.SetCells(AccountRow::Scrambled, r, stored.password);
        accounts.SetCells(AccountRow::Flag, r, stored.flag);
    }
    QByteArray bytes;
    try {
        bytes = ExtGridFile::SaveToBytes(accounts);
    } catch (const EExtGridError& e) {
        if (error)
            *error = e.Message();
        return false;
    }
    // The guard runs only after this write, so the escaped cells go into the file while the grid
    // afterwards holds its own values again.
    return WriteFileAtomically(path, bytes, error, AtomicFileWriter::Access::Private);
}

bool LoadAccounts(MainState& state, bool libraryPresent, QString* error) {
    std::optional<QStringList> lines;
    if (libraryPresent)
        lines = std::exchange(state.AccountLibraryList, {});
    state.AccountLibraryList.clear();
    MainState::resetGrid(state.AdvContas);
    MainState::resetGrid(state.AdvB);
    state.AdvB.SetColCount(AccountRow::Count);
    QString reason;
    const QString path = AppPaths::DataPath(kAccountFile);
    state.CheckRow =
        BuildAccounts(state.AdvContas, state.AdvB, lines, path, state.LanguageFlag, &reason);
    // An empty reason means success, and a missing file also leaves it empty. Only a file that
    // exists but failed to load is set aside.
    if (reason.isEmpty())
        return true;
    // The next save would replace the file that could not be read.
    const QString message = SetAsideUnreadableFile(path, reason, ReadStoredLanguage());
    if (error)
        *error = message;
    return false;
}

bool LoadAccountsAtStart(MainState& state, QString* error) {
    std::optional<QStringList> lines = PegaContasDll(AppPaths::AppDir());
    // The lines are parked in AccountLibraryList only for LoadAccounts to take them back out, and
    // it empties that list again.
    if (lines)
        state.AccountLibraryList = *lines;
    return LoadAccounts(state, lines.has_value(), error);
}

SaveOutcome SaveAccounts(MainState& state) {
    const QString path = AppPaths::DataPath(kAccountFile);
    QString reason;
    const bool ok = SaveAccountGrid(state.AdvContas, path, &reason);
    return MakeSaveOutcome(ok, state.LanguageFlag, path, reason);
}
