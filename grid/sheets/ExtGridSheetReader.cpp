/*
 * Reads one worksheet of a workbook into SheetCells and writes it into an ExtGridData grid,
 * handing compound-format files to ReadXls. LoadFromXLS looks at the file's first bytes. ReadXlsx
 * opens the zip archive from memory and reads workbook.xml for sheet names and the active tab. It
 * then reads the workbook relations for part paths and the shared-strings part, then the shared
 * strings, then the chosen worksheet. ApplySheet copies the cells into the grid. Every XML part
 * streams through XmlEntry, which feeds 64 KiB chunks to a QXmlStreamReader, counts unpacked bytes
 * against the Archive's workbook budget and a per-part ratio, and refuses document types; each
 * breach or damage throws EExtGridError through Refuse.
 */
#include "ExtGridSheetReader.h"

#include "BusyCursor.h"

#include <QFile>
#include <QXmlStreamReader>
#include <unordered_map>
#include <zip.h>

namespace ExtGridSheets {

namespace {

// The largest sheet a reference may name: 16384 is the column "XFD" (24·676 + 6·26 + 4), and both
// ParseReference and the row numbers of ReadWorksheet are checked against these bounds.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetCols = 16384;
// Bytes unpacked per feed() call, and the size of each piece handed to the XML reader.
constexpr qsizetype kChunk = 64 * 1024;
// Below 1 MiB unpacked, a part is never refused by the ratio check, so small parts that compress
// very well still load.
constexpr int64_t kRatioFloor = int64_t(1) << 20;

// Every refusal carries the file name and the CannotReadWorkbook cause; [[noreturn]] lets callers
// use it in branches that would otherwise need a value or a return.
[[noreturn]] void Refuse(const QString& fileName, const QString& why) {
    throw EExtGridError(QStringLiteral("Cannot read workbook ") + fileName + QStringLiteral(": ") +
                            why,
                        EExtGridError::Cause::CannotReadWorkbook, fileName);
}

// The archive in memory, closed however reading ends.
class Archive {
public:
    // With a last-but-one argument of 0, libzip reads the caller's buffer in place and never frees
    // it, so bytes must outlive the Archive; ReadXlsx keeps them alive for its whole run.
    Archive(const QByteArray& bytes, const QString& fileName, const ReadLimits& limits)
        : m_fileName(fileName), m_limits(limits) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source)
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // Once zip_open_from_source succeeds, the archive owns the source; only when opening fails
        // is the source freed here.
        if (source && !m_zip)
            zip_source_free(source);
        zip_error_fini(&error);
        if (!m_zip)
            Refuse(m_fileName, QStringLiteral("not a workbook"));
    }
    // m_zip is never null here, because the constructor throws before the object exists when
    // opening fails.
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool has(const QString& name) const {
        // Entry names are looked up as UTF-8 with flags 0, so the name must match exactly.
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }
    zip_t* get() const { return m_zip; }
    const QString& fileName() const { return m_fileName; }
    const ReadLimits& limits() const { return m_limits; }
    // Counts unpacked bytes against the budget of the whole workbook.
    void spend(int64_t bytes) {
        // The total is checked after adding, so one read may pass the budget by up to a chunk
        // before the exception ends reading.
        m_unpacked += bytes;
        if (m_unpacked > m_limits.maxUnpackedBytes)
            Refuse(m_fileName, QStringLiteral("it unpacks to more than %1 MiB")
                                   .arg(m_limits.maxUnpackedBytes >> 20));
    }

private:
    QString m_fileName;
    ReadLimits m_limits;
    zip_t* m_zip = nullptr;
    int64_t m_unpacked = 0;
};

// An XML entry of the archive, unpacked piece by piece into a stream reader that refuses
// document types and entities.
class XmlEntry {
public:
    // Looks the part up once, takes its compressed size for the ratio check and opens it for
    // streaming. m_packed stays 0 when the stat gives no compressed size, and the ratio check then
    // treats it as 1.
    XmlEntry(Archive& archive, const QString& name) : m_archive(archive), m_name(name) {
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = zip_name_locate(archive.get(), utf8.constData(), 0);
        if (index < 0)
            Refuse(archive.fileName(), QStringLiteral("part %1 is missing").arg(name));
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_COMP_SIZE))
            m_packed = int64_t(stat.comp_size);
        m_file = zip_fopen_index(archive.get(), zip_uint64_t(index), 0);
        if (!m_file)
            Refuse(archive.fileName(), QStringLiteral("part %1 cannot be unpacked").arg(name));
    }
    ~XmlEntry() {
        if (m_file)
            zip_fclose(m_file);
    }
    XmlEntry(const XmlEntry&) = delete;
    XmlEntry& operator=(const XmlEntry&) = delete;

    QXmlStreamReader::TokenType next() {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            // The reader reports PrematureEndOfDocumentError whenever it runs out of data, so that
            // error means "feed a chunk and retry" until zip_fread returns 0. After that, the same
            // error means a truncated part. Example: a 200 KiB part needs four chunks (64, 64, 64
            // and 8 KiB); a fifth read returns 0 and sets m_ended.
            if (token == QXmlStreamReader::Invalid) {
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_ended) {
                    feed();
                    continue;
                }
                Refuse(m_archive.fileName(),
                       QStringLiteral("part %1 is damaged (%2)").arg(m_name, m_xml.errorString()));
            }
            // Any document type declaration is refused, so no declared entity can expand into
            // text, and an entity reference that reaches this point is refused as well.
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                Refuse(m_archive.fileName(),
                       QStringLiteral("part %1 declares a document type").arg(m_name));
            return token;
        }
    }
    QXmlStreamReader& xml() { return m_xml; }
    bool atEnd() const { return m_xml.tokenType() == QXmlStreamReader::EndDocument; }

private:
    void feed() {
        // Qt::Uninitialized skips zero-filling; after the read, only the got bytes are kept by the
        // resize below.
        QByteArray chunk(kChunk, Qt::Uninitialized);
        const zip_int64_t got = zip_fread(m_file, chunk.data(), zip_uint64_t(chunk.size()));
        if (got < 0)
            Refuse(m_archive.fileName(), QStringLiteral("part %1 is damaged").arg(m_name));
        if (got == 0) {
            m_ended = true;
            return;
        }
        m_read += got;
        m_archive.spend(got);
        // Example: with a maxRatio of 100 and a part packed into 10 KiB, the ratio allows 1000
        // KiB, which is under the floor, so the part is refused on the first chunk that takes it
        // past 1 MiB.
        if (m_read > kRatioFloor &&
            m_read > m_archive.limits().maxRatio * std::max<int64_t>(m_packed, 1))
            Refuse(m_archive.fileName(),
                   QStringLiteral("part %1 unpacks to more than %2 times its size")
                       .arg(m_name)
                       .arg(m_archive.limits().maxRatio));
        chunk.resize(got);
        m_xml.addData(chunk);
    }

    Archive& m_archive;
    QString m_name;
    zip_file_t* m_file = nullptr;
    int64_t m_packed = 0;
    int64_t m_read = 0;
    bool m_ended = false;
    QXmlStreamReader m_xml;
};

// Matches on the local name only, so a namespaced attribute is found by its unprefixed name; the
// first match wins, and a missing attribute gives an empty string.
QString Attribute(const QXmlStreamReader& xml, QStringView localName) {
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == localName)
            return a.value().toString();
    return {};
}

struct SheetEntry {
    QString name;
    QString relId;
};

// The worksheets of the workbook in order and the index of the active one.
std::vector<SheetEntry> ReadWorkbook(Archive& archive, int& activeTab) {
    std::vector<SheetEntry> sheets;
    // workbook.xml must exist: XmlEntry refuses a missing part, so an archive without it is not a
    // workbook.
    XmlEntry entry(archive, QStringLiteral("xl/workbook.xml"));
    activeTab = 0;
    while (entry.next() != QXmlStreamReader::EndDocument) {
        if (entry.xml().tokenType() != QXmlStreamReader::StartElement)
            continue;
        const auto name = entry.xml().name();
        if (name == u"sheet") {
            // The cap of 4096 sheets bounds the list, whatever the part holds.
            if (sheets.size() >= 4096)
                Refuse(archive.fileName(), QStringLiteral("too many worksheets"));
            sheets.push_back({Attribute(entry.xml(), u"name"), Attribute(entry.xml(), u"id")});
        } else if (name == u"workbookView") {
            // A missing or non-numeric activeTab gives 0 through toInt; ReadXlsx handles values
            // out of range. If several workbookView elements appear, the last one wins.
            activeTab = Attribute(entry.xml(), u"activeTab").toInt();
        }
    }
    return sheets;
}

// Relationship targets of the workbook by id, and the shared-strings part when named.
std::unordered_map<QString, QString> ReadRelations(Archive& archive, QString& sharedStrings) {
    std::unordered_map<QString, QString> targets;
    const QString part = QStringLiteral("xl/_rels/workbook.xml.rels");
    // Without the relations part, the map stays empty and sharedStrings keeps what the caller
    // passed, so ReadXlsx falls back to default paths.
    if (!archive.has(part))
        return targets;
    XmlEntry entry(archive, part);
    while (entry.next() != QXmlStreamReader::EndDocument) {
        if (entry.xml().tokenType() != QXmlStreamReader::StartElement ||
            entry.xml().name() != u"Relationship")
            continue;
        QString target = Attribute(entry.xml(), u"Target");
        // Targets are relative to xl/ unless they start with a slash: "worksheets/sheet2.xml"
        // becomes "xl/worksheets/sheet2.xml", and "/xl/sheet.xml" becomes "xl/sheet.xml".
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        if (Attribute(entry.xml(), u"Type").endsWith(QStringLiteral("/sharedStrings")))
            sharedStrings = target;
        // At most 65536 entries are stored, but an id that is already present is still
        // overwritten, and sharedStrings is set whatever the cap.
        if (targets.size() < 65536)
            targets[Attribute(entry.xml(), u"Id")] = target;
    }
    return targets;
}

// The text of the t elements of the current element up to its end, phonetic runs left out.
QString RunText(XmlEntry& entry, QStringView endName) {
    QString text;
    // phonetic counts the depth of open rPh elements; a t element starts collecting text only when
    // it opens outside every rPh.
    int phonetic = 0;
    bool inText = false;
    for (;;) {
        const auto token = entry.next();
        if (token == QXmlStreamReader::EndDocument)
            return text;
        const auto name = entry.xml().name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"rPh")
                ++phonetic;
            else if (name == u"t")
                inText = phonetic == 0;
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"rPh")
                --phonetic;
            else if (name == u"t")
                inText = false;
            else if (name == endName)
                return text;
        } else if (token == QXmlStreamReader::Characters && inText) {
            // A text node may arrive as several Characters tokens, so each one is appended.
            text += entry.xml().text();
        }
    }
}

// All the text up to the end of the current element.
QString ElementText(XmlEntry& entry, QStringView endName) {
    QString text;
    for (;;) {
        const auto token = entry.next();
        // Returns at the end of the document as well, so an unclosed element yields the text read
        // so far instead of looping.
        if (token == QXmlStreamReader::EndDocument ||
            (token == QXmlStreamReader::EndElement && entry.xml().name() == endName))
            return text;
        if (token == QXmlStreamReader::Characters)
            text += entry.xml().text();
    }
}

std::vector<QString> ReadSharedStrings(Archive& archive, const QString& part) {
    std::vector<QString> strings;
    // A missing part gives an empty list; any cell of type s then fails ReadWorksheet's index
    // check.
    if (part.isEmpty() || !archive.has(part))
        return strings;
    XmlEntry entry(archive, part);
    // Each si becomes one string, in document order, so a vector index equals the shared-string
    // index that cells name.
    while (entry.next() != QXmlStreamReader::EndDocument)
        if (entry.xml().tokenType() == QXmlStreamReader::StartElement &&
            entry.xml().name() == u"si")
            strings.push_back(RunText(entry, u"si"));
    return strings;
}

// "B12" into column 1 and row 11; false when it is not a cell reference within a sheet.
bool ParseReference(QStringView ref, int& col, int& row) {
    qsizetype i = 0;
    int c = 0;
    // Takes up to three capital letters in base 26 from 1. For "B12", B gives c = 2 and the digits
    // give r = 12, so col is 1 and row is 11. "XFD" gives 16384, the last column; "XFE" is
    // refused.
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 3)
        c = c * 26 + (ref[i++].unicode() - u'A' + 1);
    if (i == 0 || c > kMaxSheetCols)
        return false;
    int r = 0;
    const qsizetype digits = i;
    // At most eight digits are read, so r stays below 10^8 and cannot overflow before the range
    // check.
    while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9' && i - digits < 8)
        r = r * 10 + (ref[i++].unicode() - u'0');
    // A reference is also refused when characters are left over (lowercase letters, "$", a fourth
    // letter), when it has no digits, or when it names row 0.
    if (i != ref.size() || i == digits || r < 1 || r > kMaxSheetRows)
        return false;
    col = c - 1;
    row = r - 1;
    return true;
}

// A stored number as the grid shows it: whole numbers without a fraction.
QString NumberText(const QString& stored) {
    bool ok = false;
    const double value = stored.toDouble(&ok);
    // Text that is not a number is shown as stored.
    if (!ok)
        return stored;
    // "3.0" becomes "3" and "0.5" stays "0.5", shown with up to 15 significant digits.
    if (value == double(int64_t(value)) && std::abs(value) < 1e15)
        return QString::number(int64_t(value));
    return QString::number(value, 'g', 15);
}

// Collects cells that refer to the sheet's texts by index, and grows rows and cols to one past the
// largest cell seen.
class CellSink {
public:
    CellSink(SheetCells& sheet, const QString& fileName, const ReadLimits& limits)
        : m_sheet(sheet), m_fileName(fileName), m_limits(limits) {}
    void add(int row, int col, int32_t text) {
        // The cell limit is checked before each push, so cells never holds more than maxCells
        // entries.
        if (int64_t(m_sheet.cells.size()) >= m_limits.maxCells)
            Refuse(m_fileName,
                   QStringLiteral("it holds more than %1 cells").arg(m_limits.maxCells));
        m_sheet.cells.push_back({row, col, text});
        m_sheet.rows = std::max(m_sheet.rows, row + 1);
        m_sheet.cols = std::max(m_sheet.cols, col + 1);
    }
    // Returns the index of the text just added; ReadWorksheet stores it so that a shared string is
    // copied once.
    int32_t addText(QString text) {
        m_sheet.texts.push_back(std::move(text));
        return int32_t(m_sheet.texts.size() - 1);
    }

private:
    SheetCells& m_sheet;
    const QString& m_fileName;
    const ReadLimits& m_limits;
};

void ReadWorksheet(Archive& archive, const QString& part, const std::vector<QString>& shared,
                   SheetCells& sheet) {
    XmlEntry entry(archive, part);
    CellSink sink(sheet, archive.fileName(), archive.limits());
    // Shared strings go into the sheet's texts once, when first used.
    std::vector<int32_t> sharedIndex(shared.size(), -1);
    // Both start at -1, so rows and cells without an r attribute count up from 0.
    int row = -1;
    int col = -1;
    while (entry.next() != QXmlStreamReader::EndDocument) {
        if (entry.xml().tokenType() != QXmlStreamReader::StartElement)
            continue;
        const auto name = entry.xml().name();
        // One copy of the attributes per element; they are read by their qualified names.
        const QXmlStreamAttributes attributes = entry.xml().attributes();
        if (name == u"row") {
            const QStringView r = attributes.value(QLatin1String("r"));
            bool ok = false;
            const int number = r.toInt(&ok);
            if (!r.isEmpty() && (!ok || number < 1 || number > kMaxSheetRows))
                Refuse(archive.fileName(),
                       QStringLiteral("row number %1 is invalid").arg(r.left(20)));
            // A row without r follows the previous row. A col of -1 makes the first unnumbered
            // cell of the row column 0.
            row = r.isEmpty() ? row + 1 : number - 1;
            col = -1;
            continue;
        }
        if (name != u"c")
            continue;
        const QStringView ref = attributes.value(QLatin1String("r"));
        // A cell without r lies one column right of the previous cell. Before any row element, row
        // is still -1, and such a cell is refused.
        if (ref.isEmpty()) {
            ++col;
            if (row < 0 || col >= kMaxSheetCols)
                Refuse(archive.fileName(), QStringLiteral("a cell lies outside the sheet"));
        } else if (!ParseReference(ref, col, row)) {
            Refuse(archive.fileName(),
                   QStringLiteral("cell reference %1 is invalid").arg(ref.left(20)));
        }
        const QString type = attributes.value(QLatin1String("t")).toString();
        QString value;
        bool hasValue = false;
        // Up to the end of the cell: its value or its inline string.
        for (;;) {
            const auto token = entry.next();
            if (token == QXmlStreamReader::EndDocument)
                break;
            const auto inner = entry.xml().name();
            if (token == QXmlStreamReader::EndElement && inner == u"c")
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (inner == u"is") {
                value = RunText(entry, u"is");
                hasValue = true;
            } else if (inner == u"v") {
                value = ElementText(entry, u"v");
                hasValue = true;
            }
        }
        // A cell with neither v nor is adds nothing, and its grid cell stays empty after
        // ApplySheet's clearing.
        if (!hasValue)
            continue;
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = value.trimmed().toLongLong(&ok);
            // The index is checked against the shared list, so an empty or missing shared-strings
            // part refuses every s cell.
            if (!ok || index < 0 || size_t(index) >= shared.size())
                Refuse(archive.fileName(),
                       QStringLiteral("cell %1 names no shared string").arg(ref.left(20)));
            int32_t& text = sharedIndex[size_t(index)];
            if (text < 0)
                text = sink.addText(shared[size_t(index)]);
            sink.add(row, col, text);
        } else if (type == u"b") {
            // A boolean is "1" for TRUE; any other stored value shows as FALSE.
            sink.add(row, col,
                     sink.addText(value.trimmed() == u"1" ? QStringLiteral("TRUE")
                                                          : QStringLiteral("FALSE")));
        } else if (type.isEmpty() || type == u"n") {
            // Numbers, untyped cells included, go through NumberText; an empty value adds no cell.
            if (!value.isEmpty())
                sink.add(row, col, sink.addText(NumberText(value.trimmed())));
        } else if (!value.isEmpty()) {
            // Any other type, an inline string included, keeps its text as stored, if it has any.
            sink.add(row, col, sink.addText(value));
        }
    }
}

} // namespace

// Bijective base 26: 1 gives "A", 26 gives "Z", 28 gives "AB" (rest 1 is 'B', then 1 is 'A'); 0 or
// less gives an empty string.
QString ColumnLetters(int column) {
    QString letters;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        letters.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return letters;
}

SheetCells ReadXlsx(const QByteArray& bytes, const QString& sheetName, const QString& fileName,
                    const ReadLimits& limits) {
    // The byte limit is checked here as well, so it holds for any caller of ReadXlsx.
    if (int64_t(bytes.size()) > limits.maxFileBytes)
        Refuse(fileName, QStringLiteral("it is larger than %1 MiB").arg(limits.maxFileBytes >> 20));
    Archive archive(bytes, fileName, limits);
    int activeTab = 0;
    const std::vector<SheetEntry> sheets = ReadWorkbook(archive, activeTab);
    QString sharedPart;
    const auto targets = ReadRelations(archive, sharedPart);
    // Without a named part, the default path is tried; ReadSharedStrings accepts its absence.
    if (sharedPart.isEmpty())
        sharedPart = QStringLiteral("xl/sharedStrings.xml");

    const SheetEntry* chosen = nullptr;
    if (sheetName.isEmpty()) {
        // With no sheet name, the active tab is chosen, or the first sheet when the tab index is
        // out of range.
        if (!sheets.empty())
            chosen = &sheets[size_t(activeTab >= 0 && size_t(activeTab) < sheets.size() ? activeTab
                                                                                        : 0)];
    } else {
        for (const SheetEntry& s : sheets)
            if (s.name == sheetName) {
                chosen = &s;
                break;
            }
        // A named sheet that is missing throws a different cause, WorksheetNotFound, carrying the
        // sheet's name.
        if (!chosen)
            throw EExtGridError(QStringLiteral("Excel worksheet ") + sheetName +
                                    QStringLiteral(" not found"),
                                EExtGridError::Cause::WorksheetNotFound, sheetName);
    }
    if (!chosen)
        Refuse(fileName, QStringLiteral("it holds no worksheet"));
    const auto target = targets.find(chosen->relId);
    // A relation id not found in the map falls back to xl/worksheets/sheet1.xml.
    const QString part =
        target != targets.end() ? target->second : QStringLiteral("xl/worksheets/sheet1.xml");
    // Any ".." in the part path is refused before the path is looked up in the archive.
    if (part.contains(QStringLiteral("..")))
        Refuse(fileName, QStringLiteral("a worksheet lies outside the workbook"));

    // All shared strings are read before the worksheet, because cells refer to them only by index.
    const std::vector<QString> shared = ReadSharedStrings(archive, sharedPart);
    SheetCells sheet;
    ReadWorksheet(archive, part, shared, sheet);
    return sheet;
}

void ApplySheet(ExtGridData& grid, const SheetCells& sheet) {
    // Cells go below and to the right of the fixed rows and columns unless IncludeFixedCells is
    // set. The grid keeps at least one column and row past the fixed ones. Example: with 2 fixed
    // columns, IncludeFixedCells unset and a sheet of 3 columns, cols is max(5, 3) = 5.
    const int startCol = grid.IncludeFixedCells ? 0 : grid.FixedCols();
    const int startRow = grid.IncludeFixedCells ? 0 : grid.FixedRows();
    const int cols = std::max(sheet.cols + startCol, grid.FixedCols() + 1);
    const int rows = std::max(sheet.rows + startRow, grid.FixedRows() + 1);
    // The size is checked before BeginUpdate, so a sheet too large leaves the grid untouched.
    if (cols > ExtGridData::kMaxColCount || rows > ExtGridData::kMaxRowCount)
        throw EExtGridError(QStringLiteral("Worksheet too large for a grid: %1 columns, %2 rows")
                                .arg(sheet.cols)
                                .arg(sheet.rows));
    grid.BeginUpdate();
    // The guard calls EndUpdate however the filling ends, an exception from a setter included.
    struct EndUpdate {
        ExtGridData& g;
        ~EndUpdate() { g.EndUpdate(); }
    } end{grid};
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    // Each column in the sheet's area is cleared from startRow to the last row before the cells
    // are written, through the same DataColumnIndex call as the writes, so no old value is left
    // where the sheet has no cell.
    for (int c = startCol; c < cols; ++c) {
        const int realCol = grid.DataColumnIndex(c);
        grid.ClearCellRange(realCol, startRow, realCol, rows - 1);
    }
    for (const SheetCells::Cell& cell : sheet.cells)
        grid.SetCells(grid.DataColumnIndex(startCol + cell.col), startRow + cell.row,
                      sheet.texts[size_t(cell.text)]);
}

void LoadFromXLS(ExtGridData& grid, const QString& fileName, const QString& sheetName,
                 const ReadLimits& limits) {
    // Shows the busy cursor for the whole load and restores it on any exception below.
    BusyCursor busy;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EExtGridError(QStringLiteral("Cannot open file ") + fileName,
                            EExtGridError::Cause::CannotOpenFile, fileName);
    // The size is checked before any byte is read.
    if (file.size() > limits.maxFileBytes)
        Refuse(fileName, QStringLiteral("it is larger than %1 MiB").arg(limits.maxFileBytes >> 20));
    // peek does not move the read position, so the read below starts at the first byte.
    const QByteArray head = file.peek(8);
    // The first bytes pick the reader: the zip signature leads to ReadXlsx, the eight-byte
    // compound signature leads to ReadXls, and anything else is refused.
    static const QByteArray kZip("PK\x03\x04", 4);
    static const QByteArray kCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    SheetCells sheet;
    if (head.startsWith(kZip)) {
        // Reading one byte past the limit lets ReadXlsx refuse a file that has grown since the
        // size check.
        const QByteArray bytes = file.read(limits.maxFileBytes + 1);
        sheet = ReadXlsx(bytes, sheetName, fileName, limits);
    } else if (head == kCompound) {
        // The file is closed before ReadXls, which is given the file name, not this open file.
        file.close();
        sheet = ReadXls(fileName, sheetName, limits);
    } else {
        Refuse(fileName, QStringLiteral("not a workbook"));
    }
    // The grid changes only after a complete read, so a refused workbook leaves it as it was.
    ApplySheet(grid, sheet);
}

} // namespace ExtGridSheets
