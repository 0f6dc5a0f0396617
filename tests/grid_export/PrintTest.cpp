// Printing to PDF through QPrinter, read back with poppler's pdfinfo and pdftotext: page
// counts and sizes, repeated fixed rows and columns, header and footer texts and where they
// stand on the page, page choice.
#include "Clock.h"
#include "ExtStringGrid.h"
#include "GridPrinter.h"
#include "PageHeaderFooter.h"
#include "Peers.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Both poppler tools are needed; an empty path from FindPeerProgram means the tool was not found.
bool HavePoppler() {
    return !QorTest::FindPeerProgram(QStringLiteral("pdfinfo")).isEmpty() &&
           !QorTest::FindPeerProgram(QStringLiteral("pdftotext")).isEmpty();
}

// Neither the exit status nor standard error is checked. A tool that fails gives empty output,
// which the parsers below see as zero pages or no words.
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(QorTest::FindPeerProgram(program), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Holds the page count and page size as pdfinfo prints them; a line that is missing leaves 0.
struct Pdf {
    int pages = 0;
    QSizeF size;      // points
    QStringList text; // per page, pdftotext -layout
};

// Takes the count from a line like "Pages:   3" and the size from "Page size: 595.28 x 841.89 …".
// It then extracts each page on its own, using -f n -l n and "-" for standard output, so text[0]
// is page 1.
Pdf ReadPdf(const QString& path) {
    Pdf pdf;
    const QString info = Run(QStringLiteral("pdfinfo"), {path});
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    pdf.pages = pages.captured(1).toInt();
    const auto size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    pdf.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    for (int page = 1; page <= pdf.pages; ++page)
        pdf.text.append(
            Run(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                 QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")}));
    return pdf;
}

// The top and bottom come from yMin and yMax, measured down from the top of the page.
struct Word {
    QString text;
    double top = 0; // points from the top of the page
    double bottom = 0;
    double left = 0; // points from the left of the page
};

struct WordPage {
    double height = 0; // points
    QList<Word> words;
};

// Every word of every page with its box, as pdftotext -bbox gives them.
QList<WordPage> ReadWords(const QString& path) {
    // Each page and word element of the -bbox output is on a line of its own. The word pattern
    // relies on the attribute order xMin, yMin, xMax, yMax, with groups 1 to 4 giving left, top,
    // bottom and text. Words seen before any page line are dropped.
    static const QRegularExpression page(
        QStringLiteral("<page width=\"[\\d.]+\" height=\"([\\d.]+)\""));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<WordPage> pages;
    const QString html =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    for (const QString& line : html.split(u'\n')) {
        if (const auto m = page.match(line); m.hasMatch())
            pages.append(WordPage{m.captured(1).toDouble(), {}});
        else if (const auto w = word.match(line); w.hasMatch() && !pages.isEmpty())
            pages.last().words.append(Word{w.captured(4), w.captured(2).toDouble(),
                                           w.captured(3).toDouble(), w.captured(1).toDouble()});
    }
    return pages;
}

// Every test prints to a PDF of A4 size with 10 mm margins. The grid has 3 columns, the header row
// 0 ("Sender", "Subject", "Size") and 120 data rows whose sender texts end in "@example.org".
class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        path = dir.filePath(QStringLiteral("grid.pdf"));
        printer.setOutputFileName(path);
        ExtGridData& d = grid.Data();
        d.SetColCount(3);
        // 121 rows: the header row plus data rows 1 to 120.
        d.SetRowCount(121);
        d.SetCells(0, 0, "Sender");
        d.SetCells(1, 0, "Subject");
        d.SetCells(2, 0, "Size");
        for (int row = 1; row < d.RowCount(); ++row)
            d.SetRowTexts(row, {QStringLiteral("sender%1@example.org").arg(row),
                                QStringLiteral("subject %1").arg(row), QString::number(row)});
        d.PrintSettings.Font.setPointSize(10);
        d.PrintSettings.HeaderFont.setPointSize(10);
        d.PrintSettings.FooterFont.setPointSize(10);
    }

    QTemporaryDir dir;
    QString path;
    // Declared before the grid so it exists for every test; the print itself never runs before
    // SetUp has set the output file.
    QPrinter printer{QPrinter::HighResolution};
    TExtStringGrid grid;
};

TEST_F(Printing, PagesRepeatFixedRowsAndCarryHeaderAndFooter) {
    if (!HavePoppler())
        QOR_SKIP_UNLESS_REQUIRED("poppler-utils (pdfinfo, pdftotext) is not installed");
    // Fixes the clock for this scope so the date and time in the page header can be matched
    // exactly.
    Clock::ScopedFixed at(QDateTime(QDate(2026, 3, 9), QTime(14, 5)));
    TPrintsettings& ps = grid.Data().PrintSettings;
    ps.RepeatFixedRows = true;
    ps.Title = ppTopCenter;
    ps.TitleText = QStringLiteral("Filter log");
    // Date and time share the top-left position, so they are joined into one text (see the
    // PrintTexts test).
    ps.Date = ppTopLeft;
    ps.Time = ppTopLeft;
    ps.PageNr = ppBottomRight;
    ps.PagePrefix = QStringLiteral("Page");
    ps.Borders = pbSingle;
    // The page count from PrintPageCount must match both Print's return value and the PDF itself.
    const int expected = grid.PrintPageCount(printer);
    ASSERT_GE(expected, 2);
    EXPECT_EQ(grid.Print(printer), expected);

    const Pdf pdf = ReadPdf(path);
    EXPECT_EQ(pdf.pages, expected);
    // A4 measures about 595 by 842 points.
    EXPECT_NEAR(pdf.size.width(), 595, 1);
    EXPECT_NEAR(pdf.size.height(), 842, 1);
    int rowsSeen = 0;
    for (int page = 0; page < pdf.pages; ++page) {
        SCOPED_TRACE(page + 1);
        const QString& text = pdf.text[page];
        // "Sender" appears on every page only because RepeatFixedRows repeats the header row.
        EXPECT_TRUE(text.contains(QStringLiteral("Sender"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Filter log")));
        EXPECT_TRUE(text.contains(QStringLiteral("09/03/2026 14:05")));
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1/%2").arg(page + 1).arg(pdf.pages)));
        // Each data row adds exactly one "@example.org" through its sender cell. Summing over all
        // pages shows that no row was lost or printed twice at a break.
        rowsSeen += int(text.count(QStringLiteral("@example.org")));
    }
    EXPECT_EQ(rowsSeen, 120); // every row once, none lost at a page break
    EXPECT_TRUE(pdf.text.last().contains(QStringLiteral("sender120@example.org")));

    // Where they stand: the fixed row in one place near the top of every page, above all its
    // rows; the page number in one place at the foot of every page (the short last one too),
    // below them.
    const QList<WordPage> pages = ReadWords(path);
    // pdfinfo and the -bbox output must agree on the number of pages.
    ASSERT_EQ(pages.size(), pdf.pages);
    double fixedTop = -1;
    double footerTop = -1;
    for (int page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page + 1);
        const Word* fixed = nullptr;
        const Word* footer = nullptr;
        // Starts at the opposite extremes, so the first data row's top can only shrink and the
        // last row's bottom can only grow.
        double firstRowTop = pages[page].height;
        double lastRowBottom = 0;
        for (const Word& w : pages[page].words) {
            if (w.text.contains(QStringLiteral("@example.org"))) {
                firstRowTop = std::min(firstRowTop, w.top);
                lastRowBottom = std::max(lastRowBottom, w.bottom);
            } else if (w.text == QStringLiteral("Sender")) {
                fixed = &w;
            } else if (w.text == QStringLiteral("Page")) {
                footer = &w;
            }
        }
        // Stops at the first page that lacks the fixed row or the page number, since the checks
        // below would dereference null.
        ASSERT_TRUE(fixed && footer);
        EXPECT_LT(fixed->top, firstRowTop);
        // The fixed row must stand in the top quarter of the page and the footer in the bottom
        // quarter.
        EXPECT_LT(fixed->top, pages[page].height / 4);
        EXPECT_GT(footer->top, lastRowBottom);
        EXPECT_GT(footer->top, pages[page].height * 3 / 4);
        // Page 1 sets the reference positions; every later page, the short last one included, must
        // match them within half a point.
        if (page == 0) {
            fixedTop = fixed->top;
            footerTop = footer->top;
        }
        EXPECT_NEAR(fixed->top, fixedTop, 0.5);
        EXPECT_NEAR(footer->top, footerTop, 0.5);
    }
}

TEST_F(Printing, ABlockBelowTheFixedRowsRepeatsThemOnEveryPage) {
    if (!HavePoppler())
        QOR_SKIP_UNLESS_REQUIRED("poppler-utils (pdfinfo, pdftotext) is not installed");
    grid.Data().PrintSettings.RepeatFixedRows = true;
    // Rows 50 to 120: the fixed row lies outside the block and is printed all the same.
    const QRect block(0, 50, 3, 71);
    // Returns the number of pages printed.
    const int pages = grid.PrintRect(printer, block);
    ASSERT_GE(pages, 2);
    const QList<WordPage> read = ReadWords(path);
    ASSERT_EQ(read.size(), pages);
    int rowsSeen = 0;
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page + 1);
        double fixedTop = -1;
        double firstRowTop = read[page].height;
        for (const Word& w : read[page].words) {
            if (w.text == QStringLiteral("Sender"))
                fixedTop = w.top;
            if (w.text.contains(QStringLiteral("@example.org"))) {
                ++rowsSeen;
                firstRowTop = std::min(firstRowTop, w.top);
                EXPECT_GE(w.text.section(u'@', 0, 0).mid(6).toInt(), 50) << w.text.toStdString();
            }
        }
        // fixedTop stays at -1 when a page has no "Sender" word.
        EXPECT_GE(fixedTop, 0);
        EXPECT_LT(fixedTop, firstRowTop);
    }
    // Each row of the block is counted once across all pages.
    EXPECT_EQ(rowsSeen, 71);
}

// A number is told by the text the cell holds, on paper as on the screen: rich text whose plain
// text is a number, or a link that is a number without its protocol, stays on the left.
TEST_F(Printing, CellsAlignOnPaperAsOnScreen) {
    if (!HavePoppler())
        QOR_SKIP_UNLESS_REQUIRED("poppler-utils (pdfinfo, pdftotext) is not installed");
    ExtGridData& d = grid.Data();
    d.SetRowCount(5);
    d.AutoNumAlign = true;
    d.URLShow = true;
    // RTF markup whose plain text is 4242, which must not count as a number.
    d.SetCells(1, 1, "{\\rtf1\\ansi 4242}");
    // Without its protocol this link reads 31337, yet it must still align like text.
    d.SetCells(1, 2, "http://31337");
    d.SetCells(1, 3, "777");
    // The long subject widens column 1, so a right-aligned number ends up far from the column's
    // left edge.
    d.SetCells(1, 4, "a subject that makes the column wide");
    ASSERT_EQ(grid.Print(printer), 1);
    const QList<WordPage> pages = ReadWords(path);
    ASSERT_EQ(pages.size(), 1);
    QHash<QString, double> left;
    // QHash::insert keeps the last position for a repeated word; the words compared here each
    // appear once.
    for (const Word& w : pages[0].words)
        left.insert(w.text, w.left);
    ASSERT_TRUE(left.contains("Subject") && left.contains("4242") && left.contains("31337") &&
                left.contains("777"));
    EXPECT_NEAR(left["4242"], left["Subject"], 0.5);
    EXPECT_NEAR(left["31337"], left["Subject"], 0.5);
    // The 50-point margin only holds because the long subject widened column 1.
    EXPECT_GT(left["777"], left["Subject"] + 50); // a number the cell holds goes right
}

TEST_F(Printing, PageChoiceBreaksAndEmptyBlocks) {
    if (!HavePoppler())
        QOR_SKIP_UNLESS_REQUIRED("poppler-utils (pdfinfo, pdftotext) is not installed");
    grid.Data().PrintSettings.PageNr = ppBottomCenter;
    grid.Data().SetRowCount(9);
    // A break after every row: one row a page.
    grid.OnPrintNewPage = [](int, bool& newPage) { newPage = true; };
    EXPECT_EQ(grid.PrintPageCount(printer), 9);
    // Pages 2 to 4 only; the numbers stay those of the whole job.
    grid.OnPrintStart = [](int pages, int& from, int& to) {
        EXPECT_EQ(pages, 9);
        from = 2;
        to = 4;
    };
    EXPECT_EQ(grid.Print(printer), 3);
    Pdf pdf = ReadPdf(path);
    ASSERT_EQ(pdf.pages, 3);
    // The first printed page is page 2 of the whole job, so its footer reads 2/9. text[2] is job
    // page 4, which holds sender3.
    EXPECT_TRUE(pdf.text[0].contains(QStringLiteral("2/9")));
    EXPECT_TRUE(pdf.text[0].contains(QStringLiteral("sender1@")));
    EXPECT_TRUE(pdf.text[2].contains(QStringLiteral("sender3@")));

    // A range past the job ends with it.
    grid.OnPrintStart = [](int, int& from, int& to) {
        // Pages 8 to 20 are clipped to 8 to 9, which gives two pages.
        from = 8;
        to = 20;
    };
    EXPECT_EQ(grid.Print(printer), 2);
    // A page 0 at either end or an empty range is a cancel: nothing prints, not even the
    // pages the rest of the range names.
    const std::pair<int, int> cancels[] = {{0, 3}, {2, 0}, {0, 0}, {-5, 3}, {4, 3}, {10, 12}};
    for (const auto& [from, to] : cancels) {
        SCOPED_TRACE(testing::Message() << from << " to " << to);
        grid.OnPrintStart = [from, to](int, int& fromPage, int& toPage) {
            fromPage = from;
            toPage = to;
        };
        // Removes the PDF first, so its absence afterward proves nothing was written.
        QFile::remove(path);
        EXPECT_EQ(grid.Print(printer), 0);
        EXPECT_FALSE(QFile::exists(path));
    }
    grid.OnPrintStart = nullptr;
    // The rectangle starts at column 10, row 200, beyond both dimensions of the 3 by 9 grid.
    EXPECT_EQ(grid.PrintRect(printer, QRect(10, 200, 3, 3)), 0); // outside the grid
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Printing, WideGridsGoInStripesOrShrinkToThePage) {
    if (!HavePoppler())
        QOR_SKIP_UNLESS_REQUIRED("poppler-utils (pdfinfo, pdftotext) is not installed");
    ExtGridData& d = grid.Data();
    d.SetColCount(12);
    d.SetRowCount(4);
    for (int col = 1; col < 12; ++col)
        for (int row = 0; row < 4; ++row)
            d.SetCells(col, row, QStringLiteral("c%1r%2-wide-wide-text").arg(col).arg(row));
    for (int row = 0; row < 4; ++row)
        d.SetCells(0, row, QStringLiteral("key%1").arg(row));
    d.SetFixedCols(1);
    TPrintsettings& ps = d.PrintSettings;
    ps.RepeatFixedCols = true;
    ps.PageNr = ppBottomLeft;
    const int pages = grid.Print(printer);
    ASSERT_GE(pages, 2);
    Pdf pdf = ReadPdf(path);
    ASSERT_EQ(pdf.pages, pages);
    for (int page = 0; page < pdf.pages; ++page) {
        // RepeatFixedCols puts the key column on every stripe, so the last key is on every page.
        EXPECT_TRUE(pdf.text[page].contains(QStringLiteral("key3"))) << page;
        // All 4 rows fit on one page, and the number on the nth page contains "1-n".
        EXPECT_TRUE(pdf.text[page].contains(QStringLiteral("1-%1").arg(page + 1))) << page;
    }
    EXPECT_TRUE(pdf.text.last().contains(QStringLiteral("c11r3")));

    // Shrinking scales all 12 columns onto a single page.
    ps.FitToPage = fpShrink;
    EXPECT_EQ(grid.Print(printer), 1);
    pdf = ReadPdf(path);
    ASSERT_EQ(pdf.pages, 1);
    for (int col = 1; col < 12; ++col)
        EXPECT_TRUE(pdf.text[0].contains(QStringLiteral("c%1r3").arg(col))) << col;
}

TEST_F(Printing, PasswordsStayOffPaperAndLandscapeTurnsThePage) {
    if (!HavePoppler())
        QOR_SKIP_UNLESS_REQUIRED("poppler-utils (pdfinfo, pdftotext) is not installed");
    ExtGridData& d = grid.Data();
    d.SetRowCount(3);
    d.SetCells(2, 1, "hunter2secret");
    // Column 2 is a password column in every row, and row 1 of it holds the secret set above.
    d.OnIsPasswordCell = [](int col, int, bool& isPassword) { isPassword = col == 2; };
    d.PrintSettings.Orientation = poLandscape;
    EXPECT_EQ(grid.Print(printer), 1);
    const Pdf pdf = ReadPdf(path);
    EXPECT_GT(pdf.size.width(), pdf.size.height());
    EXPECT_FALSE(pdf.text[0].contains(QStringLiteral("hunter2")));
    EXPECT_TRUE(pdf.text[0].contains(QStringLiteral("subject 1")));
}

TEST_F(Printing, PrinterFailuresAreReportedAndOddSettingsStillPrint) {
    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the printer cannot create its output file.
    broken.setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/grid.pdf")));
    EXPECT_THROW(grid.Print(broken), EExtGridError);
    // The failed print must leave no override cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Margins wider than the page and columns without width: scaling stays 1.0.
    TPrintsettings& ps = grid.Data().PrintSettings;
    grid.Data().SetRowCount(4);
    ps.FitToPage = fpAlways;
    ps.LeftSize = 5000;
    ps.RightSize = 5000;
    // The 4 rows fit on one page, so three single-column stripes give three pages.
    EXPECT_EQ(grid.Print(printer), 3); // no room: every column a stripe of its own
    ps.LeftSize = ps.RightSize = 0;
    ps.UseFixedWidth = true;
    // A fixed width of 0 gives the columns no width; the print must still finish on one page.
    ps.FixedWidth = 0;
    EXPECT_EQ(grid.Print(printer), 1);
}

// Needs no poppler; it only counts the pages the preview shows.
TEST_F(Printing, PreviewShowsThePagesOfThePrint) {
    grid.Data().SetRowCount(300);
    // No output file is set; this printer is only used to count pages.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    const int expected = grid.PrintPageCount(pdf);
    int shown = -1;
    // The preview is modal: look at it once its own event loop runs, then close it.
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        auto* view = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
        if (!view || view->pageCount() == 0) {
            QTimer::singleShot(0, look);
            return;
        }
        shown = view->pageCount();
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    grid.PrintPreview();
    // With 300 rows the print must take more than one page, or the equal counts would prove
    // little.
    EXPECT_GT(expected, 1);
    EXPECT_EQ(shown, expected);
}

TEST(PrintTexts, ElementsJoinAsTheirPositionSays) {
    QString left;
    // With true, each element is put before the text built so far, followed by a space. With
    // false, it is appended after a leading space. So the second element ends up first on the left
    // and last on the right.
    AddHeaderElement(left, "14:05", true);
    AddHeaderElement(left, "09/03/2026", true);
    EXPECT_EQ(left, QStringLiteral("09/03/2026 14:05 "));
    QString right;
    AddHeaderElement(right, "14:05", false);
    AddHeaderElement(right, "09/03/2026", false);
    EXPECT_EQ(right, QStringLiteral(" 14:05 09/03/2026"));
    // The "mm" for month becomes Qt's "MM", and the "nn" for minutes becomes "mm".
    EXPECT_EQ(QtDateFormat("dd/mm/yyyy hh:nn"), QStringLiteral("dd/MM/yyyy hh:mm"));
}

TEST(PrintTexts, MaxRowLineCountCountsShownCellsOfMultilineGrids) {
    ExtGridData grid;
    // In row 1, column 1 has 3 lines and column 2 has 4.
    grid.SetRowTexts(1, {"one", "a\r\nb\r\nc", "x\r\ny\r\nz\r\nw"});
    // Without Multilinecells, every row counts as one line.
    EXPECT_EQ(MaxRowLineCount(grid, 1), 1);
    grid.Multilinecells = true;
    EXPECT_EQ(MaxRowLineCount(grid, 1), 4);
    grid.HideColumn(2);
    // Only shown cells count, so hiding column 2 leaves the 3 lines of column 1.
    EXPECT_EQ(MaxRowLineCount(grid, 1), 3);
}

} // namespace
