// The cell store in Windows-1252 bytes: the file formats' road in and out of the grid must
// give the same cells as SetCells and Cells do.
#include "GridTestUtil.h"

#include "Cp1252.h"

#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

QByteArray Bytes(const char* s) {
    return QByteArray(s);
}

// A grid of 4 by 3 without fixed cells.
void Small(ExtGridData& g) {
    g.SetColCount(4);
    g.SetRowCount(3);
    g.SetFixedCols(0);
    g.SetFixedRows(0);
}

TEST(GridBytes, NarrowRowsGiveTheirBytesAndWideRowsRefuse) {
    ExtGridData g;
    Small(g);
    g.SetCells(1, 0, QString::fromUtf16(u"Não € é"));
    QByteArrayView bytes;
    ASSERT_TRUE(g.CellBytes(1, 0, bytes));
    EXPECT_EQ(bytes, QByteArrayView("N\xe3o \x80 \xe9"));
    ASSERT_TRUE(g.CellBytes(0, 0, bytes)); // an empty cell of a narrow row
    EXPECT_TRUE(bytes.isEmpty());
    ASSERT_TRUE(g.CellBytes(2, 99, bytes)); // outside the rows: empty
    EXPECT_TRUE(bytes.isEmpty());

    g.SetCells(2, 0, QString::fromUtf16(u"Ω")); // no Windows-1252 byte: the row goes UTF-16
    EXPECT_FALSE(g.CellBytes(1, 0, bytes));
    ASSERT_TRUE(g.CellBytes(3, 0, bytes)) << "an empty cell reads empty in any row";
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(GridBytes, SetCellBytesStoresWhatSetCellsStores) {
    const QByteArray all = [] {
        QByteArray b;
        for (int i = 1; i < 256; ++i)
            b.append(char(i));
        return b;
    }();
    ExtGridData g;
    Small(g);
    g.SetCellBytes(0, 0, all);
    EXPECT_EQ(g.Cells(0, 0), Cp1252::Decode(all));

    // Into a row kept in UTF-16 the bytes are decoded.
    g.SetCells(1, 1, QString::fromUtf16(u"Ω"));
    g.SetCellBytes(0, 1, all);
    EXPECT_EQ(g.Cells(0, 1), Cp1252::Decode(all));
    EXPECT_EQ(g.Cells(1, 1), QString::fromUtf16(u"Ω"));

    // Replacing a middle cell by a longer, a shorter and an empty text keeps its neighbours.
    g.SetCellBytes(0, 2, Bytes("a"));
    g.SetCellBytes(1, 2, Bytes("bb"));
    g.SetCellBytes(2, 2, Bytes("c"));
    g.SetCellBytes(1, 2, Bytes("longer text"));
    EXPECT_EQ(g.Cells(0, 2) + u'|' + g.Cells(1, 2) + u'|' + g.Cells(2, 2), "a|longer text|c");
    g.SetCellBytes(1, 2, Bytes("x"));
    EXPECT_EQ(g.Cells(0, 2) + u'|' + g.Cells(1, 2) + u'|' + g.Cells(2, 2), "a|x|c");
    g.SetCellBytes(2, 2, QByteArrayView());
    EXPECT_TRUE(g.CellIsEmpty(2, 2));
    EXPECT_EQ(g.Cells(1, 2), "x");
}

TEST(GridBytes, AViewOfTheSameRowCanBeWrittenBack) {
    ExtGridData g;
    Small(g);
    g.SetCells(0, 0, QStringLiteral("first"));
    g.SetCells(1, 0, QStringLiteral("second"));
    QByteArrayView own;
    ASSERT_TRUE(g.CellBytes(1, 0, own));
    g.SetCellBytes(0, 0, own); // the view lies in the buffer the write changes
    EXPECT_EQ(g.Cells(0, 0), "second");
    ASSERT_TRUE(g.CellBytes(0, 0, own));
    g.SetCellBytes(3, 0, own);
    EXPECT_EQ(g.Cells(3, 0), "second");
}

TEST(GridBytes, CellsOutsideTheColumnsInUseAreLeftOutLikeSetCells) {
    ExtGridData g;
    Small(g);
    g.HideColumn(1); // real columns 0..3, column 1 hidden: 3 shown
    const QByteArrayView texts[] = {"a", "b", "c", "d", "e"};
    g.SetRowCellsCp1252(0, 0, texts);
    EXPECT_EQ(g.Cells(1, 0), "b") << "a hidden column keeps its cells";
    EXPECT_EQ(g.Cells(3, 0), "d");
    EXPECT_TRUE(g.CellIsEmpty(4, 0)) << "beyond the real columns nothing is stored";
    g.ShowHiddenColumn(1);
    g.SetColCount(6);
    EXPECT_TRUE(g.CellIsEmpty(4, 0));

    // Rows outside the grid and negative columns are ignored.
    g.SetRowCellsCp1252(7, 0, texts);
    g.SetRowCellsCp1252(-1, 0, texts);
    g.SetRowCellsCp1252(1, -2, texts);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(Column(g, 0), "a|c|");
    EXPECT_EQ(g.Cells(0, 1) + u'|' + g.Cells(1, 1) + u'|' + g.Cells(2, 1), "c|d|e");
}

TEST(GridBytes, NamedCellsAreWrittenInTurnIntoAnyRow) {
    ExtGridData g;
    Small(g);
    using Item = ExtGridData::CellBytesItem;
    // An empty row, columns out of order and one named twice: the later text wins.
    const Item unordered[] = {{2, "two"}, {0, "zero"}, {2, "again"}, {3, ""}};
    g.SetRowCellsCp1252(0, unordered);
    EXPECT_EQ(g.Cells(0, 0) + u'|' + g.Cells(1, 0) + u'|' + g.Cells(2, 0), "zero||again");
    // A row with cells: named cells change, an empty text empties, the others stay.
    g.SetCells(1, 1, QStringLiteral("kept"));
    g.SetCells(2, 1, QStringLiteral("emptied"));
    const Item named[] = {{0, "new"}, {2, ""}};
    g.SetRowCellsCp1252(1, named);
    EXPECT_EQ(g.Cells(0, 1) + u'|' + g.Cells(1, 1) + u'|' + g.Cells(2, 1), "new|kept|");
}

TEST(GridBytes, ListenersHearEveryCellWritten) {
    struct Recorder : ExtGridData::Listener {
        std::vector<std::pair<int, int>> cells;
        int rows = 0;
        void cellChanged(int c, int r) override { cells.emplace_back(c, r); }
        void rowsChanged() override { ++rows; }
    } recorder;
    ExtGridData g;
    Small(g);
    g.AddListener(&recorder);
    const QByteArrayView texts[] = {"a", "", "c"};
    g.SetRowCellsCp1252(2, 1, texts);
    EXPECT_EQ(recorder.cells, (std::vector<std::pair<int, int>>{{1, 2}, {3, 2}}));
    recorder.cells.clear();
    g.BeginUpdate();
    g.SetRowCellsCp1252(0, 0, texts);
    g.EndUpdate();
    EXPECT_TRUE(recorder.cells.empty());
    EXPECT_EQ(recorder.rows, 1) << "inside an update the changes are told once";
    g.RemoveListener(&recorder);
}

// Random rows written through the byte road and through SetCells give the same grid, into
// empty rows and over rows that already hold texts, narrow or wide.
TEST(GridBytes, RandomRowsMatchSetCells) {
    std::mt19937 rng(1234);
    const char16_t alphabet[] = {u'a', u'Z', u' ', u'\r', u'\n', u'"', u';', 0x80,
                                 0xE9, 0xFF, 0x01, 0x7F,  0x9D,  u'ç', u'0'};
    auto randomBytes = [&] {
        QByteArray b;
        const int n = int(rng() % 6) == 0 ? 0 : int(rng() % 12);
        for (int i = 0; i < n; ++i)
            b.append(Cp1252::FromUnicode(alphabet[rng() % std::size(alphabet)]));
        return b;
    };
    for (int round = 0; round < 200; ++round) {
        ExtGridData viaBytes, viaText;
        for (ExtGridData* g : {&viaBytes, &viaText}) {
            g->SetColCount(8);
            g->SetRowCount(2);
            if (round % 3 == 1)
                g->HideColumn(2);
        }
        if (round % 2) { // some rows start with texts, a few of them wide
            for (int c = 0; c < 8; ++c) {
                const QString old = rng() % 5 == 0   ? QString::fromUtf16(u"Ωx")
                                    : rng() % 2 == 0 ? QStringLiteral("old")
                                                     : QString();
                viaBytes.SetCells(c, 1, old);
                viaText.SetCells(c, 1, old);
            }
        }
        const int first = int(rng() % 3);
        std::vector<QByteArray> storage(rng() % 10);
        for (QByteArray& b : storage)
            b = randomBytes();
        const std::vector<QByteArrayView> views(storage.begin(), storage.end());
        viaBytes.SetRowCellsCp1252(1, first, views);
        for (size_t i = 0; i < storage.size(); ++i)
            viaText.SetCells(first + int(i), 1, Cp1252::Decode(storage[i]));
        ASSERT_EQ(viaBytes.RowTexts(1), viaText.RowTexts(1)) << "round " << round;
    }
}

} // namespace
