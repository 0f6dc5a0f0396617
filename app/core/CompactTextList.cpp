#include "CompactTextList.h"

#include <algorithm>

CompactTextList::CompactTextList(std::initializer_list<QString> texts) {
    m_entries.reserve(texts.size());
    for (const QString& text : texts)
        append(text);
}

namespace {

// Whether every unit is below 0x100. Blocks are tested whole, without a branch per unit, so that
// the compiler vectorises the test; a wide unit ends the search at its block.
bool isLatin1(const char16_t* units, qsizetype size) {
    constexpr qsizetype kBlock = 64;
    qsizetype i = 0;
    for (; size - i >= kBlock; i += kBlock) {
        unsigned bits = 0;
        for (qsizetype k = 0; k < kBlock; ++k)
            bits |= units[i + k];
        if (bits >= 0x100)
            return false;
    }
    unsigned bits = 0;
    for (; i < size; ++i)
        bits |= units[i];
    return bits < 0x100;
}

} // namespace

CompactTextList::Entry CompactTextList::entryOf(const QString& text) {
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const bool latin1 = isLatin1(units, text.size());
    Entry entry;
    entry.wide = !latin1;
    if (latin1)
        entry.bytes = text.toLatin1();
    else
        entry.bytes = QByteArray(reinterpret_cast<const char*>(units), text.size() * 2);
    return entry;
}

QString CompactTextList::at(qsizetype i) const {
    const Entry& entry = m_entries[size_t(i)];
    if (!entry.wide)
        return QString::fromLatin1(entry.bytes);
    return QString(reinterpret_cast<const QChar*>(entry.bytes.constData()), entry.bytes.size() / 2);
}

void CompactTextList::append(const QString& text) {
    m_entries.push_back(entryOf(text));
}

void CompactTextList::set(qsizetype i, const QString& text) {
    m_entries[size_t(i)] = entryOf(text);
}

QStringList CompactTextList::mid(qsizetype first) const {
    QStringList texts;
    for (qsizetype i = std::max<qsizetype>(first, 0); i < size(); ++i)
        texts.append(at(i));
    return texts;
}

bool operator==(const CompactTextList& list, const QStringList& texts) {
    return list.mid(0) == texts;
}
