#include "IndexedTextList.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The hash is taken over the case-folded text as UTF-16 units, packed four to a 64-bit word
// (the first unit in the lowest bits) and mixed a word at a time. Each unit below 0x80 has bit 5
// set before it is packed, which makes ASCII letters alike in either case with one OR for four
// units; the few other ASCII pairs it joins ('@' and '`', say) merely share a hash, and the
// comparison of the entries tells them apart. The packing depends only on the folded units, so
// four ASCII units taken together in one word hash as the same units taken one by one, and
// texts equal without regard to case hash alike, whether kept narrow or wide.
constexpr quint64 kLaneHighBits = 0xFF80FF80FF80FF80ull; // set in a lane above U+007F
constexpr quint64 kLaneBit5 = 0x0020002000200020ull;

class FoldedHasher {
public:
    bool aligned() const { return m_fill == 0; }

    void unit(char16_t u) {
        if (u < 0x80)
            u |= 0x20;
        m_word |= quint64(u) << (16 * m_fill);
        if (++m_fill == 4)
            mixWord();
    }

    // Four ASCII units at once; only when no unit is pending.
    void asciiWord(quint64 w) {
        m_word = w | kLaneBit5;
        mixWord();
    }

    quint64 finish() const {
        quint64 h = m_h ^ m_word ^ (m_units + quint64(m_fill));
        // The final mix of MurmurHash3: every input bit reaches the low bits the table uses.
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    }

private:
    void mixWord() {
        m_h = (m_h ^ m_word) * 0x9E3779B97F4A7C15ull;
        m_h ^= m_h >> 32;
        m_word = 0;
        m_fill = 0;
        m_units += 4;
    }

    quint64 m_h = 0x243F6A8885A308D3ull;
    quint64 m_word = 0;
    quint64 m_units = 0;
    int m_fill = 0;
};

// Four units from p as one packed word, when all four are ASCII.
bool AsciiWord(const char16_t* p, quint64* word) {
    std::memcpy(word, p, sizeof *word);
    return !(*word & kLaneHighBits);
}

bool AsciiWord(const uchar* p, quint64* word) {
    quint32 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    if (bytes & 0x80808080u)
        return false;
    // Each byte into a 16-bit lane of its own, the first byte lowest.
    quint64 w = bytes;
    w = (w | (w << 16)) & 0x0000FFFF0000FFFFull;
    w = (w | (w << 8)) & 0x00FF00FF00FF00FFull;
    *word = w;
    return true;
}

template <class Unit> quint64 FoldedHash(const Unit* p, qsizetype n) {
    FoldedHasher hasher;
    qsizetype i = 0;
    while (i < n) {
        if constexpr (std::endian::native == std::endian::little) {
            // Runs of ASCII go four units at a time (the usual address is ASCII throughout).
            if (hasher.aligned()) {
                quint64 w;
                while (n - i >= 4 && AsciiWord(p + i, &w)) {
                    hasher.asciiWord(w);
                    i += 4;
                }
                if (i == n)
                    break;
            }
        }
        char32_t c = p[i++];
        if (c < 0x80) {
            hasher.unit(char16_t(c));
            continue;
        }
        if constexpr (sizeof(Unit) == 2) {
            if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(p[i]))
                c = QChar::surrogateToUcs4(char16_t(c), p[i++]);
        }
        c = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            hasher.unit(QChar::highSurrogate(c));
            hasher.unit(QChar::lowSurrogate(c));
        } else {
            hasher.unit(char16_t(c));
        }
    }
    return hasher.finish();
}

quint64 FoldedHash(QStringView text) {
    return FoldedHash(text.utf16(), text.size());
}

quint64 FoldedHash(QLatin1StringView text) {
    return FoldedHash(reinterpret_cast<const uchar*>(text.data()), text.size());
}

inline char16_t LowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

QString ToString(QStringView text) {
    return text.toString();
}

QString ToString(QLatin1StringView text) {
    return QString(text);
}

// Equal without regard to case, as QStringView::compare(Qt::CaseInsensitive) == 0 decides for
// the texts as UTF-16. That comparison folds unit by unit, so texts of different lengths never
// match; equal units and ASCII pairs are settled here, and any other pair (accented letters,
// signs that fold to ASCII letters, surrogates) hands the whole comparison to Qt.
template <class A, class B> bool EqualFolded(A a, B b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t cx = a[i].unicode();
        const char16_t cy = b[i].unicode();
        if (cx == cy)
            continue;
        if ((cx | cy) < 0x80) {
            if (LowerAscii(cx) != LowerAscii(cy))
                return false;
            continue;
        }
        return QStringView(ToString(a)).compare(ToString(b), Qt::CaseInsensitive) == 0;
    }
    return true;
}

// A slot holds the entry's position + 1 in its low bits (as many as the table has slots, so the
// position always fits) and, in the bits left over, a tag taken from the top of the entry's hash.
// A probe compares texts only where the tags agree, so it seldom reads an entry that is not the
// one sought.
class SlotLayout {
public:
    explicit SlotLayout(size_t slotCount)
        : m_mask(slotCount - 1), m_indexBits(std::countr_zero(quint64(slotCount))),
          m_tagBits(m_indexBits >= 32 ? 0 : 32 - m_indexBits) {}

    size_t home(quint64 hash) const { return size_t(hash) & m_mask; }
    size_t next(size_t s) const { return (s + 1) & m_mask; }
    quint32 tag(quint64 hash) const { return m_tagBits ? quint32(hash >> (64 - m_tagBits)) : 0; }
    bool tagged(quint32 slot, quint32 tag) const {
        return !m_tagBits || (slot >> m_indexBits) == tag;
    }
    qsizetype index(quint32 slot) const {
        return qsizetype(m_tagBits ? slot & ((quint32(1) << m_indexBits) - 1) : slot) - 1;
    }
    quint32 slot(qsizetype index, quint32 tag) const {
        return quint32(index + 1) | (m_tagBits ? tag << m_indexBits : 0);
    }

private:
    size_t m_mask;
    int m_indexBits;
    int m_tagBits;
};

} // namespace

// The entries of a list seen by the hash index: narrow or wide, compared and hashed alike.
class IndexedEntries {
public:
    explicit IndexedEntries(const IndexedTextList& list) : m_list(list) {}

    bool isEmpty(qsizetype i) const { return m_list.endOf(i) == m_list.startOf(i); }

    quint64 hash(qsizetype i) const {
        return m_list.isWide(i) ? FoldedHash(m_list.wideAt(i)) : FoldedHash(m_list.narrowAt(i));
    }

    template <class Text> bool equal(qsizetype i, Text text) const {
        return m_list.isWide(i) ? EqualFolded(m_list.wideAt(i), text)
                                : EqualFolded(m_list.narrowAt(i), text);
    }

    bool equal(qsizetype i, qsizetype j) const {
        return m_list.isWide(j) ? equal(i, m_list.wideAt(j)) : equal(i, m_list.narrowAt(j));
    }

    // Files entry `index` unless an equal one is there already: that one keeps its place, so
    // look-ups give the first of equal entries.
    void insert(std::vector<quint32>& slots, qsizetype index, quint64 hash) const {
        if (isEmpty(index))
            return;
        const SlotLayout layout(slots.size());
        const quint32 tag = layout.tag(hash);
        for (size_t s = layout.home(hash);; s = layout.next(s)) {
            const quint32 occupant = slots[s];
            if (occupant == 0) {
                slots[s] = layout.slot(index, tag);
                return;
            }
            if (layout.tagged(occupant, tag) && equal(layout.index(occupant), index))
                return;
        }
    }

private:
    const IndexedTextList& m_list;
};

QString IndexedTextList::at(qsizetype i) const {
    if (isWide(i))
        return wideAt(i).toString();
    return QString(narrowAt(i));
}

QStringList IndexedTextList::items() const {
    QStringList all;
    all.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        all.append(at(i));
    return all;
}

void IndexedTextList::assign(const QStringList& items) {
    clear();
    qsizetype units = 0;
    for (const QString& item : items)
        units += item.size() + 1;
    BulkAppend bulk(*this, units);
    for (const QString& item : items)
        bulk.append(QStringView(item));
}

void IndexedTextList::append(QStringView item) {
    store(item);
    if (size_t(size()) * 2 > m_slots.size())
        rebuild();
    else
        insertSlot(size() - 1);
}

void IndexedTextList::removeAt(qsizetype i) {
    if (i < 0 || i >= size())
        return;
    // Every start is even, so the entries after i move by an even count and stay aligned.
    const qsizetype from = startOf(i);
    const qsizetype to = i + 1 < size() ? startOf(i + 1) : qsizetype(m_text.size());
    m_text.erase(m_text.begin() + from, m_text.begin() + to);
    m_ends.erase(m_ends.begin() + i);
    for (size_t k = size_t(i); k < m_ends.size(); ++k)
        m_ends[k] -= quint64(to - from);
    rebuild(); // positions after i moved; the user removes one entry at a time
}

void IndexedTextList::clear() {
    m_text.clear();
    m_ends.clear();
    m_slots.clear();
}

void IndexedTextList::store(QLatin1StringView item) {
    // Characters from U+0080 to U+009F are kept in UTF-16, as the narrow form leaves them out;
    // the usual ASCII text is settled by one pass the compiler vectorises.
    unsigned char high = 0;
    for (const char c : item)
        high |= static_cast<unsigned char>(c);
    const bool wide = (high & 0x80) && std::any_of(item.begin(), item.end(), [](char c) {
                          const auto u = static_cast<unsigned char>(c);
                          return u >= 0x80 && u < 0xA0;
                      });
    if (wide)
        store(QStringView(QString(item)));
    else
        storeBytes(item.data(), item.size(), false);
}

void IndexedTextList::store(QStringView item) {
    const bool narrow = std::all_of(item.begin(), item.end(), [](QChar c) {
        return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
    });
    if (!narrow) {
        storeBytes(reinterpret_cast<const char*>(item.utf16()), item.size() * 2, true);
        return;
    }
    const size_t start = m_text.size();
    m_text.resize(start + size_t(item.size()));
    for (qsizetype k = 0; k < item.size(); ++k)
        m_text[start + size_t(k)] = char(item[k].unicode());
    storeBytes(nullptr, item.size(), false); // the bytes are in place
}

void IndexedTextList::storeBytes(const char* bytes, qsizetype size, bool wide) {
    if (bytes)
        m_text.insert(m_text.end(), bytes, bytes + size);
    m_ends.push_back(quint64(m_text.size()) | (wide ? kWide : 0));
    if (m_text.size() % 2)
        m_text.push_back('\0'); // the next entry starts even
}

IndexedTextList::BulkAppend::BulkAppend(IndexedTextList& list, qsizetype expectedBytes)
    : m_list(list) {
    m_list.m_text.reserve(m_list.m_text.size() + size_t(std::max<qsizetype>(expectedBytes, 0)));
}

IndexedTextList::BulkAppend::~BulkAppend() {
    m_list.rebuild();
}

void IndexedTextList::rebuild() {
    const qsizetype count = size();
    size_t capacity = 16;
    while (capacity < size_t(count) * 2 + 2)
        capacity *= 2;
    m_slots.assign(capacity, 0);
    // The slots of a large list are scattered over more memory than the cache holds: the hashes
    // are worked out a few entries ahead and their slots fetched meanwhile, so the insertions
    // seldom wait for memory.
    const IndexedEntries entries(*this);
    const SlotLayout layout(capacity);
    constexpr qsizetype kAhead = 8;
    quint64 ahead[kAhead];
    for (qsizetype i = 0; i < count && i < kAhead; ++i) {
        ahead[i] = entries.hash(i);
        __builtin_prefetch(&m_slots[layout.home(ahead[i])]);
    }
    for (qsizetype i = 0; i < count; ++i) {
        const quint64 hash = ahead[i % kAhead];
        if (i + kAhead < count) {
            const quint64 later = entries.hash(i + kAhead);
            ahead[i % kAhead] = later;
            __builtin_prefetch(&m_slots[layout.home(later)]);
        }
        entries.insert(m_slots, i, hash);
    }
}

void IndexedTextList::insertSlot(qsizetype index) {
    const IndexedEntries entries(*this);
    entries.insert(m_slots, index, entries.hash(index));
}

qsizetype IndexedTextList::indexOf(QStringView text) const {
    if (text.isEmpty() || m_slots.empty())
        return -1;
    const SlotLayout layout(m_slots.size());
    const quint64 hash = FoldedHash(text);
    const quint32 tag = layout.tag(hash);
    const IndexedEntries entries(*this);
    for (size_t s = layout.home(hash); m_slots[s] != 0; s = layout.next(s)) {
        if (!layout.tagged(m_slots[s], tag))
            continue;
        const qsizetype index = layout.index(m_slots[s]);
        if (entries.equal(index, text))
            return index;
    }
    return -1;
}
