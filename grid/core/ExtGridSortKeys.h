// Internal to the grid core: reading a stored cell as a sort key without building a QString,
// and the conversions the compare styles need. Unreadable numbers and dates read as 0.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace ExtGridSortKeys {

// A cell's characters inside its row buffer: Windows-1252 bytes, or UTF-16 units when wide.
struct CellKey {
    const char* data = nullptr;
    uint32_t units = 0;
    bool wide = false;

    // Character i in byte order: the Windows-1252 byte, or 0x100 + code for others.
    unsigned Unit(uint32_t i) const {
        return wide ? WideUnit(i) : static_cast<unsigned char>(data[i]);
    }
    unsigned WideUnit(uint32_t i) const;
    QString Text() const;
};

enum class DateOrder : uint8_t { DayMonthYear, MonthDayYear, YearMonthDay };

// Byte order of two texts (-1, 0, 1); upperAscii folds "a" to "z" only.
int CompareBytes(const CellKey& a, const CellKey& b, bool upperAscii);
// The rank of each key in byte order (CompareBytes without folding): keys rank equal exactly
// when they are equal, and a lower rank means an earlier key. Comparing two ranks therefore
// answers what CompareBytes would, without touching the texts again.
std::vector<uint32_t> RankInByteOrder(const std::vector<CellKey>& keys);
// Byte order with every "<" up to the next ">" left out.
int CompareWithoutTags(const CellKey& a, const CellKey& b);

// Whether the automatic style takes the text as a number (2), a date (3) or text (1).
uint8_t AutomaticStyle(const CellKey& k);
// A number of the numeric styles: prefix and suffix cut out, thousands separators removed for
// the financial style, the locale decimal separator read as "."; empty and unreadable give 0.
double NumberValue(const CellKey& k, const QString& prefix, const QString& suffix, bool financial);
// Days since 30 December 1899 plus the day fraction; 0 when the text is no date.
// Two-digit years up to 25 are 20xx, above 25 19xx; longer years stand as written.
double DateValue(const CellKey& k, DateOrder order);
// The day order of the system's short date format.
DateOrder LocaleDateOrder();

} // namespace ExtGridSortKeys
