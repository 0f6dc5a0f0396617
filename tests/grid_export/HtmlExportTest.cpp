// The HTML export read back by Python's html.parser: texts, links, colours and styles, the
// header row, and cell texts that try to become markup.
#include "ExportTestSupport.h"
#include "ExtGridHtml.h"
#include "GridColor.h"
#include "Peers.h"
#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class HtmlExport : public ::testing::Test {
protected:
    void SetUp() override {
        grid.SetColCount(3);
        grid.SetRowCount(3);
        grid.SetFixedRows(1);
        grid.SetFixedCols(0);
        path = dir.filePath(QStringLiteral("out.htm"));
    }
    // The table as html.parser sees it; empty when Python is missing.
    QJsonObject readBack() {
        // RunScript's result is ignored here, and `out` is assigned only when the script succeeds.
        // A failed run therefore leaves `out` as it was, and empty bytes parse to an empty object.
        ExportTest::RunScript(QStringLiteral("html_cells.py"), {path}, out);
        return QJsonDocument::fromJson(out).object();
    }
    // Takes the row first, then the column, which is the reverse of SetCells(col, row). For
    // example, the text put by SetCells(0, i + 1, …) is read back as cell(doc, i + 1, 0).
    static QJsonObject cell(const QJsonObject& doc, int row, int col) {
        return doc[QStringLiteral("rows")].toArray()[row].toArray()[col].toObject();
    }

    // Each test gets a fresh fixture, so tests that resize the grid or change its flags affect
    // only themselves.
    ExtGridData grid;
    QTemporaryDir dir;
    QString path;
    // Kept as a member so a failing expectation can print the raw JSON the reader produced.
    QByteArray out;
};

TEST_F(HtmlExport, HostileTextsStayTextAndOnlySafeLinksAreKept) {
    if (ExportTest::Python().isEmpty())
        QOR_SKIP_UNLESS_REQUIRED("python3 is not installed");
    // Makes the grid turn cell texts with a recognised protocol into links. The link text drops
    // the protocol prefix, so "mailto:someone@…" is shown as "someone@…".
    grid.URLShow = true;
    grid.EnableHTML = false; // a grid that shows mail
    struct Case {
        QString text;
        QString shown;
        QString link; // empty: no link
    };
    // Each case gives the cell text, the text the reader must see, and the one expected href, if
    // any. Quotes, ampersands and angle brackets must come back exactly as written, so they have
    // to be encoded in the file rather than parsed as markup. The javascript case keeps its whole
    // text and gets no link.
    const std::vector<Case> cases = {
        {"<script>alert(1)</script>", "<script>alert(1)</script>", ""},
        {"a & b \"quoted\" <i>", "a & b \"quoted\" <i>", ""},
        {"http://example.org/?a=1&b=\"2\"", "example.org/?a=1&b=\"2\"",
         "http://example.org/?a=1&b=\"2\""},
        {"mailto:someone@example.org", "someone@example.org", "mailto:someone@example.org"},
        {"ftp://files.example.org/list.txt", "files.example.org/list.txt",
         "ftp://files.example.org/list.txt"},
        {"javascript://%0aalert(1)", "javascript://%0aalert(1)", ""},
        {"Ação ✓ 日本", "Ação ✓ 日本", ""},
    };
    // There is one row per case plus the fixed header row 0, so case i goes to column 0, row i +
    // 1.
    grid.SetRowCount(int(cases.size()) + 1);
    for (size_t i = 0; i < cases.size(); ++i)
        grid.SetCells(0, int(i) + 1, cases[i].text);
    ExtGridHtml::SaveToHTML(grid, path);
    const QJsonObject doc = readBack();
    // The non-ASCII case depends on the declared charset. An empty document from a failed reader
    // also stops the test here.
    ASSERT_EQ(doc[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        const QJsonObject c = cell(doc, int(i) + 1, 0);
        EXPECT_EQ(c[QStringLiteral("text")].toString(), cases[i].shown);
        const QJsonArray links = c[QStringLiteral("links")].toArray();
        const QJsonArray tags = c[QStringLiteral("tags")].toArray();
        // For cases without a link the stricter check applies: no element of any kind may appear
        // inside the cell, not just no anchor.
        if (cases[i].link.isEmpty()) {
            EXPECT_TRUE(tags.isEmpty()) << out.toStdString();
        } else {
            ASSERT_EQ(links.size(), 1);
            EXPECT_EQ(links[0].toString(), cases[i].link);
        }
    }
}

TEST_F(HtmlExport, HeaderRowColoursStylesAndEmptyCells) {
    if (ExportTest::Python().isEmpty())
        QOR_SKIP_UNLESS_REQUIRED("python3 is not installed");
    grid.SetCells(0, 0, "Sender");
    // An empty header cell, checked below as the cell at row 0, column 1.
    grid.SetCells(1, 0, "");
    grid.SetCells(2, 0, "Size");
    // A bare CR inside a text must reach the reader as a line break.
    grid.SetCells(0, 1, "line one\rline two");
    grid.SetCells(2, 1, "12");
    // This right-aligns the cell "12" in column 2, row 1, because its text is a number.
    grid.AutoNumAlign = true;
    // The callback takes (row, col), so row 1, column 0 is the "line one" cell set through
    // SetCells(0, 1, …).
    grid.OnGetCellColor = [](int row, int col, TGridDrawState, TColor& brush, QFont& font,
                             TColor& fontColor) {
        if (row == 1 && col == 0) {
            brush = clYellow;
            fontColor = clHighlight; // a system colour: written as the colour it stands for
            font.setBold(true);
            font.setItalic(true);
        }
    };
    ExtGridHtml::SaveToHTML(grid, path);
    const QJsonObject doc = readBack();
    const QJsonObject header = cell(doc, 0, 0);
    EXPECT_TRUE(header[QStringLiteral("bold")].toBool());
    // Header cells are bold and have a fixed grey background, whatever the callback sets.
    EXPECT_EQ(header[QStringLiteral("bgcolor")].toString(), QStringLiteral("#D4D0C8"));
    // An empty cell reads back as a single newline, and the empty data cell below does the same.
    EXPECT_EQ(cell(doc, 0, 1)[QStringLiteral("text")].toString(), QStringLiteral("\n"));
    const QJsonObject styled = cell(doc, 1, 0);
    EXPECT_EQ(styled[QStringLiteral("text")].toString(), QStringLiteral("line one\nline two"));
    EXPECT_EQ(styled[QStringLiteral("bgcolor")].toString(), QStringLiteral("#FFFF00"));
    EXPECT_EQ(styled[QStringLiteral("color")].toString(), QStringLiteral("#0A246A"));
    EXPECT_TRUE(styled[QStringLiteral("bold")].toBool());
    EXPECT_TRUE(styled[QStringLiteral("italic")].toBool());
    EXPECT_EQ(cell(doc, 1, 2)[QStringLiteral("align")].toString(), QStringLiteral("right"));
    const QJsonObject empty = cell(doc, 2, 1);
    EXPECT_EQ(empty[QStringLiteral("text")].toString(), QStringLiteral("\n"));
    // A text cell carries no align attribute at all, so the reader reports null rather than
    // "left".
    EXPECT_TRUE(empty[QStringLiteral("align")].isNull());
}

// This test needs no Python; it checks the raw bytes of the file.
TEST_F(HtmlExport, FixedCellsLeftOutAndHiddenAndPasswordCellsNeverWritten) {
    grid.SetColCount(4);
    // Column 0 becomes fixed. With IncludeFixedCells false, both the fixed column and the fixed
    // row 0 are left out.
    grid.SetFixedCols(1);
    grid.IncludeFixedCells = false;
    grid.SetCells(0, 1, "row title");
    grid.SetCells(1, 1, "visible");
    grid.SetCells(2, 1, "hidden secret");
    grid.SetCells(3, 1, "password secret");
    // Column 2 is hidden, and the callback marks column 3 as a password column in every row.
    grid.HideColumn(2);
    grid.OnIsPasswordCell = [](int col, int, bool& isPassword) { isPassword = col == 3; };
    ExtGridHtml::SaveToHTML(grid, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    EXPECT_FALSE(html.contains("secret"));
    EXPECT_FALSE(html.contains("row title"));
    // Pins the exact cell markup: the nowrap attribute and a CRLF line end after each cell.
    EXPECT_TRUE(html.contains("<td nowrap>visible</td>\r\n"));
    EXPECT_FALSE(html.contains("<B>")); // no header without the fixed cells
}

TEST_F(HtmlExport, EmptyGridWritesEmptyTable) {
    // Not a text in any cell: no row of empty cells either.
    ExtGridHtml::SaveToHTML(grid, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    // The table element is still written; the file contents are printed if it is missing.
    EXPECT_TRUE(html.contains("<table")) << html.toStdString();
    EXPECT_FALSE(html.contains("<tr>"));
}

// The header file's LF line ends come out as CRLF, and a footer file that does not exist is
// skipped without an error.
TEST_F(HtmlExport, HeaderAndFooterFilesFramedAndMissingOnesSkipped) {
    const QString header = dir.filePath(QStringLiteral("head.htm"));
    QFile h(header);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write("<html><body>\n<h1>Log</h1>\n");
    h.close();
    grid.HTMLSettings.HeaderFile = header;
    grid.HTMLSettings.FooterFile = dir.filePath(QStringLiteral("missing.htm"));
    grid.HTMLSettings.PrefixTag = QStringLiteral("<div>");
    grid.HTMLSettings.SuffixTag = QStringLiteral("</div>");
    ExtGridHtml::SaveToHTML(grid, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    // The expected order is the header file, then the charset meta tag, then the prefix tag, then
    // the table's opening tag.
    EXPECT_TRUE(html.startsWith("<html><body>\r\n<h1>Log</h1>\r\n<meta charset=\"utf-8\">\r\n"
                                "<div>\r\n<table border=\"1\" cellspacing=\"0\" width=\"100%\">"))
        << html.toStdString();
    // Nothing from the missing footer follows the suffix tag.
    EXPECT_TRUE(html.endsWith("</table><p>\r\n</div>\r\n"));
}

// Writes a file first, so the test can show it survives the failed save.
TEST_F(HtmlExport, UnwritableFileIsReportedAndOldFileKept) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    grid.SetCells(0, 1, "new");
    {
        // The file itself is there to be replaced; only its folder refuses.
        QorTest::ReadOnlyFolder readOnly(dir.path());
        // When the folder cannot be made read-only here, the test is skipped unless it is
        // required.
        if (!readOnly.error().isEmpty())
            QOR_SKIP_UNLESS_REQUIRED(readOnly.error().toStdString());
        try {
            ExtGridHtml::SaveToHTML(grid, path);
            // Reaching this line means the save did not throw, which fails the test.
            ADD_FAILURE() << "no error";
        } catch (const EExtGridError& e) {
            // The message names the full path of the file.
            EXPECT_EQ(e.Message(), QStringLiteral("Cannot create file ") + path);
        }
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // Only out.htm is left, hidden files included, so no temporary or partial file stays beside
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.htm"});
}

} // namespace
