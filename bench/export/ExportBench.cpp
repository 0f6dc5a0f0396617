// Benchmark of the grid's exports, its workbook reader and its printing, each in a fresh
// process so that its peak memory is its own, beside a peer doing the same work in the same run:
//
//   a 100,000 x 27 inbox grid written as .xlsx    openpyxl, write-only mode   (Qor >= 3x faster)
//   the same grid written as an HTML table        Python with html.escape     (Qor >= 3x faster)
//   that .xlsx read back into a grid              openpyxl, read-only mode   (Qor >= 3x faster)
//   10,000 rows printed to PDF                    QTextDocument with the same table printed to
//                                                 PDF                          (Qor <= 1.0x time)
//
// The workbook holds 2.7 million cells, more than the reader takes from an unknown file, so
// the benchmark reads it with raised bounds.
#include "ExtGridHtml.h"
#include "ExtGridSheetReader.h"
#include "ExtGridXlsx.h"
#include "ExtStringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QPrinter>
#include <QProcess>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cstdio>
#include <random>

namespace {

// The export grid is kRows message rows by kCols columns, plus a title row. The printing runs use
// kPrintRows rows of only kPrintCols columns.
constexpr int kRows = 100000;
constexpr int kCols = 27;
constexpr int kPrintRows = 10000;
constexpr int kPrintCols = 5;

// key includes its colon, and skipping strlen(key)+1 characters also drops the separator after it.
// For example, "VmHWM:\t 2048 kB" yields 2048. The function returns 0 when the file is unreadable
// or the key is absent.
long StatusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key)) + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Sample values contain accented letters and the characters &, < and >, which the HTML and
// workbook writers have to escape.
const QStringList kNames = {"João Silva",  "Maria Santos",  "José Oliveira", "Ana Souza",
                            "Carlos Lima", "Adriana Gomes", "Paulo Ribeiro", "Márcia Carvalho"};
const QStringList kDomains = {"uol.com.br", "terra.com.br", "hotmail.com", "spam-lotto.biz"};
const QStringList kSubjects = {
    "Promoção imperdível só hoje", "Reunião de amanhã às 10h", "Você ganhou um prêmio & <brinde>",
    "Fatura de março nº 2231",     "Fwd: fotos da viagem",     "Última chance: 70% off"};
const QStringList kAccounts = {"Casa", "Trabalho", "Escritório", "Família"};

// The inbox: a title row and `rows` message rows of 27 columns, the same in every process.
std::vector<QStringList> Inbox(int rows) {
    // The fixed seed and the in-order evaluation of the row's braced list give every worker
    // process, and the TSV for the peers, identical cells.
    std::mt19937 rng(271828);
    auto pick = [&](const QStringList& list) { return list[int(rng() % uint32_t(list.size()))]; };
    std::vector<QStringList> out;
    out.reserve(size_t(rows) + 1);
    QStringList titles;
    for (int c = 0; c < kCols; ++c)
        titles << QStringLiteral("Coluna %1").arg(c + 1);
    out.push_back(titles);
    for (int r = 1; r <= rows; ++r) {
        const QString name = pick(kNames);
        const QString from = name.section(u' ', 0, 0).toLower() + QString::number(rng() % 100) +
                             u'@' + pick(kDomains);
        const QString account = pick(kAccounts);
        // Twenty-seven entries per row. The date parts are a day from 1 to 28, a month from 1 to
        // 12, an hour from 0 to 23 and a minute from 0 to 59, each zero-padded to two digits.
        QStringList row = {rng() % 4 == 0 ? "T" : "F",
                           rng() % 2 ? "Lida" : "",
                           "",
                           "",
                           name + QStringLiteral(" <") + from + u'>',
                           pick(kSubjects),
                           QString::number(1 + rng() % 5000),
                           QStringLiteral("%1/%2/2026 %3:%4")
                               .arg(1 + rng() % 28, 2, 10, QChar(u'0'))
                               .arg(1 + rng() % 12, 2, 10, QChar(u'0'))
                               .arg(rng() % 24, 2, 10, QChar(u'0'))
                               .arg(rng() % 60, 2, 10, QChar(u'0')),
                           account.toLower() + QStringLiteral("@exemplo.com.br"),
                           account,
                           QString::number(r),
                           QStringLiteral("usuario"),
                           QString(),
                           QStringLiteral("pop.exemplo.com.br"),
                           QString(),
                           QStringLiteral("Excluída"),
                           rng() % 10 == 0 ? "fatura.pdf" : "",
                           QString::number(r),
                           account.toLower() + QStringLiteral("@exemplo.com.br"),
                           "",
                           QStringLiteral("Mailer 5.0"),
                           "Lida",
                           from,
                           from,
                           from,
                           name + QStringLiteral(" <") + from + u'>',
                           "N"};
        out.push_back(row);
    }
    return out;
}

// Row 0 is the fixed title row. With fewer than kCols columns, each row keeps the columns from
// index 4 onward. For five columns these are sender, subject, size, date and account address.
void Fill(ExtGridData& grid, const std::vector<QStringList>& rows, int cols) {
    grid.SetColCount(cols);
    grid.SetRowCount(int(rows.size()));
    grid.SetFixedCols(0);
    grid.SetFixedRows(1);
    for (size_t r = 0; r < rows.size(); ++r)
        grid.SetRowTexts(int(r), cols == kCols ? rows[r] : rows[r].mid(4, cols));
}

// Both printing runs use this setup (A4 landscape, 10 mm margins), so their page counts and times
// compare like with like.
void SetUpPrinter(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

QFont PrintFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    return font;
}

// One measured operation in this process: "seconds peakKiB beforeKiB".
int RunOne(const QString& op, const QString& work) {
    // The grid is filled before the memory baseline and the timer start, so only the operation
    // itself is timed. The printed peak, however, is VmHWM, the high-water mark for the whole
    // process. xlsx-read starts from an empty grid and reads the qor.xlsx that an earlier
    // xlsx-write run left in the work folder.
    ExtGridData grid;
    const bool printing = op == u"print" || op == u"textdoc-print";
    if (op != u"xlsx-read")
        Fill(grid, Inbox(printing ? kPrintRows : kRows), printing ? kPrintCols : kCols);
    const long before = StatusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    if (op == u"xlsx-write") {
        ExtGridXlsx::SaveToXLS(grid, work + QStringLiteral("/qor.xlsx"));
    } else if (op == u"html-write") {
        ExtGridHtml::SaveToHTML(grid, work + QStringLiteral("/qor.htm"));
    } else if (op == u"xlsx-read") {
        ExtGridSheets::ReadLimits limits;
        // Bounds used: 4,000,000 cells, and 1 GiB for both the unpacked content and the file
        // itself.
        limits.maxCells = 4000000;
        limits.maxUnpackedBytes = int64_t(1) << 30;
        limits.maxFileBytes = int64_t(1) << 30;
        ExtGridSheets::LoadFromXLS(grid, work + QStringLiteral("/qor.xlsx"), {}, limits);
        // Expects the title row plus 100,000 rows and 27 columns. Any other shape returns 1, which
        // Measure treats as a failed run.
        if (grid.RowCount() != kRows + 1 || grid.ColCount() != kCols) {
            std::fprintf(stderr, "export_bench: read %d x %d cells\n", grid.ColCount(),
                         grid.RowCount());
            return 1;
        }
    } else if (op == u"print") {
        TExtStringGrid widget;
        widget.AttachData(&grid);
        grid.PrintSettings.Font = PrintFont();
        grid.PrintSettings.FitToPage = fpShrink;
        grid.PrintSettings.Borders = pbSingle;
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, work + QStringLiteral("/qor.pdf"));
        const int pages = widget.Print(printer);
        // The page count goes to stderr because stdout must carry nothing but the figures line
        // that Measure parses.
        std::fprintf(stderr, "export_bench: Qor printed %d pages\n", pages);
        widget.AttachData(nullptr);
    } else if (op == u"textdoc-print") {
        QTextDocument document;
        document.setDefaultFont(PrintFont());
        QTextCursor cursor(&document);
        QTextTableFormat format;
        format.setBorder(0.5);
        format.setCellPadding(2);
        format.setCellSpacing(0);
        format.setHeaderRowCount(1);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // One table cell per grid cell, the title row included. The header row count of 1 makes Qt
        // repeat that first row at the top of each printed page.
        QTextTable* table = cursor.insertTable(grid.RowCount(), kPrintCols, format);
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 0; c < kPrintCols; ++c)
                table->cellAt(r, c).firstCursorPosition().insertText(grid.Cells(c, r));
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(printer, work + QStringLiteral("/doc.pdf"));
        document.print(&printer);
    } else {
        // An unknown operation exits with 2 and prints no figures.
        return 2;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%.6f %ld %ld\n", seconds, StatusKb("VmHWM:"), before);
    return 0;
}

struct Figures {
    // A negative seconds value marks a run that failed or never produced figures, and Report
    // checks for it.
    double seconds = -1;
    long peakKb = 0;
    long beforeKb = 0;
};

// Starts the child with its stderr passed through and waits with no time limit. A crash, a nonzero
// exit or a start failure leaves the default Figures. Otherwise stdout is split on spaces into
// seconds, peak and baseline, and a missing field reads as 0.
Figures Measure(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    Figures f;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "export_bench: %s %s failed\n", qPrintable(program),
                     qPrintable(args.join(u' ')));
        return f;
    }
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(u' ');
    f.seconds = parts.value(0).toDouble();
    f.peakKb = parts.value(1).toLong();
    f.beforeKb = parts.value(2).toLong();
    return f;
}

// For example, with faster set, a peer time of 6 s against Qor's 1.5 s gives a speed-up of 4.0,
// which meets a target of 3. Without faster, 0.8 s against 1.0 s gives 0.8, which stays within
// 1.0. The second line shows each peak in MB and its growth over the baseline taken before the
// work.
bool Report(const char* what, const Figures& qor, const char* peerName, const Figures& peer,
            double target, bool faster) {
    if (qor.seconds < 0 || peer.seconds < 0) {
        std::printf("%-34s FAILED to run\n", what);
        return false;
    }
    // faster: Qor's speed-up over the peer must reach the target; else Qor's time over the
    // peer's must stay within it.
    const double ratio = faster ? peer.seconds / qor.seconds : qor.seconds / peer.seconds;
    const bool ok = faster ? ratio >= target : ratio <= target;
    std::printf("%-34s Qor %8.3f s  %-16s %8.3f s  %s %6.2f (target %s %.1f)  %s\n", what,
                qor.seconds, peerName, peer.seconds, faster ? "speed-up" : "time ratio", ratio,
                faster ? ">=" : "<=", target, ok ? "OK" : "MISSED");
    std::printf("%-34s Qor %8.1f MB peak (+%.1f MB)  %-9s %8.1f MB peak (+%.1f MB)\n", "",
                qor.peakKb / 1024.0, (qor.peakKb - qor.beforeKb) / 1024.0, peerName,
                peer.peakKb / 1024.0, (peer.peakKb - peer.beforeKb) / 1024.0);
    return ok;
}

} // namespace

// With --one, this process is a worker that measures one operation. Otherwise it drives the whole
// run, launching itself and the Python peers as separate processes. option returns the argument
// after a flag, or an empty string.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const char* name) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QString work = option("--work");
    if (!option("--one").isEmpty())
        return RunOne(option("--one"), work);
    const QString python = option("--python");
    const QString peers = option("--peers");
    if (work.isEmpty() || python.isEmpty() || peers.isEmpty()) {
        std::fprintf(stderr,
                     "usage: export_bench --work FOLDER --python PYTHON --peers peers.py\n");
        return 2;
    }

    // The cells for the Python peers, tab-separated.
    {
        // Writes the same Inbox rows, title row included, one tab-joined line each. The block
        // closes the file before any peer starts reading it.
        QFile tsv(work + QStringLiteral("/cells.tsv"));
        if (!tsv.open(QIODevice::WriteOnly))
            return 1;
        QByteArray bytes;
        for (const QStringList& row : Inbox(kRows))
            bytes += row.join(u'\t').toUtf8() + '\n';
        tsv.write(bytes);
    }
    const QString self = app.applicationFilePath();
    const QString tsv = work + QStringLiteral("/cells.tsv");
    std::printf("export: %d x %d cells; printing %d rows of %d columns\n", kRows, kCols, kPrintRows,
                kPrintCols);
    bool ok = true;
    // xlsx-write must run before both read runs, because Qor's reader and openpyxl both read the
    // qor.xlsx it leaves behind.
    const Figures qorXlsx = Measure(self, {"--one", "xlsx-write", "--work", work});
    const Figures pyXlsx =
        Measure(python, {peers, "xlsx-write", tsv, work + QStringLiteral("/py.xlsx")});
    ok &= Report(".xlsx written", qorXlsx, "openpyxl", pyXlsx, 3.0, true);
    const Figures qorHtml = Measure(self, {"--one", "html-write", "--work", work});
    const Figures pyHtml =
        Measure(python, {peers, "html-write", tsv, work + QStringLiteral("/py.htm")});
    ok &= Report("HTML written", qorHtml, "html.escape", pyHtml, 3.0, true);
    const Figures qorRead = Measure(self, {"--one", "xlsx-read", "--work", work});
    const Figures pyRead =
        Measure(python, {peers, "xlsx-read", work + QStringLiteral("/qor.xlsx")});
    ok &= Report(".xlsx read back", qorRead, "openpyxl", pyRead, 3.0, true);
    const Figures qorPrint = Measure(self, {"--one", "print", "--work", work});
    const Figures docPrint = Measure(self, {"--one", "textdoc-print", "--work", work});
    // Both sides of this comparison are workers of this same program, and the target is a time
    // ratio of at most 1.0.
    ok &= Report("printed to PDF", qorPrint, "QTextDocument", docPrint, 1.0, false);
    // Exits with 1 when any comparison missed its target or failed to run.
    return ok ? 0 : 1;
}
