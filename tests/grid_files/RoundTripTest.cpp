// Random grids saved and loaded again come back as they were, in both formats.
#include "ExtGridCsv.h"
#include "ExtGridFile.h"
#include "GridFilesSupport.h"

#include <QBuffer>
#include <random>

using namespace GridFilesTest;

namespace {

// Texts from pieces that stress both formats: accents, the delimiters, quotes, commas, line
// breaks, control characters, the old end-of-file byte and blanks at either end.
QString RandomText(std::mt19937& rng, bool lineBreaks) {
    static const QStringList pieces = {
        "a",    "Z",  "9",    " ",    ",",    ";",    "#",
        "|",    "\t", "\"",   "\"\"", "~",    "^",    "ç",
        "é",    "Á",  "ü",    "€",    "œ",    "\x1a", QString(QChar(0)),
        "\x7f", "cw", "0,0,", "\n",   "\r\n", "\r",   "\b"};
    std::uniform_int_distribution<int> length(0, 8);
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1);
    QString text;
    for (int n = length(rng); n > 0; --n) {
        const QString& piece = pieces[pick(rng)];
        if (!lineBreaks && (piece.contains(u'\r') || piece.contains(u'\n')))
            continue;
        text += piece;
    }
    return text;
}

// What the grid file gives back for a text: a literal backspace, or a TAB in a text with a
// CR, becomes a blank, and a lone CR a whole line break.
QString GridFileForm(QString text) {
    // The backspace is replaced before the CR check, so "a\bb" becomes "a b" even when the text
    // holds no CR.
    text.replace(u'\b', u' ');
    // Without a CR, TABs and LFs are expected back unchanged; for example, "a\tb\nc" is returned
    // as is.
    if (!text.contains(u'\r'))
        return text;
    text.replace(u'\t', u' ');
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        // A CR that has no LF right after it gets one, and an existing CR LF is left alone. For
        // example, "a\rb\r\n" becomes "a\r\nb\r\n", and a trailing "\r" becomes "\r\n".
        if (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))
            out += u'\n';
    }
    return out;
}

// What CSV gives back: every line break as CR LF.
QString CsvForm(QString text) {
    // The order matters. CR LF is first collapsed to LF so it is not doubled, then lone CRs become
    // LF, then every LF becomes CR LF. For example, "a\r\nb\rc\nd" becomes "a\r\nb\r\nc\r\nd".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

void FillRandom(ExtGridData& grid, std::mt19937& rng, bool lineBreaks) {
    std::uniform_int_distribution<int> count(1, 7);
    // Counts run from 1 to 7 with no fixed columns or rows, so every drawn cell is written and
    // compared.
    Shape(grid, count(rng), count(rng), 0, 0);
    // About one cell in five is left as a null QString rather than random text.
    std::bernoulli_distribution empty(0.2);
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            grid.SetCells(c, r, empty(rng) ? QString() : RandomText(rng, lineBreaks));
    // Widths are set on every grid, but only the grid file test compares them.
    std::uniform_int_distribution<int> width(0, 400);
    for (int c = 0; c < grid.ColCount(); ++c)
        grid.SetColWidths(c, width(rng));
}

} // namespace

TEST(GridFilesRoundTrip, GridFileGivesBackCountsWidthsAndTexts) {
    std::mt19937 rng(20240601);
    TempFolder dir;
    for (int round = 0; round < 300; ++round) {
        ExtGridData grid;
        FillRandom(grid, rng, true);
        // Multilinecells is set on both the saved grid and the grid that loads, before loading.
        grid.Multilinecells = true;
        const QString path = dir.path("round.grid");
        ExtGridFile::SaveToFile(grid, path);

        ExtGridData loaded;
        loaded.Multilinecells = true;
        ExtGridFile::LoadFromFile(loaded, path);
        // ASSERT rather than EXPECT stops the round on a count mismatch, before the cell loops
        // could index past the loaded grid.
        ASSERT_EQ(loaded.ColCount(), grid.ColCount()) << round;
        ASSERT_EQ(loaded.RowCount(), grid.RowCount()) << round;
        for (int c = 0; c < grid.ColCount(); ++c)
            EXPECT_EQ(loaded.ColWidths(c), grid.ColWidths(c)) << round;
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 0; c < grid.ColCount(); ++c)
                ASSERT_EQ(loaded.Cells(c, r), GridFileForm(grid.Cells(c, r)))
                    << "round " << round << " cell " << c << "," << r;
    }
}

TEST(GridFilesRoundTrip, CsvGivesBackTextsWithEachDelimiter) {
    std::mt19937 rng(19700101);
    const char16_t delimiters[] = {0, u',', u';', u'#', u'\t', u'|'};
    for (int round = 0; round < 300; ++round) {
        ExtGridData grid;
        FillRandom(grid, rng, true);
        grid.Delimiter = QChar(delimiters[round % 6]);
        // Both choices follow the round number, so rounds whose index gives delimiter 0, ';' or
        // TAB always run with Multilinecells on, and ',', '#' or '|' always with it off.
        grid.Multilinecells = round % 2 == 0;
        const QByteArray bytes = ExtGridCsv::SaveToCSVBytes(grid);

        ExtGridData loaded;
        // The reading grid starts at 1 by 1, so the count checks below show that reading resized
        // it to the saved shape.
        Shape(loaded, 1, 1, 0, 0);
        loaded.Delimiter = grid.Delimiter == QChar(0) ? QChar(u',') : grid.Delimiter;
        // QBuffer is given a pointer to a separate copy, which leaves bytes untouched for the
        // failure message.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        ExtGridCsv::ReadCSVFromDevice(loaded, buffer, QString(), false);
        ASSERT_EQ(loaded.RowCount(), grid.RowCount()) << round;
        ASSERT_EQ(loaded.ColCount(), grid.ColCount()) << round;
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 0; c < grid.ColCount(); ++c)
                ASSERT_EQ(loaded.Cells(c, r), CsvForm(grid.Cells(c, r)))
                    << "round " << round << " cell " << c << "," << r << "\n"
                    << bytes.toStdString();
    }
}
