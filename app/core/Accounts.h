// The accounts a check visits: the rows of `AdvContas` (AccountRow). At start they are built
// from the account library's lines and from the program's own file "Conf/QorContas.ini", which
// keeps the user's settings for those accounts (selection, stored password, WebMail flag) and
// the accounts the user typed in. The file is the grid file of the account grid with its three
// hidden columns shown; a scrambled password that holds a byte the file cannot carry (CR,
// backspace) is written as hexadecimal with the marker "H" after the flag (see Ucripta.h).
#pragma once

#include "DataFiles.h"
#include "ExtGridData.h"
#include "Language.h"

#include <QString>
#include <QStringList>
#include <optional>

class MainState;

// Words of the account grid that follow the language, and that a language switch turns over:
// the password state (column 3) of an account whose password is asked at each check, and the
// origin (column 7) of an account the user typed in.
inline constexpr TextPair kPasswordAskedState{u"Desativada", u"Disable"};
inline constexpr TextPair kUserOrigin{u"Usuário", u"User"};
// Program path of the account file.
inline constexpr char16_t kAccountFile[] = u"Conf\\QorContas.ini";

// More accounts than this in the library's lines are ignored.
inline constexpr int kMaxLibraryAccounts = 10000;

// Column 3 when no password is stored, in a language.
QString PasswordAskedState(Language language);
// Whether a column 3 holds the asked state, and a column 7 the user's origin, in either language.
bool IsPasswordAskedState(const QString& state);
bool IsUserOrigin(const QString& origin);

// `AddAccountRow`: the last row gets a ticked check box in column 0, "F" in column 9 and the
// password state by language in column 3.
void AddAccountRow(ExtGridData& accounts, Language language);
// `EnsureAccountRow`: AddAccountRow when column 3 of the last row is empty.
void EnsureAccountRow(ExtGridData& accounts, Language language);

// The clear password of a row: `Decrypt` of column 8 with the common key.
QString AccountPassword(const ExtGridData& accounts, int row);
// Stores a clear password in a row: column 8 := `Encrypt` of it; column 3 := "**********", or,
// for the empty password, the state by language (the password is then asked at each check).
void SetAccountPassword(ExtGridData& accounts, int row, const QString& clear, Language language);

// The library's lines into the grid (code 001 starts an account; 002, 004, 005, 006, 007 fill
// its columns; other codes, empty lines and lines not starting with three digits are skipped).
// Returns the number of data rows that hold library accounts (0 when no 001 line came).
int AddLibraryAccounts(ExtGridData& accounts, const QStringList& lines, Language language);

// Reads the account file into the work grid (12 columns, stored passwords decoded). A missing
// file gives false without error; a file that cannot be read, or an empty one, leaves the grid
// as it was, gives false and sets *error.
bool ReadAccountFile(ExtGridData& fileRows, const QString& path, QString* error = nullptr);

// Merges the file's rows into the account grid that holds libraryRows library accounts:
// a library account with the same name, user name and POP3 server (case counts) takes the
// file row's selection, password state, scrambled password, flag and WebMail flag. Of the other
// file rows, the user's own accounts are appended; with a library present the rest is dropped
// (an account the library no longer reports disappears), without one every row is kept. When
// the grid holds no library account, the first kept row fills row 1. Returns the number of
// file rows kept besides the merged ones.
int MergeAccountFile(ExtGridData& accounts, ExtGridData& fileRows, int libraryRows,
                     bool libraryPresent, Language language);

// The whole build of the account grid from the library's lines (nothing: no library) and the
// file at path; returns the row count (the new `CheckRow`). error gets the reason when the file
// exists but could not be read.
int BuildAccounts(ExtGridData& accounts, ExtGridData& fileRows,
                  const std::optional<QStringList>& libraryLines, const QString& path,
                  Language language, QString* error = nullptr);

// Writes the account grid as a grid file, its hidden columns 8, 9 and 10 shown for the save and
// hidden again afterwards (also when the save fails). The file replaces the old one atomically.
bool SaveAccountGrid(ExtGridData& accounts, const QString& path, QString* error = nullptr);

// --- on the main window's state -----------------------------------------------------------

// `LoadAccounts`: builds `AdvContas` from `AccountLibraryList` and "Conf/QorContas.ini" under
// AppDir, empties `AccountLibraryList` and sets `CheckRow`. libraryPresent tells whether an
// account library answered at all. Returns false when the file could not be read: it is then
// set aside under a dated name (UnreadableFiles.h), since the next save replaces it, and error
// gets what the user is told, in the stored language.
bool LoadAccounts(MainState& state, bool libraryPresent, QString* error = nullptr);
// Asks the account library in AppDir for its lines and runs LoadAccounts (start-up).
bool LoadAccountsAtStart(MainState& state, QString* error = nullptr);

// `SaveAccounts`: writes `AdvContas` to "Conf/QorContas.ini" under AppDir; on failure the old
// file stays and the outcome carries what the user is told.
SaveOutcome SaveAccounts(MainState& state);
