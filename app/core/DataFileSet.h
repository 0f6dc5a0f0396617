// The data files of the main window's state that are not grids: the user's black list, the
// general black list, the favourites, the filter log and the domain table, each under AppDir.
// Loads treat a missing file as an empty list; saves replace the file atomically, and a save
// that fails keeps the old file and returns what the user is told.
#pragma once

#include "DataFiles.h"
#include "DomainTable.h"
#include "FilterLog.h"

#include <QDateTime>
#include <QString>

class IndexedTextList;
class MainState;
class ExtGridData;

// Program paths of the files, as the program names them.
inline constexpr char16_t kMyListFile[] = u"Conf\\QorMinhaLst.ini";
inline constexpr char16_t kNationalListFile[] = u"Conf\\Lista.txt";
inline constexpr char16_t kFavouritesFile[] = u"Conf\\QorFavoritos.ini";
inline constexpr char16_t kFilterLogFile[] = u"conf\\Filter.log";
inline constexpr char16_t kDomainTableFile[] = u"conf\\domain.txt";

// Favourites are kept one a line: this prefix and a sender address, or the other and a subject.

// --- lists ------------------------------------------------------------------------------------

// Each loads its file into the state when it exists. A file that cannot be read, or an empty
// one, leaves the list empty, is set aside under a dated name (UnreadableFiles.h) and gives
// false with what the user is told, in the stored language.
bool LoadMyList(MainState& state, QString* error = nullptr);
bool LoadNationalList(MainState& state, QString* error = nullptr);
bool LoadFavourites(MainState& state, QString* error = nullptr);

// Reads a list file at any path straight into the list (replacing what it held), with no string
// per line in between; a missing file gives an empty list. On failure the list is left empty.
bool ReadListFile(const QString& path, IndexedTextList& list, QString* error = nullptr);

// `SaveMyList`, `SaveNationalList`, `SaveFavorites`: write the whole list to its file.
SaveOutcome SaveMyList(const MainState& state);
SaveOutcome SaveNationalList(const MainState& state);
SaveOutcome SaveFavorites(const MainState& state);

// --- domain table -----------------------------------------------------------------------------

// The shipped table is a few kilobytes; a larger file, or one that would make a grid of more
// cells than this, is not a domain table and is treated as unreadable.
inline constexpr qint64 kDomainTableMaxBytes = qint64(1) << 20;
inline constexpr qint64 kDomainTableMaxCells = qint64(1) << 20;

// Reads the table as ";"-separated CSV into a grid of no fixed rows and columns, then deciphers
// every cell in row-major order. A missing, oversized or unreadable file gives false (with the
// reason, when there is one) and an empty table; an empty file an empty table.
bool ReadDomainTable(const QString& path, DomainTable* table, QString* error = nullptr);
// The same on the file's bytes.
bool ReadDomainTableBytes(const QByteArray& bytes, DomainTable* table, QString* error = nullptr);
// The deciphering of a grid that holds the table's cells as read (`DecryptDomainTable`).
DomainTable DecryptDomainTableGrid(const ExtGridData& grid);
// Start-up: "conf/domain.txt" under AppDir into `CountryNames`, `CountryCodes` and
// `WhoisServers`; they stay empty when the table cannot be read.
bool LoadDomainTable(MainState& state, QString* error = nullptr);

// --- filter log -------------------------------------------------------------------------------

// `LoadFilterLog` on the state: reads "conf/Filter.log" and drops the records older than 90 days
// by the clock. A file that cannot be read, or an empty one, leaves the log empty and is set
// aside as the lists are.
bool LoadFilterLog(MainState& state, QString* error = nullptr);
// `SaveFilterLog` on the state.
SaveOutcome SaveFilterLog(const MainState& state);

// One record, dated `at`, per message left in the grids: every row of the deleted-messages grid
// with a size as deleted ("0"), then every inbox row with a size that was not deleted, as marked
// ("1") when it carries the marked image and as accepted ("2") otherwise (also with the size
// warning alone: the message was seen and let through). Returns the number of records added.
int AddExitRecords(FilterLog& log, const ExtGridData& inbox, const ExtGridData& deleted,
                   const QDateTime& at);
// `LogMessagesAtExit`: AddExitRecords at the clock's present time, then SaveFilterLog.
SaveOutcome LogMessagesAtExit(MainState& state);
