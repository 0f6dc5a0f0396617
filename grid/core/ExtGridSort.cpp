// Sorting rows by one column or by the sort index list, and the typed date access that shares
// the date reading of the sort.
#include "ExtGridData.h"

#include "ExtGridRow.h"
#include "ExtGridSortKeys.h"

#include <QCollator>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>

using ExtGridSortKeys::CellKey;
using ExtGridSortKeys::DateOrder;

namespace {

CellKey KeyOfRow(const ExtGridRow::CellBuffer& cells, int col) {
    CellKey k;
    if (cells.IsEmpty(col))
        return k;
    k.wide = cells.wide;
    k.data = cells.Data(col);
    k.units = cells.ByteLength(col) / (cells.wide ? 2 : 1);
    return k;
}

int Clip(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int CompareDoubles(double a, double b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

// Everything one sort needs to know, fixed for the length of the sort.
struct ExtGridData::SortKeys {
    struct Format {
        bool asked = false;
        TSortStyle style = ssAutomatic;
        QString prefix, suffix;
    };
    // The keys of one column for the rows being sorted, read once from the rows: a rank in
    // byte order for rows compared as text, a number, a date. They answer every compare of
    // the styles that only look at those (text, numbers, dates and the automatic style).
    struct Column {
        enum State : uint8_t { NotBuilt, Built, Unsuitable };
        State state = NotBuilt;
        uint32_t reached = 0;           // compares that needed it before it was built
        TSortStyle style = ssAutomatic; // the column's style; ssAutomatic: autoStyle decides
        std::vector<uint8_t> autoStyle; // by row - first
        // Text rows: ranks when the column sorts first (they travel with the rows), else the
        // texts themselves, compared when rows tie before it: ranking a whole column costs a
        // sort of its texts, more than the few compares that ties need.
        std::vector<uint32_t> rank;
        std::vector<CellKey> text;
        std::vector<double> number, date;
    };
    std::vector<Format> formats; // by real column, asked on first use
    std::vector<Column> columns; // by real column
    int first = 0, last = -1;    // the rows being sorted
    DateOrder localeOrder = DateOrder::DayMonthYear;
    std::optional<QCollator> collator, collatorNoCase;

    static bool isText(int style) { return style == ssAlphabetic || style == ssAlphaCase; }
    static bool isNumber(int style) { return style == ssNumeric || style == ssFinancial; }
    static bool isDate(int style) {
        return style == ssDate || style == ssShortDateEU || style == ssShortDateUS;
    }
    static bool cacheable(TSortStyle s) {
        return s == ssAutomatic || isText(s) || isNumber(s) || isDate(s);
    }

    Format& formatOf(ExtGridData& grid, int col, TSortStyle start) {
        Format& f = formats[size_t(col)];
        if (!f.asked) {
            f.style = start;
            grid.GetCellFormat(col, f.style, f.prefix, f.suffix);
            f.asked = true;
        }
        return f;
    }

    void build(const ExtGridData& grid, int col, bool ranked) {
        const int cols[] = {col};
        buildColumns(grid, cols, ranked);
    }

    // Reads the keys of several columns in one pass over the rows, so that each row's buffers
    // are fetched from memory once for all of them (they lie scattered on the heap, and the
    // waits cost more than reading the keys). The first column is ranked when `rankFirst`.
    void buildColumns(const ExtGridData& grid, std::span<const int> cols, bool rankFirst) {
        const size_t n = size_t(last - first + 1);
        struct Pending {
            int col;
            Column* c;
            const Format* f;
            bool automatic;
            DateOrder order;
            std::vector<CellKey> keys;
            std::vector<uint8_t> hasNumber, hasDate; // values read in the pass, by row
            bool needText = false, needNumber = false, needDate = false;
        };
        std::vector<Pending> work;
        work.reserve(cols.size());
        for (const int col : cols) {
            const Format& f = formats[size_t(col)];
            Column& c = columns[size_t(col)];
            c.style = f.style;
            Pending& p =
                work.emplace_back(Pending{col,
                                          &c,
                                          &f,
                                          f.style == ssAutomatic,
                                          f.style == ssShortDateEU   ? DateOrder::DayMonthYear
                                          : f.style == ssShortDateUS ? DateOrder::MonthDayYear
                                                                     : localeOrder,
                                          {},
                                          {},
                                          {}});
            p.keys.resize(n);
            p.needText = isText(f.style);
            p.needNumber = isNumber(f.style);
            p.needDate = isDate(f.style);
            if (p.automatic) {
                c.autoStyle.resize(n);
                c.number.resize(n);
                c.date.resize(n);
                p.hasNumber.resize(n);
                p.hasDate.resize(n);
            } else if (p.needNumber) {
                c.number.resize(n);
            } else if (p.needDate) {
                c.date.resize(n);
            }
        }
        // Each row's buffers lie somewhere else on the heap: ask for those of a row a little
        // ahead while this one is read, so that the waits overlap.
        constexpr size_t kAhead = 12;
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) {
                const ExtGridRow::CellBuffer& ahead = grid.m_rows[size_t(first) + i + kAhead].cells;
                __builtin_prefetch(ahead.ends.data());
                __builtin_prefetch(ahead.bytes.data());
            }
            const ExtGridRow::CellBuffer& cells = grid.m_rows[size_t(first) + i].cells;
            for (Pending& p : work) {
                const CellKey k = KeyOfRow(cells, p.col);
                p.keys[i] = k;
                Column& c = *p.c;
                // The value a row's own style compares by is read while its text is at hand;
                // other rows' values are read afterwards only when the column needs them.
                if (p.automatic) {
                    const uint8_t s = ExtGridSortKeys::AutomaticStyle(k);
                    c.autoStyle[i] = s;
                    if (isNumber(s)) {
                        c.number[i] =
                            ExtGridSortKeys::NumberValue(k, p.f->prefix, p.f->suffix, false);
                        p.hasNumber[i] = 1;
                        p.needNumber = true;
                    } else if (isDate(s)) {
                        c.date[i] = ExtGridSortKeys::DateValue(k, p.order);
                        p.hasDate[i] = 1;
                        p.needDate = true;
                    } else {
                        p.needText = true;
                    }
                } else if (p.needNumber) {
                    c.number[i] = ExtGridSortKeys::NumberValue(k, p.f->prefix, p.f->suffix,
                                                               p.f->style == ssFinancial);
                } else if (p.needDate) {
                    c.date[i] = ExtGridSortKeys::DateValue(k, p.order);
                }
            }
        }
        for (size_t w = 0; w < work.size(); ++w) {
            Pending& p = work[w];
            Column& c = *p.c;
            if (p.automatic) {
                // A row compares by the first row's style, so a column holding several styles
                // needs every row's value of each.
                if (!p.needNumber)
                    std::vector<double>().swap(c.number);
                if (!p.needDate)
                    std::vector<double>().swap(c.date);
                for (size_t i = 0; i < n && p.needNumber; ++i)
                    if (!p.hasNumber[i])
                        c.number[i] = ExtGridSortKeys::NumberValue(p.keys[i], p.f->prefix,
                                                                   p.f->suffix, false);
                for (size_t i = 0; i < n && p.needDate; ++i)
                    if (!p.hasDate[i])
                        c.date[i] = ExtGridSortKeys::DateValue(p.keys[i], p.order);
            }
            const bool ranked = rankFirst && w == 0;
            if (p.needText && ranked)
                c.rank = ExtGridSortKeys::RankInByteOrder(p.keys);
            if (p.needText && !ranked)
                c.text = std::move(p.keys);
            c.state = Column::Built;
        }
    }

    // Whether many rows tie on a column: a sample of rows spread evenly over the grid holds the
    // same text more than once. (With 2,000 values among 100,000 rows, 256 rows hold about 16
    // pairs; with 50,000 values, about one in two samples holds one pair.)
    bool tiesLikely(const ExtGridData& grid, int col) const {
        constexpr size_t kSample = 256;
        const size_t n = size_t(last - first + 1);
        if (n <= 4 * kSample)
            return true; // reading ahead costs next to nothing here
        std::vector<std::string_view> texts;
        texts.reserve(kSample);
        for (size_t i = 0; i < kSample; ++i) {
            const CellKey k = KeyOfRow(grid.m_rows[size_t(first) + i * n / kSample].cells, col);
            texts.emplace_back(k.data, size_t(k.units) * (k.wide ? 2 : 1));
        }
        std::sort(texts.begin(), texts.end());
        int pairs = 0;
        for (size_t i = 1; i < texts.size(); ++i)
            pairs += texts[i] == texts[i - 1] ? 1 : 0;
        return pairs >= 2;
    }

    // The compare of two sorted rows by a built column, as the general compare answers it.
    int compare(const Column& c, int a, int b) const {
        const size_t ia = size_t(a - first), ib = size_t(b - first);
        const int style = c.style == ssAutomatic ? int(c.autoStyle[ia]) : int(c.style);
        if (isText(style)) {
            if (c.rank.empty())
                return ExtGridSortKeys::CompareBytes(c.text[ia], c.text[ib], false);
            return c.rank[ia] < c.rank[ib] ? -1 : c.rank[ia] > c.rank[ib] ? 1 : 0;
        }
        if (isNumber(style))
            return CompareDoubles(c.number[ia], c.number[ib]);
        return CompareDoubles(c.date[ia], c.date[ib]);
    }
};

int ExtGridData::compareForSort(int realCol, int a, int b, SortKeys* keys) {
    ++CompareCount;
    const TSortStyle startStyle = SortAutoFormat ? ssAutomatic : ssAlphabetic;
    TSortStyle style = startStyle;
    QString ownPrefix, ownSuffix;
    const QString* prefix = &ownPrefix;
    const QString* suffix = &ownSuffix;
    if (keys && realCol >= 0 && size_t(realCol) < keys->formats.size()) {
        SortKeys::Format& f = keys->formatOf(*this, realCol, startStyle);
        SortKeys::Column& c = keys->columns[size_t(realCol)];
        const bool sorted =
            a >= keys->first && a <= keys->last && b >= keys->first && b <= keys->last;
        if (sorted && c.state == SortKeys::Column::NotBuilt) {
            // A column that many compares reach is worth reading once for all rows.
            if (!SortKeys::cacheable(f.style))
                c.state = SortKeys::Column::Unsuitable;
            else if (++c.reached > uint32_t(keys->last - keys->first + 1) / 4 + 16)
                keys->build(*this, realCol, false);
        }
        if (sorted && c.state == SortKeys::Column::Built)
            return keys->compare(c, a, b);
        style = f.style;
        prefix = &f.prefix;
        suffix = &f.suffix;
    } else {
        GetCellFormat(realCol, style, ownPrefix, ownSuffix);
    }
    const CellKey ka = KeyOfRow(m_rows[size_t(a)].cells, realCol);
    const CellKey kb = KeyOfRow(m_rows[size_t(b)].cells, realCol);
    if (ka.units == 0 && kb.units == 0 && style != ssCustom && style != ssRaw)
        return 0; // two empty texts are equal in every built-in style
    const DateOrder localeOrder = keys ? keys->localeOrder : ExtGridSortKeys::LocaleDateOrder();

    if (style == ssAutomatic) // the first row's text decides
        style = TSortStyle(ExtGridSortKeys::AutomaticStyle(ka));
    switch (style) {
    case ssAlphabetic:
    case ssAlphaCase:
        return ExtGridSortKeys::CompareBytes(ka, kb, false);
    case ssAlphaNoCase:
        return ExtGridSortKeys::CompareBytes(ka, kb, true);
    case ssNumeric:
    case ssFinancial: {
        const bool fin = style == ssFinancial;
        return CompareDoubles(ExtGridSortKeys::NumberValue(ka, *prefix, *suffix, fin),
                              ExtGridSortKeys::NumberValue(kb, *prefix, *suffix, fin));
    }
    case ssDate:
    case ssShortDateEU:
    case ssShortDateUS: {
        const DateOrder order = style == ssDate          ? localeOrder
                                : style == ssShortDateEU ? DateOrder::DayMonthYear
                                                         : DateOrder::MonthDayYear;
        return CompareDoubles(ExtGridSortKeys::DateValue(ka, order),
                              ExtGridSortKeys::DateValue(kb, order));
    }
    case ssCustom: {
        int res = 0;
        if (OnCustomCompare)
            OnCustomCompare(ka.Text(), kb.Text(), res);
        return res;
    }
    case ssAnsiAlphaCase:
    case ssAnsiAlphaNoCase: {
        const bool noCase = style == ssAnsiAlphaNoCase;
        if (keys) {
            std::optional<QCollator>& c = noCase ? keys->collatorNoCase : keys->collator;
            if (!c) {
                c.emplace();
                c->setCaseSensitivity(noCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
            }
            return Clip(c->compare(ka.Text(), kb.Text()));
        }
        QCollator c;
        c.setCaseSensitivity(noCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return Clip(c.compare(ka.Text(), kb.Text()));
    }
    case ssRaw: {
        int res = 0;
        if (OnRawCompare)
            OnRawCompare(realCol, a, b, res);
        return res;
    }
    case ssHTML:
        return ExtGridSortKeys::CompareWithoutTags(ka, kb);
    case ssImages:
    case ssAutomatic:
        return 0;
    }
    return 0;
}

int ExtGridData::CompareCells(int realCol, int row1, int row2) {
    if (row1 < 0 || row2 < 0 || row1 >= m_rowCount || row2 >= m_rowCount)
        return 0;
    return compareForSort(realCol, row1, row2, nullptr);
}

int ExtGridData::compareSortRows(SortKeys& keys, bool indexed, int a, int b) {
    if (indexed) {
        // Each entry's top bit reverses that entry; equal rows go on to the next entry.
        int r = 0;
        for (int k = 0; k < SortIndexes.Count(); ++k) {
            const uint32_t entry = uint32_t(SortIndexes.Items(k));
            r = compareForSort(int(entry & 0x7FFFFFFFu), a, b, &keys);
            if (entry & 0x80000000u)
                r = -r;
            if (r != 0 || !SortFull)
                break;
        }
        return r;
    }
    int r = compareForSort(m_sortColumn, a, b, &keys);
    for (int c = m_sortColumn + 1; r == 0 && SortFull && c < RealColCount(); ++c)
        r = compareForSort(c, a, b, &keys);
    return r;
}

namespace {

// The grid's quicksort over row positions: middle pivot, Hoare partition, smaller side
// recursed. The compare is not a strict weak order (the automatic style is decided by the
// first text), so the scans are also kept inside the range.
template <typename T, typename After>
void QuickSort(std::vector<T>& order, int low, int high, const After& after) {
    while (low < high) {
        const T pivot = order[size_t((low + high) / 2)];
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
                QuickSort(order, low, j, after);
            low = i;
        } else {
            if (i < high)
                QuickSort(order, i, high, after);
            high = j;
        }
    }
}

} // namespace

void ExtGridData::sortRows(bool indexed) {
    const int first = m_fixedRows;
    const int last = m_rowCount - 1 - m_fixedFooters;
    if (last <= first)
        return;
    if (indexed && SortIndexes.Count() == 0)
        return;
    BeginUpdate();
    struct Done {
        ExtGridData* g;
        ~Done() { g->EndUpdate(); }
    } done{this};

    SortKeys keys;
    keys.formats.resize(size_t(RealColCount()));
    keys.columns.resize(size_t(RealColCount()));
    keys.first = first;
    keys.last = last;
    keys.localeOrder = ExtGridSortKeys::LocaleDateOrder();
    // The first sort column's keys are read once per row before the sort starts.
    const int primaryCol =
        indexed ? int(uint32_t(SortIndexes.Items(0)) & 0x7FFFFFFFu) : m_sortColumn;
    const SortKeys::Column* primary = nullptr;
    if (primaryCol >= 0 && size_t(primaryCol) < keys.formats.size()) {
        const SortKeys::Format& f =
            keys.formatOf(*this, primaryCol, SortAutoFormat ? ssAutomatic : ssAlphabetic);
        if (SortKeys::cacheable(f.style)) {
            // Ties go on to the next columns (or sort entries); the first few of them are read
            // in the same pass, while each row's buffers are at hand.
            constexpr int kTieColumnsReadAhead = 3;
            std::vector<int> cols{primaryCol};
            const bool tiesLikely = SortFull && keys.tiesLikely(*this, primaryCol);
            for (int k = 1; tiesLikely && int(cols.size()) <= kTieColumnsReadAhead; ++k) {
                const int col = indexed ? (k < SortIndexes.Count()
                                               ? TSortIndexList::ColumnOf(SortIndexes.Items(k))
                                               : -1)
                                        : m_sortColumn + k;
                if (col < 0 || col >= RealColCount())
                    break;
                if (std::find(cols.begin(), cols.end(), col) != cols.end())
                    continue;
                if (SortKeys::cacheable(
                        keys.formatOf(*this, col, SortAutoFormat ? ssAutomatic : ssAlphabetic)
                            .style))
                    cols.push_back(col);
            }
            keys.buildColumns(*this, cols, true);
            primary = &keys.columns[size_t(primaryCol)];
        }
    }

    const int afterValue = indexed || m_sortDirection == sdAscending ? 1 : -1;
    std::vector<int> order(size_t(last - first + 1));
    if (!primary) {
        for (int r = first; r <= last; ++r)
            order[size_t(r - first)] = r;
        QuickSort(order, 0, int(order.size()) - 1,
                  [&](int a, int b) { return compareSortRows(keys, indexed, a, b) == afterValue; });
    } else {
        // The first column's keys travel with the row numbers, so most comparisons read
        // neither the rows nor a table elsewhere; ties go on through the next columns. A
        // column whose rows all compare the same way carries just the one key.
        struct Item {
            double number;
            double date;
            uint32_t rank;
            int row;
            uint8_t style;
        };
        struct TextItem {
            uint32_t rank;
            int row;
        };
        struct ValueItem {
            double value;
            int row;
        };
        const bool onlyText = primary->number.empty() && primary->date.empty();
        const bool onlyNumbers = primary->rank.empty() && primary->date.empty();
        const bool onlyDates = primary->rank.empty() && primary->number.empty();
        const bool firstDescending = indexed && TSortIndexList::IsDescending(SortIndexes.Items(0));
        // Ties: the next columns, or the next sort index entries.
        // A built column answers here without the general compare's look-ups.
        auto compareColumn = [&](int col, int a, int b) {
            if (col >= 0 && size_t(col) < keys.columns.size()) {
                const SortKeys::Column& c = keys.columns[size_t(col)];
                if (c.state == SortKeys::Column::Built) {
                    ++CompareCount;
                    return keys.compare(c, a, b);
                }
            }
            return compareForSort(col, a, b, &keys);
        };
        auto compareTies = [&](int a, int b) {
            int r = 0;
            if (indexed) {
                for (int k = 1; r == 0 && k < SortIndexes.Count(); ++k) {
                    const int32_t entry = SortIndexes.Items(k);
                    r = compareColumn(TSortIndexList::ColumnOf(entry), a, b);
                    if (TSortIndexList::IsDescending(entry))
                        r = -r;
                }
                return r;
            }
            for (int c = m_sortColumn + 1; r == 0 && c < RealColCount(); ++c)
                r = compareColumn(c, a, b);
            return r;
        };
        // Sorts items whose first compare is primaryCompare, then reads the order back.
        auto sortItems = [&](auto& items, auto&& primaryCompare) {
            QuickSort(items, 0, int(items.size()) - 1, [&](const auto& a, const auto& b) {
                if (a.row == b.row)
                    return 0 == afterValue; // the pivot meets its own row
                ++CompareCount;
                int r = primaryCompare(a, b);
                if (firstDescending)
                    r = -r;
                if (r == 0 && SortFull)
                    r = compareTies(a.row, b.row);
                return r == afterValue;
            });
            for (size_t k = 0; k < items.size(); ++k)
                order[k] = items[k].row;
        };
        const size_t n = order.size();
        if (onlyText) {
            std::vector<TextItem> items(n);
            for (size_t i = 0; i < n; ++i)
                items[i] = {primary->rank[i], first + int(i)};
            sortItems(items, [](const TextItem& a, const TextItem& b) {
                return a.rank < b.rank ? -1 : a.rank > b.rank ? 1 : 0;
            });
        } else if (onlyNumbers || onlyDates) {
            const std::vector<double>& values = onlyNumbers ? primary->number : primary->date;
            std::vector<ValueItem> items(n);
            for (size_t i = 0; i < n; ++i)
                items[i] = {values[i], first + int(i)};
            sortItems(items, [](const ValueItem& a, const ValueItem& b) {
                return CompareDoubles(a.value, b.value);
            });
        } else {
            std::vector<Item> items(n);
            for (size_t i = 0; i < n; ++i) {
                Item& item = items[i];
                item.row = first + int(i);
                item.style =
                    primary->style == ssAutomatic ? primary->autoStyle[i] : uint8_t(primary->style);
                item.rank = primary->rank.empty() ? 0 : primary->rank[i];
                item.number = primary->number.empty() ? 0 : primary->number[i];
                item.date = primary->date.empty() ? 0 : primary->date[i];
            }
            sortItems(items, [](const Item& a, const Item& b) {
                if (SortKeys::isText(a.style))
                    return a.rank < b.rank ? -1 : a.rank > b.rank ? 1 : 0;
                if (SortKeys::isNumber(a.style))
                    return CompareDoubles(a.number, b.number);
                return CompareDoubles(a.date, b.date);
            });
        }
    }

    // Column 0 keeps its texts in place when only normal cells are sorted.
    std::vector<QString> firstColumn;
    const bool keepFirst = !indexed && SortNormalCellsOnly && m_fixedCols > 0;
    if (keepFirst)
        for (int r = first; r <= last; ++r)
            firstColumn.push_back(Cells(0, r));

    // The rows move into their places along the cycles of the permutation, in place: a second
    // array of rows would cost its pages on every sort.
    int newCurrent = m_row;
    std::vector<bool> placed(order.size());
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        RowData held = std::move(m_rows[size_t(first) + start]);
        size_t at = start;
        for (;;) {
            placed[at] = true;
            const size_t from = size_t(order[at] - first);
            if (order[at] == m_row)
                newCurrent = first + int(at);
            if (from == start) {
                m_rows[size_t(first) + at] = std::move(held);
                break;
            }
            __builtin_prefetch(&m_rows[size_t(order[from])]);
            m_rows[size_t(first) + at] = std::move(m_rows[size_t(first) + from]);
            at = from;
        }
    }
    m_row = newCurrent; // the current row stays on its content
    if (keepFirst)
        for (int r = first; r <= last; ++r)
            m_rows[size_t(r)].cells.Set(0, firstColumn[size_t(r - first)]);
    notify(pendRows | pendSizes | pendCurrent);
}

void ExtGridData::QSort() {
    sortRows(false);
}

void ExtGridData::QSortIndexed() {
    sortRows(true);
}

void ExtGridData::SetSortColumn(int realCol) {
    m_sortColumn = std::max(realCol, 0);
    notify(pendAppearance);
}

bool ExtGridData::SortByTitleClick(int realCol, bool shift) {
    if (m_fixedRows <= 0 || !SortShow || m_rowCount <= 2 || realCol < 0)
        return false;
    bool doSort = true;
    if (OnCanSort)
        OnCanSort(realCol, doSort);
    if (!doSort)
        return false;
    QElapsedTimer timer;
    timer.start();
    if (SortIndexShow) {
        if (shift) {
            if (SortIndexes.FindIndex(realCol) < 0)
                SortIndexes.AddIndex(realCol, true);
            else
                SortIndexes.ToggleIndex(realCol);
        } else if (SortIndexes.Count() == 1 && SortIndexes.FindIndex(realCol) == 0) {
            SortIndexes.ToggleIndex(realCol);
        } else {
            SortIndexes.Clear();
            SortIndexes.AddIndex(realCol, true);
        }
        QSortIndexed();
    } else {
        if (realCol == m_sortColumn) {
            m_sortDirection = m_sortDirection == sdAscending ? sdDescending : sdAscending;
        } else {
            m_sortColumn = realCol;
            m_sortDirection = sdAscending;
        }
        QSort();
    }
    LastSortTime = int(timer.elapsed());
    notify(pendAppearance);
    if (OnClickSort)
        OnClickSort(m_sortColumn);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Dates

QDateTime ExtGridData::Dates(int realCol, int row) const {
    const QString text = Cells(realCol, row);
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    CellKey k;
    k.wide = true;
    k.data = utf16.constData();
    k.units = uint32_t(text.size());
    const double value = ExtGridSortKeys::DateValue(k, ExtGridSortKeys::LocaleDateOrder());
    if (value == 0)
        throw EExtGridError(QStringLiteral("'%1' is not a valid date").arg(text));
    const qint64 days = qint64(std::floor(value));
    const int seconds = int(std::lround((value - double(days)) * 86400.0));
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime(0, 0)).addSecs(seconds);
}

void ExtGridData::SetDates(int realCol, int row, const QDateTime& value) {
    QString format;
    switch (ExtGridSortKeys::LocaleDateOrder()) {
    case DateOrder::DayMonthYear:
        format = QStringLiteral("dd/MM/yyyy");
        break;
    case DateOrder::MonthDayYear:
        format = QStringLiteral("MM/dd/yyyy");
        break;
    case DateOrder::YearMonthDay:
        format = QStringLiteral("yyyy/MM/dd");
        break;
    }
    if (value.time() != QTime(0, 0))
        format += QStringLiteral(" hh:mm:ss");
    SetCells(realCol, row, value.toString(format));
}
