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
bool IsLatin1(const char16_t* units, qsizetype size) {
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

CompactText::CompactText(const QString& text) {
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    m_wide = !IsLatin1(units, text.size());
    if (m_wide)
        m_bytes = QByteArray(reinterpret_cast<const char*>(units), text.size() * 2);
    else
        m_bytes = text.toLatin1();
}

QString CompactText::text() const {
    if (!m_wide)
        return QString::fromLatin1(m_bytes);
    return QString(reinterpret_cast<const QChar*>(m_bytes.constData()), m_bytes.size() / 2);
}

QString CompactTextList::at(qsizetype i) const {
    return m_entries[size_t(i)].text();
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
