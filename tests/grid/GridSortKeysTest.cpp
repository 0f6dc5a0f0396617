// The sort reads each column's keys once (ranks, numbers, dates) instead of comparing texts;
// it must still put the rows exactly where comparing cell by cell puts them, ties, pivots
// and the compare count included.
#include "GridTestUtil.h"

#include "ExtGridSortKeys.h"

#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

using ExtGridSortKeys::CellKey;

// The grid's quicksort over row positions, driven by one compare of two rows.
template <typename After>
void ReferenceQuickSort(std::vector<int>& order, int low, int high, const After& after) {
    while (low < high) {
        const int pivot = order[size_t((low + high) / 2)];
        int i = low, j = high;
        do {
            while (i < high && after(pivot, order[size_t(i)]))
                ++i;
            while (j > low && after(order[size_t(j)], pivot))
                --j;
            if (i <= j) {
                if (i != j)
                    std::swap(order[size_t(i)], order[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - low < high - i) {
            if (low < j)
                ReferenceQuickSort(order, low, j, after);
            low = i;
        } else {
            if (i < high)
                ReferenceQuickSort(order, i, high, after);
            high = j;
        }
    }
}

// Whether the sort reads a style's keys ahead: then a row meeting itself (the pivot) costs no
// compare, while the other styles are asked even then.
bool KeysReadAhead(TSortStyle s) {
    return s == ssAutomatic || s == ssAlphabetic || s == ssAlphaCase || s == ssNumeric ||
           s == ssFinancial || s == ssDate || s == ssShortDateEU || s == ssShortDateUS;
}

// The rows as a plain sort or an indexed sort would order them, comparing cell by cell with
// CompareCells; compares counts the key comparisons made.
std::vector<QStringList> ReferenceSort(ExtGridData& g, bool indexed, int64_t& compares) {
    const int first = g.FixedRows(), last = g.RowCount() - 1 - g.FixedFooters();
    std::vector<int> order;
    for (int r = first; r <= last; ++r)
        order.push_back(r);
    auto compare = [&](int col, int a, int b) {
        ++compares;
        return g.CompareCells(col, a, b);
    };
    const int firstCol =
        indexed ? TSortIndexList::ColumnOf(g.SortIndexes.Items(0)) : g.SortColumn();
    TSortStyle firstStyle = ssAutomatic;
    QString prefix, suffix;
    if (g.OnGetFormat)
        g.OnGetFormat(firstCol, firstStyle, prefix, suffix);
    const bool readAhead = KeysReadAhead(firstStyle);
    auto rowCompare = [&](int a, int b) {
        if (a == b && readAhead)
            return 0;
        int r = 0;
        if (indexed) {
            for (int k = 0; k < g.SortIndexes.Count(); ++k) {
                const int32_t entry = g.SortIndexes.Items(k);
                r = compare(TSortIndexList::ColumnOf(entry), a, b);
                if (TSortIndexList::IsDescending(entry))
                    r = -r;
                if (r != 0 || !g.SortFull)
                    break;
            }
            return r;
        }
        r = compare(g.SortColumn(), a, b);
        for (int c = g.SortColumn() + 1; r == 0 && g.SortFull && c < g.RealColCount(); ++c)
            r = compare(c, a, b);
        return r;
    };
    const int after = indexed || g.SortDirection() == sdAscending ? 1 : -1;
    ReferenceQuickSort(order, 0, int(order.size()) - 1,
                       [&](int a, int b) { return rowCompare(a, b) == after; });
    std::vector<QStringList> rows;
    for (int r : order)
        rows.push_back(g.RowTexts(r));
    return rows;
}

std::vector<QStringList> SortedRows(const ExtGridData& g) {
    std::vector<QStringList> rows;
    for (int r = g.FixedRows(); r <= g.RowCount() - 1 - g.FixedFooters(); ++r)
        rows.push_back(g.RowTexts(r));
    return rows;
}

// Texts made to tie often and to share long starts, with numbers, dates, empty cells, bytes
// above 0x7F, a NUL and (in some rows) characters without a Windows-1252 byte.
QString RandomCell(std::mt19937& rng, int kind) {
    auto pick = [&](std::initializer_list<const char16_t*> list) {
        return QString::fromUtf16(list.begin()[rng() % list.size()]);
    };
    switch (kind) {
    case 0: // text
        if (rng() % 11 == 0)
            return QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        return pick({u"Re: Re: Re: orçamento da obra", u"Re: Re: Re: orçamento", u"", u"b",
                     u"Re: Re: Re: orçamento da obra — versão 2", u"€uro", u"é", u"a",
                     u"Re: Re: Re: orçamento da obra — versão 10", u"Ωmega", u"ab"});
    case 1: // numbers, some unreadable
        return pick({u"10", u"9", u"-3", u"1.5", u"", u"abc", u"007", u"1,5", u"R$ 12", u"2"});
    case 2: // dates, some invalid or short
        return pick({u"01/02/2003", u"1/2/3", u"31/12/1999", u"32/13/2020", u"", u"05-06-07",
                     u"01/02/2003 10:00:00", u"x/y/z", u"29/02/2000", u"1/2"});
    default: { // a mix that the automatic style reads differently row by row
        const int k = int(rng() % 3);
        return RandomCell(rng, k);
    }
    }
}

void RandomGrid(ExtGridData& g, std::mt19937& rng, int rows) {
    g.SetColCount(6);
    g.SetRowCount(rows + 1);
    g.SetFixedCols(0);
    for (int c = 0; c < 6; ++c)
        g.SetCells(c, 0, QStringLiteral("title %1").arg(c));
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < 6; ++c)
            g.SetCells(c, r, RandomCell(rng, c % 4));
}

TEST(GridSortKeys, SortsExactlyAsComparingCellByCell) {
    struct Case {
        const char* name;
        std::function<void(int, TSortStyle&, QString&, QString&)> format;
    };
    const Case cases[] = {
        {"automatic", nullptr},
        {"alphabetic", [](int, TSortStyle& s, QString&, QString&) { s = ssAlphabetic; }},
        {"numeric with a prefix",
         [](int, TSortStyle& s, QString& prefix, QString&) {
             s = ssNumeric;
             prefix = QStringLiteral("R$ ");
         }},
        {"dates and folded text", [](int col, TSortStyle& s, QString&,
                                     QString&) { s = col % 2 ? ssShortDateEU : ssAlphaNoCase; }},
        {"a style per column",
         [](int col, TSortStyle& s, QString&, QString&) {
             const TSortStyle styles[] = {ssAlphaCase, ssFinancial, ssShortDateUS,
                                          ssAutomatic, ssHTML,      ssAlphabetic};
             s = styles[col % 6];
         }},
    };
    std::mt19937 rng(4242);
    for (const Case& c : cases) {
        for (int variant = 0; variant < 8; ++variant) {
            SCOPED_TRACE(::testing::Message() << c.name << ", variant " << variant);
            ExtGridData sorted, reference;
            std::mt19937 fill(rng());
            RandomGrid(sorted, fill, 700);
            reference.SetColCount(6);
            reference.SetRowCount(sorted.RowCount());
            reference.SetFixedCols(0);
            for (int r = 0; r < sorted.RowCount(); ++r)
                reference.SetRowTexts(r, sorted.RowTexts(r));
            const bool indexed = variant >= 4;
            for (ExtGridData* g : {&sorted, &reference}) {
                g->OnGetFormat = c.format;
                g->SortFull = variant != 3;
                g->SetSortColumn(variant % 3);
                g->SetSortDirection(variant % 2 ? sdDescending : sdAscending);
                g->SortIndexes.AddIndex(variant % 6, variant % 2 == 0);
                g->SortIndexes.AddIndex((variant + 2) % 6, true);
                g->SortIndexes.AddIndex((variant + 1) % 6, false);
            }
            int64_t referenceCompares = 0;
            const std::vector<QStringList> expected =
                ReferenceSort(reference, indexed, referenceCompares);
            if (indexed)
                sorted.QSortIndexed();
            else
                sorted.QSort();
            ASSERT_EQ(SortedRows(sorted), expected);
            EXPECT_EQ(sorted.CompareCount, referenceCompares);
        }
    }
}

// A grid too large to read its tie columns ahead unless the sort column repeats: a nearly
// unique first column leaves the tie columns to be read when compares first reach them.
TEST(GridSortKeys, ALargeGridSortsExactlyAsComparingCellByCell) {
    std::mt19937 rng(77);
    for (const bool nearlyUnique : {true, false}) {
        SCOPED_TRACE(nearlyUnique ? "nearly unique sort column" : "repeating sort column");
        ExtGridData sorted, reference;
        RandomGrid(sorted, rng, 3000);
        for (int r = 1; r < sorted.RowCount(); ++r)
            sorted.SetCells(1, r, QString::number(nearlyUnique ? rng() % 1000000 : rng() % 40));
        reference.SetColCount(6);
        reference.SetRowCount(sorted.RowCount());
        reference.SetFixedCols(0);
        for (int r = 0; r < sorted.RowCount(); ++r)
            reference.SetRowTexts(r, sorted.RowTexts(r));
        for (ExtGridData* g : {&sorted, &reference})
            g->SetSortColumn(1);
        int64_t referenceCompares = 0;
        const std::vector<QStringList> expected =
            ReferenceSort(reference, false, referenceCompares);
        sorted.QSort();
        ASSERT_EQ(SortedRows(sorted), expected);
        EXPECT_EQ(sorted.CompareCount, referenceCompares);
    }
}

CellKey NarrowKey(const QByteArray& bytes) {
    CellKey k;
    k.data = bytes.constData();
    k.units = uint32_t(bytes.size());
    return k;
}

CellKey WideKey(const QString& text) {
    CellKey k;
    k.data = reinterpret_cast<const char*>(text.utf16());
    k.units = uint32_t(text.size());
    k.wide = true;
    return k;
}

// Ranks must agree with CompareBytes on every pair: keys that are starts of each other, share
// more than one fifteen-byte digit, hold NULs and high bytes, and wide keys beside narrow ones.
TEST(GridSortKeys, RanksAgreeWithByteOrder) {
    std::mt19937 rng(99);
    const char alphabet[] = {'a', 'b', '\0', '\xff', '\x80'};
    for (int round = 0; round < 40; ++round) {
        std::vector<QByteArray> narrow;
        std::vector<QString> wide;
        const QByteArray common(int(rng() % 40), 'x'); // a long shared start
        for (int i = 0; i < 150; ++i) {
            QByteArray b = rng() % 2 ? common : QByteArray();
            const int n = int(rng() % 20);
            for (int j = 0; j < n; ++j)
                b.append(alphabet[rng() % std::size(alphabet)]);
            narrow.push_back(b);
        }
        if (round % 2) { // wide keys: with and without characters that have no byte
            for (int i = 0; i < 20; ++i)
                wide.push_back(QString::fromLatin1(narrow[size_t(i)]) +
                               (round % 4 == 1 ? QString::fromUtf16(u"Ω") : QStringLiteral("a")));
        }
        std::vector<CellKey> keys;
        for (const QByteArray& b : narrow)
            keys.push_back(NarrowKey(b));
        for (const QString& w : wide)
            keys.push_back(WideKey(w));
        const std::vector<uint32_t> rank = ExtGridSortKeys::RankInByteOrder(keys);
        ASSERT_EQ(rank.size(), keys.size());
        for (size_t a = 0; a < keys.size(); ++a)
            for (size_t b = 0; b < keys.size(); ++b) {
                const int bytes = ExtGridSortKeys::CompareBytes(keys[a], keys[b], false);
                const int ranks = rank[a] < rank[b] ? -1 : rank[a] > rank[b] ? 1 : 0;
                ASSERT_EQ(ranks, bytes) << "round " << round << ", keys " << a << " and " << b;
            }
    }
}

// Numbers as the numeric style reads them, short plain integers (read on their own path)
// beside the texts around them.
TEST(GridSortKeys, NumberValuesOfPlainIntegersAndTheirNeighbours) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"10", 10},
        {"007", 7},
        {"-3", -3},
        {"-0", 0},
        {"-", 0},
        {"--1", 0},
        {"1-", 0},
        {"", 0},
        {"abc", 0},
        {"1.5", 1.5},
        {"999999999999999", 999999999999999.0},
        {"1234567890123456", 1234567890123456.0},
        {" 12", 12},
        {"+4", 4},
    };
    for (const auto& c : cases) {
        const QByteArray bytes(c.text);
        EXPECT_EQ(ExtGridSortKeys::NumberValue(NarrowKey(bytes), {}, {}, false), c.value)
            << '"' << c.text << '"';
        const QString wide = QString::fromLatin1(c.text);
        EXPECT_EQ(ExtGridSortKeys::NumberValue(WideKey(wide), {}, {}, false), c.value)
            << "wide \"" << c.text << '"';
    }
}

} // namespace
