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

using ExtGridSortKeys::CellKey;
using ExtGridSortKeys::DateOrder;

namespace {

// Builds a sort key that refers to the cell's stored text in col. units counts characters: the
// byte length is halved for a wide buffer and taken as is otherwise. An empty cell gives a default
// key.
CellKey KeyOfRow(const ExtGridRow::CellBuffer& cells, int col) {
    CellKey k;
    if (cells.IsEmpty(col))
        return k;
    k.wide = cells.wide;
    k.data = cells.Data(col);
    k.units = cells.ByteLength(col) / (cells.wide ? 2 : 1);
    return k;
}

// Collator results are cut to -1, 0 or 1 because the sort tests results for equality with 1 or -1
// and negates them for descending entries.
int Clip(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Returns only -1, 0 or 1; a NaN compares equal to anything.
int CompareDoubles(double a, double b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

// Everything one sort needs to know, fixed for the length of the sort.
struct TExtGridData::SortKeys {
    // One column's style, prefix and suffix from GetCellFormat, read once per sort and reused by
    // every compare.
    struct Format {
        bool asked = false;
        TSortStyle style = ssAutomatic;
        QString prefix, suffix;
    };
    // Per-row values for the first sort column, filled only for normal rows. head packs eight
    // character units after the shared prefix, one byte each. headValid is false when any of those
    // units does not fit in a byte, and then head is ignored.
    struct Precomputed {
        CellKey key;
        uint64_t head = 0; // first eight characters, big-endian, for a quick first look
        bool headValid = false;
        uint8_t autoStyle = 1;
        double number = 0;
        double date = 0;
    };
    // Sized to RealColCount(); a column outside that range asks for its format on every compare.
    std::vector<Format> formats; // by real column, asked on first use
    DateOrder localeOrder = DateOrder::DayMonthYear;
    // Each is created on first use of a collating style and kept for the rest of the sort.
    std::optional<QCollator> collator, collatorNoCase;
    // Keys of the first sort column by row position (rows stay put until the sort ends).
    int primaryCol = -1;
    std::vector<Precomputed> primary;
    bool havePrimaryNumbers = false, havePrimaryDates = false;
};

// Compares column realCol of rows a and b and returns -1, 0 or 1. With keys, formats, collators
// and the first column's precomputed values come from the cache. With null keys, everything is
// read fresh on each call. CompareCount counts every call.
int TExtGridData::CompareForSort(int realCol, int a, int b, SortKeys* keys) {
    ++CompareCount;
    TSortStyle style = SortAutoFormat ? ssAutomatic : ssAlphabetic;
    QString ownPrefix, ownSuffix;
    const QString* prefix = &ownPrefix;
    const QString* suffix = &ownSuffix;
    // GetCellFormat may replace the default style and set the prefix and suffix passed to number
    // reading; the cached result serves every later pair.
    if (keys && realCol >= 0 && size_t(realCol) < keys->formats.size()) {
        SortKeys::Format& f = keys->formats[size_t(realCol)];
        if (!f.asked) {
            f.style = style;
            GetCellFormat(realCol, f.style, f.prefix, f.suffix);
            f.asked = true;
        }
        style = f.style;
        prefix = &f.prefix;
        suffix = &f.suffix;
    } else {
        GetCellFormat(realCol, style, ownPrefix, ownSuffix);
    }
    // Precomputed values apply only to the primary column, and only when they were built.
    const bool usePrimary = keys && keys->primaryCol == realCol && !keys->primary.empty();
    auto pre = [&](int row) -> const SortKeys::Precomputed& { return keys->primary[size_t(row)]; };
    if (usePrimary) {
        // The first sort column compares from its keys, without touching the rows.
        const SortKeys::Precomputed& pa = pre(a);
        const SortKeys::Precomputed& pb = pre(b);
        // In automatic style, row a's own detected style decides for the pair.
        const TSortStyle resolved = style == ssAutomatic ? TSortStyle(pa.autoStyle) : style;
        if (resolved == ssAlphabetic || resolved == ssAlphaCase) {
            // Different heads already order the keys by their first eight units after the shared
            // prefix; equal or invalid heads fall back to a full byte compare.
            if (pa.headValid && pb.headValid && pa.head != pb.head)
                return pa.head < pb.head ? -1 : 1;
            return ExtGridSortKeys::CompareBytes(pa.key, pb.key, false);
        }
        // Numbers and dates are used only if they were computed; otherwise the compare goes on to
        // read the rows.
        if ((resolved == ssNumeric || resolved == ssFinancial) && keys->havePrimaryNumbers)
            return CompareDoubles(pa.number, pb.number);
        if ((resolved == ssDate || resolved == ssShortDateEU || resolved == ssShortDateUS) &&
            keys->havePrimaryDates)
            return CompareDoubles(pa.date, pb.date);
    }
    const CellKey ka = KeyOfRow(rows_[size_t(a)].cells, realCol);
    const CellKey kb = KeyOfRow(rows_[size_t(b)].cells, realCol);
    if (ka.units == 0 && kb.units == 0 && style != ssCustom && style != ssRaw)
        return 0; // two empty texts are equal in every built-in style
    const DateOrder localeOrder = keys ? keys->localeOrder : ExtGridSortKeys::LocaleDateOrder();

    // The first argument's text picks the style for the whole pair.
    if (style == ssAutomatic) // the first row's text decides
        style = TSortStyle(usePrimary ? pre(a).autoStyle : ExtGridSortKeys::AutomaticStyle(ka));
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
        // ssDate uses the locale's order; the two short date styles force day-month-year or
        // month-day-year.
        const DateOrder order = style == ssDate          ? localeOrder
                                : style == ssShortDateEU ? DateOrder::DayMonthYear
                                                         : DateOrder::MonthDayYear;
        return CompareDoubles(ExtGridSortKeys::DateValue(ka, order),
                              ExtGridSortKeys::DateValue(kb, order));
    }
    // With no handler the result stays 0, so the rows count as equal.
    case ssCustom: {
        int res = 0;
        if (OnCustomCompare)
            OnCustomCompare(ka.Text(), kb.Text(), res);
        return res;
    }
    case ssAnsiAlphaCase:
    case ssAnsiAlphaNoCase: {
        const bool noCase = style == ssAnsiAlphaNoCase;
        // Without keys, a collator is built for this single compare.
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
    // The raw handler receives row indexes rather than texts; without a handler the result stays
    // 0.
    case ssRaw: {
        int res = 0;
        if (OnRawCompare)
            OnRawCompare(realCol, a, b, res);
        return res;
    }
    // HTML texts compare with their tags left out; images compare equal.
    case ssHTML:
        return ExtGridSortKeys::CompareWithoutTags(ka, kb);
    case ssImages:
    case ssAutomatic:
        return 0;
    }
    return 0;
}

// Bounds-checked compare of two rows in realCol outside a sort, with no cache; out-of-range rows
// compare equal.
int TExtGridData::CompareCells(int realCol, int row1, int row2) {
    if (row1 < 0 || row2 < 0 || row1 >= rowCount_ || row2 >= rowCount_)
        return 0;
    return CompareForSort(realCol, row1, row2, nullptr);
}

// Orders rows a and b over all sort columns. In the plain mode no direction is applied here;
// SortRows applies sortDirection_ through its after test.
int TExtGridData::CompareSortRows(SortKeys& keys, bool indexed, int a, int b) {
    if (indexed) {
        // Each entry's top bit reverses that entry; equal rows go on to the next entry.
        int r = 0;
        for (int k = 0; k < SortIndexes.Count(); ++k) {
            // The low 31 bits hold the real column: 0x80000003 sorts column 3 descending.
            const uint32_t entry = uint32_t(SortIndexes.Items(k));
            r = CompareForSort(int(entry & 0x7FFFFFFFu), a, b, &keys);
            if (entry & 0x80000000u)
                r = -r;
            // Without SortFull only the first entry is compared.
            if (r != 0 || !SortFull)
                break;
        }
        return r;
    }
    // Ties go on to the columns right of sortColumn_, but only with SortFull.
    int r = CompareForSort(sortColumn_, a, b, &keys);
    for (int c = sortColumn_ + 1; r == 0 && SortFull && c < RealColCount(); ++c)
        r = CompareForSort(c, a, b, &keys);
    return r;
}

namespace {

// The grid's quicksort over row positions: middle pivot, Hoare partition, smaller side
// recursed. The compare is not a strict weak order (the automatic style is decided by the
// first text), so the scans are also kept inside the range.
template <typename T, typename After>
void QuickSort(std::vector<T>& order, int low, int high, const After& after) {
    // The larger side is handled by this loop and only the smaller one recursed, so recursion
    // depth stays logarithmic. after(x, y) is true when x belongs after y.
    while (low < high) {
        // The pivot is copied, since the swaps below can move the element in the middle slot.
        const T pivot = order[size_t((low + high) / 2)];
        int i = low, j = high;
        do {
            // The i < high and j > low bounds keep both scans in range even when the compare is
            // inconsistent.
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

// Sorts the normal rows between the fixed rows and the footers, by sortColumn_ and sortDirection_
// or, when indexed, by the SortIndexes entries. Fewer than two normal rows, or an empty index list
// in indexed mode, leave the grid as it is.
void TExtGridData::SortRows(bool indexed) {
    const int first = fixedRows_;
    const int last = rowCount_ - 1 - fixedFooters_;
    if (last <= first)
        return;
    if (indexed && SortIndexes.Count() == 0)
        return;
    BeginUpdate();
    // EndUpdate runs on every exit, including a throw from a compare or a handler.
    struct Done {
        TExtGridData* g;
        ~Done() { g->EndUpdate(); }
    } done{this};

    SortKeys keys;
    keys.formats.resize(size_t(RealColCount()));
    keys.localeOrder = ExtGridSortKeys::LocaleDateOrder();
    // Keys of the first sort column, read once per row.
    keys.primaryCol = indexed ? int(uint32_t(SortIndexes.Items(0)) & 0x7FFFFFFFu) : sortColumn_;
    if (keys.primaryCol >= 0 && size_t(keys.primaryCol) < keys.formats.size()) {
        SortKeys::Format& f = keys.formats[size_t(keys.primaryCol)];
        f.style = SortAutoFormat ? ssAutomatic : ssAlphabetic;
        GetCellFormat(keys.primaryCol, f.style, f.prefix, f.suffix);
        f.asked = true;
        const bool automatic = f.style == ssAutomatic;
        const bool numeric = f.style == ssNumeric || f.style == ssFinancial;
        const bool dated =
            f.style == ssDate || f.style == ssShortDateEU || f.style == ssShortDateUS;
        // Sized to all rows so a row index reads its entry directly; fixed and footer entries stay
        // default.
        keys.primary.resize(rows_.size());
        for (int r = first; r <= last; ++r)
            keys.primary[size_t(r)].key = KeyOfRow(rows_[size_t(r)].cells, keys.primaryCol);
        // The head is taken after the characters every key shares, so that keys with a common
        // start ("Re: ...") still differ in it.
        uint32_t common = keys.primary[size_t(first)].key.units;
        const CellKey& firstKey = keys.primary[size_t(first)].key;
        // common starts at the first key's length and shrinks to the prefix shared with each other
        // key, stopping at 0. Example: "Re: apple" and "Re: box" share 4 units, so their heads
        // start at "a" and "b".
        for (int r = first + 1; r <= last && common > 0; ++r) {
            const CellKey& k = keys.primary[size_t(r)].key;
            uint32_t i = 0;
            const uint32_t n = std::min(common, k.units);
            while (i < n && k.Unit(i) == firstKey.Unit(i))
                ++i;
            common = i;
        }
        for (int r = first; r <= last; ++r) {
            SortKeys::Precomputed& p = keys.primary[size_t(r)];
            p.headValid = true;
            // Units past a key's end pack as 0, so a shorter key gets a smaller head. Each unit
            // shifts in one byte, leaving the first unit in the top byte, so integer order follows
            // unit order.
            for (uint32_t i = common; i < common + 8; ++i) {
                const unsigned u = i < p.key.units ? p.key.Unit(i) : 0;
                p.headValid = p.headValid && u < 0x100;
                p.head = (p.head << 8) | (u & 0xFF);
            }
        }
        // Numbers are read for automatic and numeric styles. In automatic style, dates are also
        // read in locale order, but only when some row needs them.
        if (automatic || numeric || dated) {
            const DateOrder order = f.style == ssShortDateEU   ? DateOrder::DayMonthYear
                                    : f.style == ssShortDateUS ? DateOrder::MonthDayYear
                                                               : keys.localeOrder;
            keys.havePrimaryNumbers = automatic || numeric;
            keys.havePrimaryDates = dated;
            bool anyDate = false;
            for (int r = first; r <= last; ++r) {
                SortKeys::Precomputed& p = keys.primary[size_t(r)];
                const CellKey& k = p.key;
                if (automatic) {
                    p.autoStyle = ExtGridSortKeys::AutomaticStyle(k);
                    anyDate = anyDate || p.autoStyle == 3;
                }
                if (keys.havePrimaryNumbers)
                    p.number =
                        ExtGridSortKeys::NumberValue(k, f.prefix, f.suffix, f.style == ssFinancial);
                if (dated)
                    p.date = ExtGridSortKeys::DateValue(k, order);
            }
            if (automatic && anyDate) {
                for (int r = first; r <= last; ++r)
                    keys.primary[size_t(r)].date =
                        ExtGridSortKeys::DateValue(keys.primary[size_t(r)].key, keys.localeOrder);
                keys.havePrimaryDates = true;
            }
        }
    }

    // Indexed sorts carry direction in each entry, so only the plain sort uses sortDirection_; -1
    // reverses every after test.
    const int afterValue = indexed || sortDirection_ == sdAscending ? 1 : -1;
    std::vector<int> order(size_t(last - first + 1));
    if (keys.primary.empty()) {
        for (int r = first; r <= last; ++r)
            order[size_t(r - first)] = r;
        QuickSort(order, 0, int(order.size()) - 1,
                  [&](int a, int b) { return CompareSortRows(keys, indexed, a, b) == afterValue; });
    } else {
        // The first column's keys travel with the row numbers, so most comparisons read
        // neither the rows nor a table elsewhere; ties go on through the rows.
        struct Item {
            uint64_t head;
            double number;
            double date;
            int row;
            uint8_t style;
            bool headValid;
        };
        const SortKeys::Format& f = keys.formats[size_t(keys.primaryCol)];
        std::vector<Item> items(order.size());
        for (int r = first; r <= last; ++r) {
            const SortKeys::Precomputed& p = keys.primary[size_t(r)];
            // The style is resolved per row: the column's fixed style, or the row's own automatic
            // style.
            const uint8_t style = f.style == ssAutomatic ? p.autoStyle : uint8_t(f.style);
            items[size_t(r - first)] = {p.head, p.number, p.date, r, style, p.headValid};
        }
        // Only the first entry's direction applies here; later entries flip their own results
        // below.
        const bool firstDescending = indexed && TSortIndexList::IsDescending(SortIndexes.Items(0));
        auto primaryCompare = [&](const Item& a, const Item& b) -> int {
            ++CompareCount;
            // The alphabetic, numeric and date cases decide from the items alone; every other
            // style, and missing numbers or dates, go to CompareForSort.
            switch (a.style) {
            case ssAlphabetic:
            case ssAlphaCase:
                if (a.headValid && b.headValid && a.head != b.head)
                    return a.head < b.head ? -1 : 1;
                return ExtGridSortKeys::CompareBytes(keys.primary[size_t(a.row)].key,
                                                     keys.primary[size_t(b.row)].key, false);
            case ssNumeric:
            case ssFinancial:
                if (keys.havePrimaryNumbers)
                    return CompareDoubles(a.number, b.number);
                break;
            case ssDate:
            case ssShortDateEU:
            case ssShortDateUS:
                if (keys.havePrimaryDates)
                    return CompareDoubles(a.date, b.date);
                break;
            default:
                break;
            }
            --CompareCount; // counted again by the general compare
            return CompareForSort(keys.primaryCol, a.row, b.row, &keys);
        };
        auto compareItems = [&](const Item& a, const Item& b) {
            // Custom and raw handlers still see a row compared with itself.
            if (a.row == b.row && f.style != ssCustom && f.style != ssRaw)
                return 0; // the pivot meets its own row
            int r = primaryCompare(a, b);
            if (firstDescending)
                r = -r;
            if (r != 0 || !SortFull)
                return r;
            // Ties: the next columns, or the next sort index entries.
            if (indexed) {
                for (int k = 1; r == 0 && k < SortIndexes.Count(); ++k) {
                    const int32_t entry = SortIndexes.Items(k);
                    r = CompareForSort(TSortIndexList::ColumnOf(entry), a.row, b.row, &keys);
                    if (TSortIndexList::IsDescending(entry))
                        r = -r;
                }
                return r;
            }
            for (int c = sortColumn_ + 1; r == 0 && c < RealColCount(); ++c)
                r = CompareForSort(c, a.row, b.row, &keys);
            return r;
        };
        QuickSort(items, 0, int(items.size()) - 1,
                  [&](const Item& a, const Item& b) { return compareItems(a, b) == afterValue; });
        for (size_t k = 0; k < items.size(); ++k)
            order[k] = items[k].row;
    }

    // Column 0 keeps its texts in place when only normal cells are sorted.
    std::vector<QString> firstColumn;
    // Column 0's texts are saved by position and written back after the rows move, so only the
    // other cells are reordered; indexed sorts skip this.
    const bool keepFirst = !indexed && SortNormalCellsOnly && fixedCols_ > 0;
    if (keepFirst)
        for (int r = first; r <= last; ++r)
            firstColumn.push_back(Cells(0, r));

    std::vector<RowData> sorted;
    sorted.reserve(order.size());
    int newCurrent = row_;
    // order[k] is the old row that goes to position first + k. The current row moves with its
    // content; a current row outside the normal range stays.
    for (size_t k = 0; k < order.size(); ++k) {
        sorted.push_back(std::move(rows_[size_t(order[k])]));
        if (order[k] == row_)
            newCurrent = first + int(k);
    }
    // The rows are moved back only into first..last, so fixed rows and footers are not touched.
    std::move(sorted.begin(), sorted.end(), rows_.begin() + first);
    row_ = newCurrent; // the current row stays on its content
    if (keepFirst)
        for (int r = first; r <= last; ++r)
            rows_[size_t(r)].cells.Set(0, firstColumn[size_t(r - first)]);
    Notify(pendRows | pendSizes | pendCurrent);
}

void TExtGridData::QSort() {
    SortRows(false);
}

void TExtGridData::QSortIndexed() {
    SortRows(true);
}

// A negative column becomes 0; no sort runs here.
void TExtGridData::SetSortColumn(int realCol) {
    sortColumn_ = std::max(realCol, 0);
    Notify(pendAppearance);
}

// Sorts on a title click only when there is a fixed title row, SortShow is set and more than two
// rows exist; OnCanSort may veto. Returns true only when a sort ran.
bool TExtGridData::SortByTitleClick(int realCol, bool shift) {
    if (fixedRows_ <= 0 || !SortShow || rowCount_ <= 2 || realCol < 0)
        return false;
    bool doSort = true;
    if (OnCanSort)
        OnCanSort(realCol, doSort);
    if (!doSort)
        return false;
    QElapsedTimer timer;
    timer.start();
    if (SortIndexShow) {
        // Shift adds realCol as a new entry or toggles an entry already present. A plain click on
        // the only entry toggles it. Any other plain click replaces the list with this one column.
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
        // Clicking the current sort column flips its direction; a new column starts ascending.
        if (realCol == sortColumn_) {
            sortDirection_ = sortDirection_ == sdAscending ? sdDescending : sdAscending;
        } else {
            sortColumn_ = realCol;
            sortDirection_ = sdAscending;
        }
        QSort();
    }
    // Stored in milliseconds, as elapsed() returns.
    LastSortTime = int(timer.elapsed());
    Notify(pendAppearance);
    if (OnClickSort)
        OnClickSort(sortColumn_);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Dates

QDateTime TExtGridData::Dates(int realCol, int row) const {
    // The text is copied into a UTF-16 byte buffer so it can pass as a wide key to the sort's own
    // date reader; utf16 must outlive k.
    const QString text = Cells(realCol, row);
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    CellKey k;
    k.wide = true;
    k.data = utf16.constData();
    k.units = uint32_t(text.size());
    const double value = ExtGridSortKeys::DateValue(k, ExtGridSortKeys::LocaleDateOrder());
    // A value of 0 is taken as unreadable text and throws.
    if (value == 0)
        throw EExtGridError(QStringLiteral("'%1' is not a valid date").arg(text));
    // The whole part counts days from the base day and the fraction is part of a day: 1.5 gives
    // the next day at 12:00. floor keeps negative values right: -0.25 gives days -1 plus 0.75 of a
    // day, which is 18:00 on the day before the base.
    const qint64 days = qint64(std::floor(value));
    const int seconds = int(std::lround((value - double(days)) * 86400.0));
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime(0, 0)).addSecs(seconds);
}

void TExtGridData::SetDates(int realCol, int row, const QDateTime& value) {
    QString format;
    // The date part follows the locale's day order, the same order Dates reads with.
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
    // A time is added only when it is not midnight, so pure dates stay short.
    if (value.time() != QTime(0, 0))
        format += QStringLiteral(" hh:mm:ss");
    SetCells(realCol, row, value.toString(format));
}
