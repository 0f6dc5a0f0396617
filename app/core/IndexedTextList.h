// A list of texts kept in its order (as the list boxes and files hold it) and indexed by a hash
// for whole-text look-ups without regard to letter case; the black lists can hold hundreds of
// thousands of entries.
//
// The texts share one buffer. An entry whose characters are all below U+0080 or from U+00A0 to
// U+00FF (the usual address, and the characters Latin-1 and Windows-1252 write alike) is kept
// narrow, one byte a character; any other entry keeps its UTF-16 units. Every entry starts at an
// even offset, so that wide ones can be read in place. The hash index holds positions into the
// entries, never copies of their texts.
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class IndexedTextList {
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    // The text of entry i (0 <= i < size()).
    QString at(qsizetype i) const;
    // Every entry, in order: a copy for small lists and for checks.
    QStringList items() const;
    // Calls f(QLatin1StringView) for each narrow entry and f(QStringView) for each wide one, in
    // order, without making a QString of any. A narrow entry's bytes are its Windows-1252 bytes.
    template <class F> void forEachEntry(F&& f) const;

    void assign(const QStringList& items);
    void append(QStringView item);
    void removeAt(qsizetype i);
    void clear();
    // True when an entry equals the text, letter case ignored; an empty text is never found.
    bool contains(QStringView text) const { return indexOf(text) >= 0; }
    // Position of the first entry equal to the text (letter case ignored), or -1.
    qsizetype indexOf(QStringView text) const;

    // Appends many entries (a list being read) and indexes them once, when it goes out of scope;
    // the list is not to be looked at meanwhile.
    class BulkAppend {
    public:
        // expectedBytes: about how many bytes the texts take (a file's size), reserved at once.
        BulkAppend(IndexedTextList& list, qsizetype expectedBytes);
        ~BulkAppend();
        BulkAppend(const BulkAppend&) = delete;
        BulkAppend& operator=(const BulkAppend&) = delete;
        void append(QLatin1StringView item) { m_list.store(item); }
        void append(QStringView item) { m_list.store(item); }

    private:
        IndexedTextList& m_list;
    };

private:
    // An entry's place in m_text: its text ends at its end offset and starts at the previous
    // entry's end rounded up to even. The top bit of an end marks a wide entry.
    static constexpr quint64 kWide = quint64(1) << 63;

    qsizetype startOf(qsizetype i) const {
        return i == 0 ? 0 : (qsizetype(m_ends[size_t(i - 1)] & ~kWide) + 1) & ~qsizetype(1);
    }
    qsizetype endOf(qsizetype i) const { return qsizetype(m_ends[size_t(i)] & ~kWide); }
    bool isWide(qsizetype i) const { return m_ends[size_t(i)] & kWide; }
    QLatin1StringView narrowAt(qsizetype i) const {
        return QLatin1StringView(m_text.data() + startOf(i), endOf(i) - startOf(i));
    }
    QStringView wideAt(qsizetype i) const {
        return QStringView(reinterpret_cast<const char16_t*>(m_text.data() + startOf(i)),
                           (endOf(i) - startOf(i)) / 2);
    }

    void store(QLatin1StringView item);
    void store(QStringView item);
    void storeBytes(const char* bytes, qsizetype size, bool wide);
    void rebuild();
    void insertSlot(qsizetype index);

    std::vector<char> m_text;    // the entries' texts, each padded to an even length
    std::vector<quint64> m_ends; // per entry, where its text ends (and whether it is wide)
    // An open-addressing table of entry positions + 1 (0 = free), found by a hash of the
    // case-folded text, so no folded copy of a large list is kept.
    std::vector<quint32> m_slots;

    friend class IndexedEntries;
};

template <class F> void IndexedTextList::forEachEntry(F&& f) const {
    for (qsizetype i = 0; i < size(); ++i) {
        if (isWide(i))
            f(wideAt(i));
        else
            f(narrowAt(i));
    }
}
