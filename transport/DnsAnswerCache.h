// Answers a relay run has already learnt (a domain's mail exchanger, an exchanger's address),
// each for as long as its time to live allows: recipients at one domain cost one question,
// not one each.
#pragma once

#include <QHash>
#include <QString>
#include <optional>

class DnsAnswerCache {
public:
    // Answers are kept at most this long, whatever they say.
    static constexpr quint32 MaxTtlSeconds = 3600;
    // Names kept at once; the answers closest to their end make room.
    static constexpr int MaxEntries = 4096;

    // Names are compared without regard to case. nowMs: a monotonic clock in milliseconds.
    // A TTL of 0 keeps nothing.
    void Put(const QString& name, const QString& answer, quint32 ttlSeconds, qint64 nowMs);
    std::optional<QString> Find(const QString& name, qint64 nowMs) const;
    void Clear() { m_entries.clear(); }
    int Size() const { return int(m_entries.size()); }

private:
    struct Entry {
        QString answer;
        qint64 expiresMs = 0;
    };
    void DropExpired(qint64 nowMs);
    QHash<QString, Entry> m_entries;
};
