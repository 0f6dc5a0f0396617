/*
 * Keeps each answer under its lower-cased name, with an expiry worked out from the caller's clock.
 * Find treats an entry as gone once now reaches its expiry; Put, when full, first drops expired
 * entries and then, if still full, the one expiring soonest.
 */
#include "DnsAnswerCache.h"

#include <algorithm>

void DnsAnswerCache::Put(const QString& name, const QString& answer, quint32 ttlSeconds,
                         qint64 nowMs) {
    if (ttlSeconds == 0 || name.isEmpty())
        return;
    const QString key = name.toLower();
    // Replacing a name already present never evicts anything.
    if (m_entries.size() >= MaxEntries && !m_entries.contains(key)) {
        DropExpired(nowMs);
        if (m_entries.size() >= MaxEntries) {
            // Still full: the answer closest to its end goes.
            auto oldest = std::min_element(
                m_entries.begin(), m_entries.end(),
                [](const Entry& a, const Entry& b) { return a.expiresMs < b.expiresMs; });
            m_entries.erase(oldest);
        }
    }
    // The TTL is capped before conversion: a TTL of 86400 becomes 3600, that is 3,600,000 ms.
    const qint64 lifeMs = qint64(std::min(ttlSeconds, MaxTtlSeconds)) * 1000;
    m_entries.insert(key, Entry{answer, nowMs + lifeMs});
}

std::optional<QString> DnsAnswerCache::Find(const QString& name, qint64 nowMs) const {
    const auto it = m_entries.constFind(name.toLower());
    if (it == m_entries.cend() || it->expiresMs <= nowMs)
        return std::nullopt;
    return it->answer;
}

void DnsAnswerCache::DropExpired(qint64 nowMs) {
    m_entries.removeIf([nowMs](const auto& item) { return item.value().expiresMs <= nowMs; });
}
