/*
 * Loads and saves the main state's data files that are not grids. The three lists share LoadList
 * and SaveList: a load clears the list, sets aside an empty or unreadable file through Unreadable,
 * and otherwise streams each line into the list. Lines that are already Latin-1 are stored as
 * their own bytes, and the rest are decoded from Windows-1252; a save writes each entry back the
 * same way, ending each line with CRLF. The domain table is checked for size before and after it
 * is parsed as ";"-separated CSV, then deciphered into the state's country and whois lists. The
 * filter log loads and saves through FilterLog, and at exit one record per remaining message is
 * added before the save.
 */
#include "DataFileSet.h"
#include "RowViews.h"

#include "AppPaths.h"
#include "Clock.h"
#include "Cp1252.h"
#include "ExtGridCsv.h"
#include "Language.h"
#include "MainState.h"
#include "UnreadableFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <type_traits>

namespace {

// A file that exists but cannot be read, or is empty, is set aside and error gets what the user
// is told; the caller's data stay empty.
bool Unreadable(const QString& path, const QString& reason, QString* error) {
    const QString message = SetAsideUnreadableFile(path, reason, ReadStoredLanguage());
    if (error)
        *error = message;
    // Always false, so each loader can return this call directly as its own result.
    return false;
}

// Whether a line's bytes are Latin-1 text as they stand (no byte from 0x80 to 0x9F, where
// Windows-1252 has other characters).
bool Latin1AsItIs(QByteArrayView bytes) {
    // OR-ing every byte first means a pure ASCII line passes without the second scan. For example,
    // "abc" has bit 0x80 clear and passes at once, a line with 0xE9 is scanned and passes, and a
    // line with 0x93 fails and is decoded instead.
    unsigned char high = 0;
    for (const char c : bytes)
        high |= static_cast<unsigned char>(c);
    return !(high & 0x80) || std::none_of(bytes.begin(), bytes.end(), [](char b) {
        const auto u = static_cast<unsigned char>(b);
        return u >= 0x80 && u <= 0x9F;
    });
}

bool LoadList(IndexedTextList& list, QStringView programPath, QString* error) {
    const QString path = AppPaths::DataPath(programPath);
    // Cleared before the empty-file test, so every false return leaves the list empty.
    list.clear();
    if (IsEmptyDataFile(path))
        return Unreadable(path, EmptyDataFileReason(ReadStoredLanguage()), error);
    QString reason;
    if (!ReadListFile(path, list, &reason))
        return Unreadable(path, reason, error);
    return true;
}

SaveOutcome SaveList(const IndexedTextList& list, QStringView programPath, Language language) {
    const QString path = AppPaths::DataPath(programPath);
    QByteArray out;
    list.forEachEntry([&out](auto text) {
        // The lambda is instantiated once per view type that forEachEntry passes, so this branch
        // is chosen at compile time. Narrow entries are written as their bytes, and the others are
        // encoded to Windows-1252.
        if constexpr (std::is_same_v<decltype(text), QLatin1StringView>)
            out.append(text.data(), text.size()); // narrow entries are their own bytes
        else
            Cp1252::EncodeAppend(text, out);
        out += "\r\n";
    });
    QString reason;
    const bool ok = SaveTextLines(path, out, &reason);
    return MakeSaveOutcome(ok, language, path, reason);
}

// The size read as an integer; a size that is no number counts as 0.
qint64 SizeKb(const MessageRowView& message) {
    bool ok = false;
    // For example, " 12 " gives 12, while "abc" or an empty cell gives 0.
    const qint64 kb = message.sizeKbText().trimmed().toLongLong(&ok);
    return ok ? kb : 0;
}

bool CarriesImage(const ExtGridData& grid, int col, int row, int image) {
    const TCellGraphic* g = grid.Objects(col, row);
    // Only an image-list graphic with that index counts; a cell with no object, or with another
    // kind, does not.
    return g && g->Kind == ctImageList && g->ImageIndex == image;
}

void AddRecord(FilterLog& log, QStringView kind, const ExtGridData& grid, int row,
               const QDateTime& at) {
    const MessageRowView message(grid, row);
    log.AddFilterLogRecord(kind, message.sender(), message.accountName(), at, SizeKb(message));
}

} // namespace

// --- lists ------------------------------------------------------------------------------------

// The general black list can be large: a load must not hold it twice, as strings and as the
// list's own buffer.
bool ReadListFile(const QString& path, IndexedTextList& list, QString* error) {
    list.clear();
    bool ok = false;
    {
        // The block ends the BulkAppend before the failure check, so the clear below acts on the
        // list once the appender is gone.
        IndexedTextList::BulkAppend bulk(list, QFileInfo(path).size());
        ok = ReadTextLines(
            path,
            [&bulk](QByteArrayView line) {
                if (Latin1AsItIs(line))
                    bulk.append(QLatin1StringView(line.data(), line.size()));
                else
                    bulk.append(QStringView(Cp1252::Decode(line)));
            },
            error);
    }
    // A read that fails part way leaves no partial list behind.
    if (!ok)
        list.clear();
    return ok;
}

bool LoadMyList(MainState& state, QString* error) {
    return LoadList(state.MyList, kMyListFile, error);
}

bool LoadNationalList(MainState& state, QString* error) {
    return LoadList(state.NationalList, kNationalListFile, error);
}

bool LoadFavourites(MainState& state, QString* error) {
    return LoadList(state.Favourites, kFavouritesFile, error);
}

SaveOutcome SaveMyList(const MainState& state) {
    return SaveList(state.MyList, kMyListFile, state.LanguageFlag);
}

SaveOutcome SaveNationalList(const MainState& state) {
    return SaveList(state.NationalList, kNationalListFile, state.LanguageFlag);
}

SaveOutcome SaveFavorites(const MainState& state) {
    return SaveList(state.Favourites, kFavouritesFile, state.LanguageFlag);
}

// --- domain table -----------------------------------------------------------------------------

DomainTable DecryptDomainTableGrid(const ExtGridData& grid) {
    QList<QStringList> rows;
    rows.reserve(grid.RowCount());
    for (int r = 0; r < grid.RowCount(); ++r)
        rows.append(grid.RowTexts(r));
    return DecryptDomainTable(rows);
}

namespace {

bool TooLarge(qint64 size, QString* error) {
    if (size <= kDomainTableMaxBytes)
        return false;
    if (error)
        *error = QStringLiteral("%1 bytes is too large for a domain table").arg(size);
    return true;
}

} // namespace

bool ReadDomainTableBytes(const QByteArray& bytes, DomainTable* table, QString* error) {
    *table = {};
    if (TooLarge(bytes.size(), error))
        return false;
    // Empty bytes give true and an empty table, without running the CSV reader.
    if (bytes.isEmpty())
        return true;
    ExtGridData grid;
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    grid.Delimiter = u';';
    // The buffer lets the CSV reader take the bytes as a device, just as it would a file.
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    try {
        ExtGridCsv::ReadCSVFromDevice(grid, device, QString::fromUtf16(kDomainTableFile), false);
    } catch (const EExtGridError& e) {
        if (error)
            *error = e.Message();
        return false;
    }
    // The product is taken in qint64 so that it cannot overflow int. For example, 1024 rows by
    // 1025 columns gives 1,049,600 cells, which exceeds 1,048,576 and is refused.
    if (qint64(grid.RowCount()) * grid.RealColCount() > kDomainTableMaxCells) {
        if (error)
            *error = QStringLiteral("too many cells for a domain table");
        return false;
    }
    *table = DecryptDomainTableGrid(grid);
    return true;
}

bool ReadDomainTable(const QString& path, DomainTable* table, QString* error) {
    *table = {};
    QFile file(path);
    // A missing file gives false without setting an error, and the table stays empty.
    if (!file.exists() || TooLarge(file.size(), error))
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Reading one byte past the limit lets TooLarge in ReadDomainTableBytes still refuse a file
    // that grew after the size check.
    return ReadDomainTableBytes(file.read(kDomainTableMaxBytes + 1), table, error);
}

bool LoadDomainTable(MainState& state, QString* error) {
    DomainTable table;
    const bool ok = ReadDomainTable(AppPaths::DataPath(kDomainTableFile), &table, error);
    // The lists are moved in even on failure, when the table is empty, so the state's old lists
    // are cleared.
    state.CountryNames = std::move(table.countryNames);
    state.CountryCodes = std::move(table.countryCodes);
    state.WhoisServers = std::move(table.whoisServers);
    return ok;
}

// --- filter log -------------------------------------------------------------------------------

bool LoadFilterLog(MainState& state, QString* error) {
    const QString path = AppPaths::DataPath(kFilterLogFile);
    state.Log.clear();
    if (IsEmptyDataFile(path))
        return Unreadable(path, EmptyDataFileReason(ReadStoredLanguage()), error);
    QString reason;
    if (!state.Log.LoadFilterLog(path, &reason))
        return Unreadable(path, reason, error);
    return true;
}

SaveOutcome SaveFilterLog(const MainState& state) {
    const QString path = AppPaths::DataPath(kFilterLogFile);
    QString reason;
    const bool ok = state.Log.SaveFilterLog(path, &reason);
    return MakeSaveOutcome(ok, state.LanguageFlag, path, reason);
}

int AddExitRecords(FilterLog& log, const ExtGridData& inbox, const ExtGridData& deleted,
                   const QDateTime& at) {
    int added = 0;
    // Row 1 is the first examined, and rows that hold no message are skipped.
    for (int r = 1; r < deleted.RowCount(); ++r) {
        if (!MessageRowView(deleted, r).holdsMessage())
            continue;
        AddRecord(log, kLogKindDeleted, deleted, r, at);
        ++added;
    }
    // A message deleted during the run was logged above; its inbox row carries the mark.
    for (int r = 1; r < inbox.RowCount(); ++r) {
        const MessageRowView message(inbox, r);
        // Deleted inbox rows are skipped because the deleted grid has already logged them; logging
        // them here would record each one twice.
        if (!message.holdsMessage() || message.isDeleted())
            continue;
        const bool marked = CarriesImage(inbox, MessageRow::FilterImage, r, ImageMarked);
        AddRecord(log, marked ? kLogKindMarked : kLogKindAccepted, inbox, r, at);
        ++added;
    }
    return added;
}

SaveOutcome LogMessagesAtExit(MainState& state) {
    // The count is not used; the log is saved whatever was added.
    AddExitRecords(state.Log, state.Adv, state.AdvApagadas, Clock::Now());
    return SaveFilterLog(state);
}
