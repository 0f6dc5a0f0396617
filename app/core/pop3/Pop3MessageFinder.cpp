/*
 * Matches keys recorded in an earlier session against the current listing. list() must run first:
 * it snapshots the listing and indexes it by UIDL. find() then resolves one key against that
 * snapshot, either through the index or by comparing headers fetched with TOP. Each header's
 * reading is kept until the next list().
 */
#include "Pop3MessageFinder.h"

Pop3Status Pop3MessageFinder::list() {
    // Every cache is emptied here, so a header read under an old numbering never applies to a new
    // one.
    m_messages.clear();
    m_byUidl.clear();
    m_headers.clear();
    if (Pop3Status s = m_session.listMessages(&m_messages); !s.ok())
        return s;
    // A UIDL shared by two messages, say 3 and 7, is stored as 0. Since value() also gives 0 for a
    // missing UIDL, such a key finds nothing.
    for (const Pop3MessageInfo& info : std::as_const(m_messages)) {
        if (info.uidl.isEmpty())
            continue;
        auto it = m_byUidl.find(info.uidl);
        if (it == m_byUidl.end())
            m_byUidl.insert(info.uidl, info.number);
        else
            *it = 0; // cannot say which message is meant
    }
    return Pop3Status::success();
}

Pop3Status Pop3MessageFinder::find(const Pop3MessageKey& key, int* number) {
    *number = 0;
    // A key with a UIDL never falls back to comparing headers: if that UIDL is not listed now, the
    // answer is 0.
    if (!key.uidl.isEmpty()) {
        *number = m_byUidl.value(key.uidl);
        return Pop3Status::success();
    }
    if (!key.isUsable())
        return Pop3Status::success();
    int found = 0;
    int matches = 0;
    bool unsure = false;
    for (const Pop3MessageInfo& info : std::as_const(m_messages)) {
        // The size filter avoids a TOP for every message whose size differs from the key's.
        if (info.size != key.size)
            continue;
        auto cached = m_headers.constFind(info.number);
        if (cached == m_headers.cend()) {
            std::optional<Pop3MessageKey> header;
            QByteArray data;
            Pop3Status s = m_session.fetchHeader(info.number, &data);
            // This case is skipped without caching anything. Only a ServerRefused reply is cached,
            // as nullopt; any other failure ends the search.
            if (s.error == Pop3Error::NoSuchMessage)
                continue; // already marked deleted in this session
            if (s.ok())
                header = Pop3MessageKey::of(info, data);
            else if (s.error != Pop3Error::ServerRefused)
                return s;
            cached = m_headers.insert(info.number, header);
        }
        // A header the server would not show might be this message's: nothing is sure then.
        if (!cached->has_value()) {
            unsure = true;
        } else if (key.sameHeader(**cached)) {
            found = info.number;
            ++matches;
        }
    }
    // Example: two messages share the key's size; one matches and the other's TOP was refused. The
    // result is 0.
    if (matches == 1 && !unsure)
        *number = found;
    return Pop3Status::success();
}

Pop3MessageInfo Pop3MessageFinder::listed(int number) const {
    for (const Pop3MessageInfo& info : m_messages)
        if (info.number == number)
            return info;
    return {};
}
