// The binary workbook format, read through libfreexl within the same bounds as the XML one.
// libfreexl is not safe against hostile files (a damaged string table makes it write outside
// its buffers), so the program never calls it itself: the small program qor-xls-reader does,
// in a process of its own, and hands the cells back as text that is read here within bounds.
// A reader that crashes, hangs or says too much only makes the workbook refused.
#include "ExtGridSheetReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <freexl.h>

namespace ExtGridSheets {

namespace {

[[noreturn]] void Refuse(const QString& fileName, const QString& why) {
    throw EExtGridError(QStringLiteral("Cannot read workbook ") + fileName + QStringLiteral(": ") +
                            why,
                        EExtGridError::Cause::CannotReadWorkbook, fileName);
}

class XlsHandle {
public:
    explicit XlsHandle(const QString& fileName) {
        m_result = freexl_open(QFile::encodeName(fileName).constData(), &m_handle);
    }
    ~XlsHandle() {
        if (m_handle)
            freexl_close(m_handle);
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    bool ok() const { return m_result == FREEXL_OK && m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
    int m_result = FREEXL_OK;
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

SheetCells ReadXlsDirect(const QString& fileName, const QString& sheetName,
                         const ReadLimits& limits) {
    if (QFile(fileName).size() > limits.maxFileBytes)
        Refuse(fileName, QStringLiteral("it is larger than %1 MiB").arg(limits.maxFileBytes >> 20));
    XlsHandle xls(fileName);
    if (!xls.ok())
        Refuse(fileName, QStringLiteral("not a workbook"));
    unsigned int info = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info != FREEXL_BIFF_PLAIN)
        Refuse(fileName, QStringLiteral("it is protected by a password"));
    unsigned int count = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        Refuse(fileName, QStringLiteral("it holds no worksheet"));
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
                                    QStringLiteral(" not found"),
                                EExtGridError::Cause::WorksheetNotFound, sheetName);
    }
    if (freexl_select_active_worksheet(xls.get(), chosen) != FREEXL_OK)
        Refuse(fileName, QStringLiteral("its worksheet cannot be read"));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(xls.get(), &rows, &cols) != FREEXL_OK)
        Refuse(fileName, QStringLiteral("its worksheet cannot be read"));
    if (int64_t(rows) * cols > limits.maxCells * 16 || rows > unsigned(ExtGridData::kMaxRowCount))
        Refuse(fileName, QStringLiteral("it holds more than %1 cells").arg(limits.maxCells));

    SheetCells sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.get(), r, c, &value) != FREEXL_OK)
                continue;
            QString text = CellValueText(value);
            if (text.isEmpty())
                continue;
            if (int64_t(sheet.cells.size()) >= limits.maxCells)
                Refuse(fileName,
                       QStringLiteral("it holds more than %1 cells").arg(limits.maxCells));
            sheet.texts.push_back(std::move(text));
            sheet.cells.push_back({int32_t(r), int32_t(c), int32_t(sheet.texts.size() - 1)});
            sheet.rows = std::max(sheet.rows, int(r) + 1);
            sheet.cols = std::max(sheet.cols, int(c) + 1);
        }
    }
    return sheet;
}

namespace {

constexpr int kReaderSeconds = 60;

QString ReaderProgram() {
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/qor-xls-reader");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("qor-xls-reader"));
}

} // namespace

QByteArray XlsReaderOutput(const SheetCells& sheet) {
    QByteArray out("QORXLS1\n");
    for (const SheetCells::Cell& cell : sheet.cells) {
        const QByteArray text = sheet.texts[size_t(cell.text)].toUtf8();
        out += "C " + QByteArray::number(cell.row) + ' ' + QByteArray::number(cell.col) + ' ' +
               QByteArray::number(text.size()) + '\n' + text;
    }
    return out + "END\n";
}

QByteArray XlsReaderError(const QString& message) {
    const QByteArray text = message.left(1000).toUtf8();
    return "QORXLS1\nE " + QByteArray::number(text.size()) + '\n' + text;
}

SheetCells ParseXlsReaderOutput(QByteArrayView out, const QString& fileName,
                                const ReadLimits& limits) {
    auto damaged = [&] { Refuse(fileName, QStringLiteral("damaged")); };
    if (!out.startsWith("QORXLS1\n"))
        damaged();
    qsizetype pos = 8;
    // One header line "K a b c" of at most a few numbers.
    auto line = [&](QList<QByteArray>& fields) {
        const qsizetype end = out.indexOf('\n', pos);
        if (end < 0 || end - pos > 64)
            damaged();
        fields = out.sliced(pos, end - pos).toByteArray().split(' ');
        pos = end + 1;
    };
    auto number = [&](const QByteArray& field, qint64 max) {
        bool ok = false;
        const qint64 n = field.toLongLong(&ok);
        if (!ok || n < 0 || n > max)
            damaged();
        return n;
    };
    SheetCells sheet;
    QList<QByteArray> fields;
    for (;;) {
        line(fields);
        if (fields.size() == 1 && fields[0] == "END")
            break;
        if (fields.size() == 2 && fields[0] == "E") {
            const qint64 size = number(fields[1], 4000);
            if (pos + size > out.size())
                damaged();
            throw EExtGridError(QString::fromUtf8(out.sliced(pos, size)));
        }
        if (fields.size() != 4 || fields[0] != "C")
            damaged();
        const int row = int(number(fields[1], ExtGridData::kMaxRowCount - 1));
        const int col = int(number(fields[2], ExtGridData::kMaxColCount - 1));
        const qint64 size = number(fields[3], out.size());
        if (pos + size > out.size())
            damaged();
        if (int64_t(sheet.cells.size()) >= limits.maxCells)
            Refuse(fileName, QStringLiteral("it holds more than %1 cells").arg(limits.maxCells));
        sheet.texts.push_back(QString::fromUtf8(out.sliced(pos, size)));
        pos += size;
        sheet.cells.push_back({row, col, int32_t(sheet.texts.size() - 1)});
        sheet.rows = std::max(sheet.rows, row + 1);
        sheet.cols = std::max(sheet.cols, col + 1);
    }
    if (pos != out.size())
        damaged();
    return sheet;
}

SheetCells ReadXls(const QString& fileName, const QString& sheetName, const ReadLimits& limits) {
    const QString program = ReaderProgram();
    if (program.isEmpty())
        Refuse(fileName, QStringLiteral("the reader of .xls files (qor-xls-reader) is missing"));
    QProcess reader;
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.start(program, {fileName, sheetName, QString::number(limits.maxCells),
                           QString::number(limits.maxFileBytes)});
    if (!reader.waitForStarted())
        Refuse(fileName, QStringLiteral("the reader of .xls files cannot start"));
    // What the reader says is bounded like an unpacked workbook.
    const int64_t cap = limits.maxUnpackedBytes + 16 * limits.maxCells + 4096;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (reader.state() != QProcess::NotRunning || reader.bytesAvailable() > 0) {
        if (reader.bytesAvailable() == 0 && !reader.waitForReadyRead(1000) &&
            reader.state() != QProcess::NotRunning && clock.elapsed() < kReaderSeconds * 1000)
            continue;
        out += reader.readAllStandardOutput();
        if (int64_t(out.size()) > cap || clock.elapsed() >= kReaderSeconds * 1000) {
            reader.kill();
            reader.waitForFinished();
            Refuse(fileName, int64_t(out.size()) > cap
                                 ? QStringLiteral("it unpacks to more than %1 MiB")
                                       .arg(limits.maxUnpackedBytes >> 20)
                                 : QStringLiteral("reading it takes too long"));
        }
        if (reader.state() == QProcess::NotRunning && reader.bytesAvailable() == 0)
            break;
    }
    reader.waitForFinished();
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        Refuse(fileName, QStringLiteral("damaged"));
    return ParseXlsReaderOutput(out, fileName, limits);
}

} // namespace ExtGridSheets
