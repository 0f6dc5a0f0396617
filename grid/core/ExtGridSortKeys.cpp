// Sort keys read straight from the row buffers.
#include "ExtGridSortKeys.h"

#include "Cp1252.h"
#include "ExtUtil.h"

#include <QDate>
#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace ExtGridSortKeys {

unsigned CellKey::WideUnit(uint32_t i) const {
    char16_t u;
    std::memcpy(&u, data + size_t(i) * 2, 2);
    if (u < 0x80)
        return u;
    const char b = Cp1252::FromUnicode(u);
    if (b != '?' || u == u'?')
        return static_cast<unsigned char>(b);
    return 0x100u + u;
}

QString CellKey::Text() const {
    if (!wide)
        return Cp1252::Decode(QByteArrayView(data, qsizetype(units)));
    QString out(qsizetype(units), Qt::Uninitialized);
    std::memcpy(out.data(), data, size_t(units) * 2);
    return out;
}

namespace {

int Sign(int64_t v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

unsigned FoldAscii(unsigned u) {
    return u >= 'a' && u <= 'z' ? u - 32 : u;
}

bool IsDigit(unsigned u) {
    return u >= '0' && u <= '9';
}

} // namespace

int CompareBytes(const CellKey& a, const CellKey& b, bool upperAscii) {
    const uint32_t n = a.units < b.units ? a.units : b.units;
    if (!a.wide && !b.wide && !upperAscii) {
        const int r = n ? std::memcmp(a.data, b.data, n) : 0;
        if (r != 0)
            return r < 0 ? -1 : 1;
        return Sign(int64_t(a.units) - int64_t(b.units));
    }
    for (uint32_t i = 0; i < n; ++i) {
        unsigned x = a.Unit(i), y = b.Unit(i);
        if (upperAscii) {
            x = FoldAscii(x);
            y = FoldAscii(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return Sign(int64_t(a.units) - int64_t(b.units));
}

namespace {

// Ranks from keys already put in order: equal neighbours share a rank.
template <class Equal>
std::vector<uint32_t> RanksOfOrder(const std::vector<uint32_t>& order, size_t count,
                                   Equal&& equal) {
    std::vector<uint32_t> rank(count);
    uint32_t r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && !equal(order[i - 1], order[i]))
            ++r;
        rank[order[i]] = r;
    }
    return rank;
}

} // namespace

std::vector<uint32_t> RankInByteOrder(const std::vector<CellKey>& keys) {
    const size_t n = keys.size();
    // The keys' characters side by side in one block, one byte each; a character without a
    // byte (wide rows only) sends all keys the slower way.
    size_t total = 0;
    for (const CellKey& k : keys)
        total += k.units;
    bool bytesOnly = true;
    std::string block;
    std::vector<uint32_t> begin(n), length(n);
    if (total <= UINT32_MAX) {
        block.resize(total);
        size_t at = 0;
        for (size_t i = 0; i < n && bytesOnly; ++i) {
            if (i + 12 < n)
                __builtin_prefetch(keys[i + 12].data); // the texts lie all over the heap
            const CellKey& k = keys[i];
            begin[i] = uint32_t(at);
            length[i] = k.units;
            if (!k.wide) {
                if (k.units)
                    std::memcpy(block.data() + at, k.data, k.units);
            } else {
                for (uint32_t u = 0; u < k.units && bytesOnly; ++u) {
                    const unsigned unit = k.WideUnit(u);
                    bytesOnly = unit < 0x100;
                    block[at + u] = char(unit);
                }
            }
            at += k.units;
        }
    } else {
        bytesOnly = false;
    }
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = uint32_t(i);
    if (!bytesOnly) {
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return CompareBytes(keys[a], keys[b], false) < 0;
        });
        return RanksOfOrder(order, n, [&](uint32_t a, uint32_t b) {
            return CompareBytes(keys[a], keys[b], false) == 0;
        });
    }

    // Most significant digit first, fifteen bytes a digit: the digit holds the next fifteen
    // bytes (zeros past the end) and, in its last byte, how many of them the key really has,
    // so a key that ends sorts before every longer key it begins. Keys that share a whole
    // digit are sorted again on the next one; each pass over a key uses up fifteen of its bytes.
    constexpr uint32_t kDigitBytes = 15;
    block.append(size_t(16), '\0'); // the loads below may read past the last key
    auto load = [&](size_t at) {    // eight bytes, the first one the most significant
        return uint64_t(qFromBigEndian<quint64>(block.data() + at));
    };
    auto firstBytes = [](uint64_t v, uint32_t count) { // keeps the first count (< 8) bytes
        return count == 0 ? 0 : v & (~uint64_t(0) << (64 - 8 * count));
    };
    struct Entry {
        uint64_t high, low;
        uint32_t key;
    };
    std::vector<Entry> entries(n);
    for (size_t i = 0; i < n; ++i)
        entries[i].key = uint32_t(i);
    struct Range {
        size_t first, last; // [first, last)
        uint32_t depth;
    };
    std::vector<Range> work{{0, n, 0}};
    while (!work.empty()) {
        const Range range = work.back();
        work.pop_back();
        for (size_t i = range.first; i < range.last; ++i) {
            Entry& e = entries[i];
            const uint32_t left = length[e.key] - range.depth;
            const uint32_t take = left < kDigitBytes ? left : kDigitBytes;
            const size_t at = size_t(begin[e.key]) + range.depth;
            if (take >= 8) {
                e.high = load(at);
                e.low = firstBytes(load(at + 8), take - 8) | take;
            } else {
                e.high = firstBytes(load(at), take);
                e.low = take;
            }
        }
        std::sort(entries.begin() + ptrdiff_t(range.first), entries.begin() + ptrdiff_t(range.last),
                  [](const Entry& a, const Entry& b) {
                      return a.high != b.high ? a.high < b.high : a.low < b.low;
                  });
        for (size_t i = range.first; i < range.last;) {
            size_t j = i + 1;
            while (j < range.last && entries[j].high == entries[i].high &&
                   entries[j].low == entries[i].low)
                ++j;
            if (j - i > 1 && (entries[i].low & 0xFF) == kDigitBytes)
                work.push_back({i, j, range.depth + kDigitBytes});
            i = j;
        }
    }
    for (size_t i = 0; i < n; ++i)
        order[i] = entries[i].key;
    return RanksOfOrder(order, n, [&](uint32_t a, uint32_t b) {
        return length[a] == length[b] &&
               (length[a] == 0 ||
                std::memcmp(block.data() + begin[a], block.data() + begin[b], length[a]) == 0);
    });
}

int CompareWithoutTags(const CellKey& a, const CellKey& b) {
    uint32_t i = 0, j = 0;
    auto skipTags = [](const CellKey& k, uint32_t& p) {
        while (p < k.units && k.Unit(p) == '<') {
            uint32_t q = p + 1;
            while (q < k.units && k.Unit(q) != '>')
                ++q;
            p = q < k.units ? q + 1 : k.units;
        }
    };
    for (;;) {
        skipTags(a, i);
        skipTags(b, j);
        const bool endA = i >= a.units, endB = j >= b.units;
        if (endA || endB)
            return endA && endB ? 0 : endA ? -1 : 1;
        const unsigned x = a.Unit(i++), y = b.Unit(j++);
        if (x != y)
            return x < y ? -1 : 1;
    }
}

uint8_t AutomaticStyle(const CellKey& k) {
    // Only texts made of digits, "-", "," and "." can classify as numbers: look before decoding.
    bool numberChars = true;
    for (uint32_t i = 0; i < k.units && numberChars; ++i) {
        const unsigned u = k.Unit(i);
        numberChars = IsDigit(u) || u == '-' || u == ',' || u == '.';
    }
    if (numberChars) {
        const QString text = k.Text();
        if (ExtUtil::ClassifyNumberText(text) < ExtUtil::nkText)
            return 2;
    }
    // A date has a "/" after its first character that is not its last, digits on both sides.
    if (!k.wide) {
        const char* const data = k.data;
        for (uint32_t i = 1; i + 1 < k.units;) {
            const void* slash = std::memchr(data + i, '/', k.units - 1 - i);
            if (!slash)
                break;
            i = uint32_t(static_cast<const char*>(slash) - data);
            if (IsDigit(static_cast<unsigned char>(data[i - 1])) &&
                IsDigit(static_cast<unsigned char>(data[i + 1])))
                return 3;
            ++i;
        }
        return 1;
    }
    for (uint32_t i = 1; i + 1 < k.units; ++i)
        if (k.Unit(i) == '/' && IsDigit(k.Unit(i - 1)) && IsDigit(k.Unit(i + 1)))
            return 3;
    return 1;
}

namespace {

bool ParseDouble(const std::string& s, double& value) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    if (b == e) {
        value = 0;
        return true;
    }
    if (s[b] == '+')
        ++b;
    const auto [end, ec] = std::from_chars(s.data() + b, s.data() + e, value);
    return ec == std::errc() && end == s.data() + e && std::isfinite(value);
}

} // namespace

namespace {

// The value of a short run of ASCII digits with an optional leading "-", the commonest number
// cell, read without the general path's copy; false for anything else. Fifteen digits or fewer
// are exact in a double, as the general path reads them.
bool PlainIntegerValue(const CellKey& k, double& value) {
    if (k.wide || k.units == 0 || k.units > 15)
        return false;
    const bool negative = k.data[0] == '-';
    uint32_t i = negative ? 1 : 0;
    if (i == k.units)
        return false;
    int64_t v = 0;
    for (; i < k.units; ++i) {
        const unsigned u = static_cast<unsigned char>(k.data[i]);
        if (!IsDigit(u))
            return false;
        v = v * 10 + int64_t(u - '0');
    }
    value = negative ? -double(v) : double(v);
    return true;
}

} // namespace

double NumberValue(const CellKey& k, const QString& prefix, const QString& suffix, bool financial) {
    double plain = 0;
    if (prefix.isEmpty() && suffix.isEmpty() && PlainIntegerValue(k, plain))
        return plain;
    const ExtUtil::NumberSeparators seps = ExtUtil::LocaleSeparators();
    std::string ascii;
    auto addChar = [&](unsigned u) {
        if (financial && u == seps.thousands.unicode())
            return;
        if (u == seps.decimal.unicode())
            u = '.';
        ascii.push_back(u < 0x80 ? char(u) : '\x7f'); // anything else makes it unreadable
    };
    if (prefix.isEmpty() && suffix.isEmpty()) {
        if (k.units > 400)
            return 0;
        ascii.reserve(k.units);
        for (uint32_t i = 0; i < k.units; ++i) {
            const unsigned u = k.Unit(i);
            addChar(u < 0x100 ? Cp1252::ToUnicode(static_cast<unsigned char>(u)) : u - 0x100);
        }
    } else {
        QString text = k.Text();
        if (!prefix.isEmpty()) {
            const qsizetype at = text.indexOf(prefix);
            if (at >= 0)
                text.remove(at, prefix.size());
        }
        if (!suffix.isEmpty()) {
            const qsizetype at = text.indexOf(suffix);
            if (at >= 0)
                text.remove(at, suffix.size());
        }
        if (text.size() > 400)
            return 0;
        for (QChar c : text)
            addChar(c.unicode());
    }
    double value = 0;
    return ParseDouble(ascii, value) ? value : 0;
}

namespace {

// Reads an unsigned decimal number of at most 9 digits; false when there is none.
bool ReadNumber(const CellKey& k, uint32_t& p, uint32_t end, int& value) {
    while (p < end && k.Unit(p) == ' ')
        ++p;
    const uint32_t start = p;
    int64_t v = 0;
    while (p < end && IsDigit(k.Unit(p)) && p - start < 9)
        v = v * 10 + (k.Unit(p++) - '0');
    if (p == start)
        return false;
    while (p < end && k.Unit(p) == ' ')
        ++p;
    value = int(v);
    return true;
}

} // namespace

double DateValue(const CellKey& k, DateOrder order) {
    // The separator is the first of "-", "/" and "." that the text holds.
    unsigned sep = 0;
    for (unsigned candidate : {unsigned('-'), unsigned('/'), unsigned('.')}) {
        for (uint32_t i = 0; i < k.units && !sep; ++i)
            if (k.Unit(i) == candidate)
                sep = candidate;
        if (sep)
            break;
    }
    if (!sep)
        return 0;
    // Date part up to the first blank after the second separator; a time may follow.
    uint32_t p = 0;
    int parts[3];
    for (int n = 0; n < 3; ++n) {
        uint32_t end = p;
        while (end < k.units && k.Unit(end) != sep && !(n == 2 && k.Unit(end) == ' '))
            ++end;
        if (n < 2 && end >= k.units)
            return 0; // fewer than two separators
        uint32_t q = p;
        if (!ReadNumber(k, q, end, parts[n]) || q != end)
            return 0;
        p = n < 2 ? end + 1 : end;
    }
    int day = parts[0], month = parts[1], year = parts[2];
    if (order == DateOrder::MonthDayYear)
        std::swap(day, month);
    else if (order == DateOrder::YearMonthDay) {
        year = parts[0];
        month = parts[1];
        day = parts[2];
    }
    if (year < 100)
        year += year <= 25 ? 2000 : 1900;
    const QDate date(year, month, day);
    if (!date.isValid())
        return 0;
    double value = double(QDate(1899, 12, 30).daysTo(date));
    // Optional time: hours, minutes and seconds after a blank.
    while (p < k.units && k.Unit(p) == ' ')
        ++p;
    if (p < k.units) {
        int hms[3] = {0, 0, 0};
        for (int n = 0; n < 3 && p < k.units; ++n) {
            uint32_t end = p;
            while (end < k.units && k.Unit(end) != ':')
                ++end;
            uint32_t q = p;
            if (!ReadNumber(k, q, end, hms[n]) || q != end)
                return value; // an unreadable time leaves the day
            p = end < k.units ? end + 1 : end;
        }
        if (hms[0] < 24 && hms[1] < 60 && hms[2] < 60)
            value += (hms[0] * 3600 + hms[1] * 60 + hms[2]) / 86400.0;
    }
    return value;
}

DateOrder LocaleDateOrder() {
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(u'd'), m = format.indexOf(u'M'), y = format.indexOf(u'y');
    if (y >= 0 && m >= 0 && y < m)
        return DateOrder::YearMonthDay;
    if (m >= 0 && d >= 0 && m < d)
        return DateOrder::MonthDayYear;
    return DateOrder::DayMonthYear;
}

} // namespace ExtGridSortKeys
