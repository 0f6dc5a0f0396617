// The binary workbook format, read through libfreexl, within the same bounds as the XML one.
#include "ExtGridSheetReader.h"

#include <QFile>
#include <freexl.h>

namespace ExtGridSheets {

namespace {

// Marked noreturn, so each refusal below stops the read without needing an else branch.
[[noreturn]] void Refuse(const QString& fileName, const QString& why) {
    throw EExtGridError(QStringLiteral("Cannot read workbook ") + fileName + QStringLiteral(": ") +
                        why);
}

// Owns the freexl handle and closes it when the reader leaves scope, whether by return or by a
// thrown refusal; copying is deleted so it is closed only once.
class XlsHandle {
public:
    explicit XlsHandle(const QString& fileName) {
        result_ = freexl_open(QFile::encodeName(fileName).constData(), &handle_);
    }
    ~XlsHandle() {
        if (handle_)
            freexl_close(handle_);
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    // Needs both a successful open result and a non-null handle.
    bool ok() const { return result_ == FREEXL_OK && handle_; }
    const void* get() const { return handle_; }

private:
    const void* handle_ = nullptr;
    int result_ = FREEXL_OK;
};

QString CellValueText(const FreeXL_CellValue& value) {
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE: {
        const double d = value.value.double_value;
        if (d == double(int64_t(d)) && std::abs(d) < 1e15)
            return QString::number(int64_t(d));
        return QString::number(d, 'g', 15);
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
    default:
        return {};
    }
}

} // namespace

SheetCells ReadXls(const QString& fileName, const QString& sheetName, const ReadLimits& limits) {
    // The limit is shown in MiB: 10485760 bytes reads "10 MiB".
    if (QFile(fileName).size() > limits.maxFileBytes)
        Refuse(fileName, QStringLiteral("it is larger than %1 MiB").arg(limits.maxFileBytes >> 20));
    XlsHandle xls(fileName);
    if (!xls.ok())
        Refuse(fileName, QStringLiteral("not a workbook"));
    unsigned int info = 0;
    // Refuses only when the query succeeds and reports a non-plain workbook.
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info != FREEXL_BIFF_PLAIN)
        Refuse(fileName, QStringLiteral("it is protected by a password"));
    unsigned int count = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        Refuse(fileName, QStringLiteral("it holds no worksheet"));
    // Without a sheet name the first worksheet is read; with one, the first exact match is used,
    // searched only within the unsigned short index range.
    unsigned short chosen = 0;
    if (!sheetName.isEmpty()) {
        bool found = false;
        for (unsigned int i = 0; i < count && i < 65535 && !found; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(xls.get(), (unsigned short)i, &name) == FREEXL_OK &&
                name && QString::fromUtf8(name) == sheetName) {
                chosen = (unsigned short)i;
                found = true;
            }
        }
        if (!found)
            throw EExtGridError(QStringLiteral("Excel worksheet ") + sheetName +
                                QStringLiteral(" not found"));
    }
    if (freexl_select_active_worksheet(xls.get(), chosen) != FREEXL_OK)
        Refuse(fileName, QStringLiteral("its worksheet cannot be read"));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(xls.get(), &rows, &cols) != FREEXL_OK)
        Refuse(fileName, QStringLiteral("its worksheet cannot be read"));
    // Declared dimensions may exceed maxCells up to 16 times, since only non-empty cells are kept;
    // with maxCells 1000000, 1000 rows by 16000 columns passes. The int64 product cannot overflow.
    if (int64_t(rows) * cols > limits.maxCells * 16 || rows > unsigned(TExtGridData::MaxRowCount))
        Refuse(fileName, QStringLiteral("it holds more than %1 cells").arg(limits.maxCells));

    SheetCells sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue value;
            // Unreadable and empty cells are skipped, so rows and cols end at the farthest
            // non-empty cell: one value at r 4, c 2 gives 5 rows, 3 columns.
            if (freexl_get_cell_value(xls.get(), r, c, &value) != FREEXL_OK)
                continue;
            QString text = CellValueText(value);
            if (text.isEmpty())
                continue;
            // Refuses on the first non-empty cell past maxCells, counted from what is actually
            // stored.
            if (int64_t(sheet.cells.size()) >= limits.maxCells)
                Refuse(fileName,
                       QStringLiteral("it holds more than %1 cells").arg(limits.maxCells));
            sheet.texts.push_back(std::move(text));
            // Each cell refers to its text by index into texts, the one just appended.
            sheet.cells.push_back({int32_t(r), int32_t(c), int32_t(sheet.texts.size() - 1)});
            sheet.rows = std::max(sheet.rows, int(r) + 1);
            sheet.cols = std::max(sheet.cols, int(c) + 1);
        }
    }
    return sheet;
}

} // namespace ExtGridSheets
