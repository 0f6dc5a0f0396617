#include "MainState.h"
#include "StoredWords.h"

#include <bit>
#include <cstring>

// --- IndexedTextList -------------------------------------------------------------------------

namespace {

// The hash is taken over the case-folded text as UTF-16 units, packed four to a 64-bit word
// (the first unit in the lowest bits) and mixed a word at a time. Each unit below 0x80 has bit 5
// set before it is packed, which makes ASCII letters alike in either case with one OR for four
// units; the few other ASCII pairs it joins ('@' and '`', say) merely share a hash, and the
// comparison of the entries tells them apart. The packing depends only on the folded units, so
// four ASCII units taken together in one word hash as the same units taken one by one, and
// texts equal without regard to case hash alike.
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

inline char16_t LowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

quint64 FoldedHash(QStringView text) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    FoldedHasher hasher;
    qsizetype i = 0;
    while (i < n) {
        if constexpr (std::endian::native == std::endian::little) {
            // Runs of ASCII go four units at a time (the usual address is ASCII throughout).
            if (hasher.aligned()) {
                while (n - i >= 4) {
                    quint64 w;
                    std::memcpy(&w, p + i, sizeof w);
                    if (w & kLaneHighBits)
                        break;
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
        if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(p[i]))
            c = QChar::surrogateToUcs4(char16_t(c), p[i++]);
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

// Equal without regard to case, as QStringView::compare(Qt::CaseInsensitive) == 0 decides.
// That comparison folds unit by unit, so texts of different lengths never match; equal units
// and ASCII pairs are settled here, and any other pair (accented letters, signs that fold to
// ASCII letters, surrogates) hands the whole comparison to Qt.
bool EqualFolded(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t cx = x[i];
        const char16_t cy = y[i];
        if (cx == cy)
            continue;
        if ((cx | cy) < 0x80) {
            if (LowerAscii(cx) != LowerAscii(cy))
                return false;
            continue;
        }
        return a.compare(b, Qt::CaseInsensitive) == 0;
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

// Files the entry at index unless an equal one is there already: that one keeps its place, so
// look-ups give the first of equal entries.
void InsertSlot(std::vector<quint32>& slots, const QStringList& items, qsizetype index,
                quint64 hash) {
    const QString& item = items.at(index);
    if (item.isEmpty())
        return;
    const SlotLayout layout(slots.size());
    const quint32 tag = layout.tag(hash);
    for (size_t s = layout.home(hash);; s = layout.next(s)) {
        const quint32 occupant = slots[s];
        if (occupant == 0) {
            slots[s] = layout.slot(index, tag);
            return;
        }
        if (layout.tagged(occupant, tag) && EqualFolded(items.at(layout.index(occupant)), item))
            return;
    }
}

} // namespace

void IndexedTextList::assign(const QStringList& items) {
    m_items = items;
    rebuild();
}

void IndexedTextList::append(const QString& item) {
    m_items.append(item);
    if (size_t(m_items.size()) * 2 > m_slots.size())
        rebuild();
    else
        insertSlot(m_items.size() - 1);
}

void IndexedTextList::removeAt(qsizetype i) {
    if (i < 0 || i >= m_items.size())
        return;
    m_items.removeAt(i);
    rebuild(); // positions after i moved; the user removes one entry at a time
}

void IndexedTextList::clear() {
    m_items.clear();
    m_slots.clear();
}

void IndexedTextList::rebuild() {
    const qsizetype count = m_items.size();
    size_t capacity = 16;
    while (capacity < size_t(count) * 2 + 2)
        capacity *= 2;
    m_slots.assign(capacity, 0);
    // The slots of a large list are scattered over more memory than the cache holds: the hashes
    // are worked out a few entries ahead and their slots fetched meanwhile, so the insertions
    // seldom wait for memory.
    const SlotLayout layout(capacity);
    constexpr qsizetype kAhead = 8;
    quint64 ahead[kAhead];
    for (qsizetype i = 0; i < count && i < kAhead; ++i) {
        ahead[i] = FoldedHash(m_items.at(i));
        __builtin_prefetch(&m_slots[layout.home(ahead[i])]);
    }
    for (qsizetype i = 0; i < count; ++i) {
        const quint64 hash = ahead[i % kAhead];
        if (i + kAhead < count) {
            const quint64 later = FoldedHash(m_items.at(i + kAhead));
            ahead[i % kAhead] = later;
            __builtin_prefetch(&m_slots[layout.home(later)]);
        }
        InsertSlot(m_slots, m_items, i, hash);
    }
}

void IndexedTextList::insertSlot(qsizetype index) {
    InsertSlot(m_slots, m_items, index, FoldedHash(m_items.at(index)));
}

qsizetype IndexedTextList::indexOf(QStringView text) const {
    if (text.isEmpty() || m_slots.empty())
        return -1;
    const SlotLayout layout(m_slots.size());
    const quint64 hash = FoldedHash(text);
    const quint32 tag = layout.tag(hash);
    for (size_t s = layout.home(hash); m_slots[s] != 0; s = layout.next(s)) {
        if (!layout.tagged(m_slots[s], tag))
            continue;
        const qsizetype index = layout.index(m_slots[s]);
        if (EqualFolded(m_items.at(index), text))
            return index;
    }
    return -1;
}

// --- MainState -------------------------------------------------------------------------------

MainState::MainState() {
    SetUpMessageGrid(Adv);
    SetUpMessageGrid(AdvApagadas);
    SetUpReasonGrid();
    SetUpAttachmentGrid();
    SetUpAccountGrid(AdvContas);
    SetUpAccountGrid(AdvB);
    SetUpFilterGrid();
    SetImages(nullptr);
    HeaderTexts = {QString::fromUtf16(StoredWord::EmptyTextEntry)};
    BodyTexts = {QString::fromUtf16(StoredWord::EmptyTextEntry)};
}

MainState::~MainState() {
    // The grids outlive nothing, but keep them from pointing at a dead image list meanwhile.
    for (TExtGridData* grid :
         {&Adv, &AdvApagadas, &AdvMotivos, &AdvAnexos, &AdvContas, &AdvB, &AdvFiltros})
        grid->SetGridImages(nullptr);
}

void MainState::UseTrueFalseChecks(TExtGridData& grid) {
    grid.SetCheckTrue(QString::fromUtf16(StoredWord::Ticked));
    grid.SetCheckFalse(QString::fromUtf16(StoredWord::Cleared));
}

void MainState::ResetGrid(TExtGridData& grid) {
    grid.SetRowCount(2);
    grid.ClearRowRange(1, 1);
}

void MainState::SetImages(TGridImages* images) {
    TGridImages* use = images ? images : &m_coreImages;
    for (TExtGridData* grid :
         {&Adv, &AdvApagadas, &AdvMotivos, &AdvAnexos, &AdvContas, &AdvB, &AdvFiltros})
        grid->SetGridImages(use);
}

void MainState::SetUpMessageGrid(TExtGridData& grid) {
    grid.SetEnableGraphics(true);
    UseTrueFalseChecks(grid);
    grid.SetColCount(MessageRow::Count);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    // The connection password and the bookkeeping columns are never shown.
    for (int col :
         {int(MessageRow::Password), int(MessageRow::MarkNote), int(MessageRow::DeletedNote),
          int(MessageRow::AttachmentNote), int(MessageRow::FavouriteNote),
          int(MessageRow::WholeRead), int(MessageRow::Uidl), int(MessageRow::ByteSize),
          int(MessageRow::HeaderDigest), int(MessageRow::MessageId)})
        grid.HideColumn(col);
    // The password is a password cell: exports, the clipboard and printing leave it out.
    grid.OnIsPasswordCell = [](int col, int, bool& isPassword) {
        if (col == MessageRow::Password)
            isPassword = true;
    };
}

void MainState::SetUpAccountGrid(TExtGridData& grid) {
    grid.SetEnableGraphics(true);
    UseTrueFalseChecks(grid);
    grid.SetColCount(AccountRow::Count);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    grid.HideColumns(AccountRow::Scrambled, AccountRow::MessageCount);
}

void MainState::SetUpFilterGrid() {
    AdvFiltros.SetEnableGraphics(true);
    UseTrueFalseChecks(AdvFiltros);
    AdvFiltros.SetColCount(FilterRule::Count);
    AdvFiltros.SetRowCount(2);
    AdvFiltros.SetFixedRows(1);
    AdvFiltros.SetFixedCols(1);
    AdvFiltros.HideColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
}

void MainState::SetUpReasonGrid() {
    AdvMotivos.SetEnableGraphics(true);
    UseTrueFalseChecks(AdvMotivos);
    AdvMotivos.SetColCount(ReasonRow::Count);
    AdvMotivos.SetRowCount(2);
    AdvMotivos.SetFixedRows(1);
    AdvMotivos.SetFixedCols(0);
    AdvMotivos.HideColumns(ReasonRow::Kind, ReasonRow::Count - 1);
}

void MainState::SetUpAttachmentGrid() {
    AdvAnexos.SetEnableGraphics(true);
    UseTrueFalseChecks(AdvAnexos);
    AdvAnexos.SetColCount(kAttachmentColumns);
    AdvAnexos.SetRowCount(2);
    AdvAnexos.SetFixedRows(1);
    AdvAnexos.SetFixedCols(0);
}

void MainState::ResetForCheck() {
    AdvAnexos.Clear();
    AdvAnexos.SetColCount(kAttachmentColumns);
    AdvAnexos.SetRowCount(2);
    HeaderTexts = {QString::fromUtf16(StoredWord::EmptyTextEntry)};
    BodyTexts = {QString::fromUtf16(StoredWord::EmptyTextEntry)};
    VirusFound = false;
    ResetGrid(AdvMotivos);
    ResetGrid(Adv);
    ConnectionFailed = false;
    CancelRequested = false;
    DeletedCount = 0;
    KbDeleted = 0;
    KbRead = 0;
    MarkedCount = 0;
}
