// The formats move Windows-1252 bytes between files and rows without making texts; rows kept
// in UTF-16 and OEM text still go through texts. Both roads must give the same files and cells.
#include "GridFilesSupport.h"

#include "Cp1252.h"
#include "ExtGridCsv.h"
#include "ExtGridFile.h"
#include "ExtUtil.h"

#include <random>

namespace {

using namespace GridFilesTest;

QByteArray RandomText(std::mt19937& rng, const QByteArray& alphabet, int maxLength) {
    QByteArray text;
    const int n = int(rng() % uint32_t(maxLength + 1));
    for (int i = 0; i < n; ++i)
        text.append(alphabet[qsizetype(rng() % uint32_t(alphabet.size()))]);
    return text;
}

// Two grids with the same cells, but every row of the second one is kept in UTF-16: its last
// column holds a character without a Windows-1252 byte where the first grid holds "?".
void TwinGrids(ExtGridData& narrow, ExtGridData& wide, std::mt19937& rng) {
    const QByteArray alphabet("ab ;,\"\r\n\t\b~^\x80\xe9\xff\x01", 17);
    for (ExtGridData* g : {&narrow, &wide})
        Shape(*g, 5, 30, 1, 1);
    for (int r = 0; r < 30; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QString text = Cp1252::Decode(RandomText(rng, alphabet, 8));
            narrow.SetCells(c, r, text);
            wide.SetCells(c, r, text);
        }
        narrow.SetCells(4, r, QStringLiteral("?"));
        wide.SetCells(4, r, QString::fromUtf16(u"Ω"));
    }
}

TEST(GridFilesBytesRoad, NarrowAndWideRowsWriteTheSameBytes) {
    std::mt19937 rng(77);
    for (int round = 0; round < 20; ++round) {
        ExtGridData narrow, wide;
        TwinGrids(narrow, wide, rng);
        for (ExtGridData* g : {&narrow, &wide}) {
            g->Delimiter = round % 2 ? u';' : QChar(0);
            g->CSVTildeMode = round % 3 == 0;
            g->IncludeFixedCells = round % 4 != 1;
        }
        ASSERT_EQ(ExtGridFile::SaveToBytes(narrow), ExtGridFile::SaveToBytes(wide)) << round;
        ASSERT_EQ(ExtGridCsv::SaveToCSVBytes(narrow), ExtGridCsv::SaveToCSVBytes(wide)) << round;
    }
}

// The fields a line gives when it is split as text, as the OEM road reads it.
QStringList TextRoadFields(const QByteArray& line, QChar delimiter, bool tildeMode) {
    QStringList fields;
    ExtGridCsv::SplitLine(Cp1252::Decode(line), delimiter, [&](QString&& field) {
        if (tildeMode) {
            if (field.contains(u'~'))
                ExtUtil::TildeToLineBreaks(field);
        } else {
            ExtUtil::LfToCrLf(field);
        }
        fields.append(field);
    });
    return fields;
}

TEST(GridFilesBytesRoad, CsvLinesSplitAsBytesGiveTheFieldsOfTheTextRoad) {
    std::mt19937 rng(2024);
    const QByteArray alphabet("ab\";;,\n~\xa7\xe9 ", 12);
    const QChar delimiters[] = {u';', u',', QChar(0xA7) /* one byte above 0x7F */};
    for (int round = 0; round < 300; ++round) {
        const QChar delimiter = delimiters[round % 3];
        const bool tildeMode = round % 5 == 0;
        QByteArray file;
        std::vector<QByteArray> lines;
        for (int i = 0; i < 4; ++i) {
            QByteArray line = RandomText(rng, alphabet, 14);
            if (rng() % 3 == 0)
                line.prepend('"');
            lines.push_back(line);
            file += line + "\r\n";
        }
        ExtGridData grid;
        Shape(grid, 1, 1, 0, 0);
        grid.Delimiter = delimiter;
        grid.CSVTildeMode = tildeMode;
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        ExtGridCsv::ReadCSVFromDevice(grid, buffer, QStringLiteral("lines"), false);
        ASSERT_EQ(grid.RowCount(), int(lines.size()));
        for (size_t r = 0; r < lines.size(); ++r) {
            const QStringList expected = TextRoadFields(lines[r], delimiter, tildeMode);
            QStringList got;
            for (int c = 0; c < grid.RealColCount(); ++c)
                got.append(grid.Cells(c, int(r)));
            while (got.size() > expected.size() && got.last().isEmpty())
                got.removeLast();
            ASSERT_EQ(got, expected)
                << "round " << round << ", line " << lines[r].toPercentEncoding().constData();
        }
    }
}

TEST(GridFilesBytesRoad, GridFileRowsNamedInAnyOrderKeepWhatTheFileDoesNotName) {
    ExtGridData grid;
    Shape(grid, 4, 4, 0, 0);
    grid.SetCells(3, 1, QStringLiteral("kept"));
    grid.SetCells(0, 1, QString::fromUtf16(u"Ω wide"));
    // Row 1 is named in two runs, columns out of order, one cell twice; row 2 in between.
    const QByteArray file("4,4\r\n"
                          "2,1,two\r\n"
                          "0,1,zero\r\n"
                          "1,2,other row\r\n"
                          "2,1,again\r\n"
                          "1,1,\r\n");
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ExtGridFile::LoadFromDevice(grid, buffer, QStringLiteral("order"));
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("zero"));
    EXPECT_EQ(grid.Cells(1, 1), QString());
    EXPECT_EQ(grid.Cells(2, 1), QStringLiteral("again"));
    EXPECT_EQ(grid.Cells(3, 1), QStringLiteral("kept"));
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("other row"));
}

} // namespace
