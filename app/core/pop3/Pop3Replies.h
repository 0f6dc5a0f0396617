// Reading the parts of POP3 replies that come from the server. Every input may be hostile:
// the readers accept only well-formed, bounded values and never trust a number blindly.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace Pop3Replies {

// The most messages one mailbox may list; a larger STAT count is treated as a protocol error.
inline constexpr int MaxMessages = 1'000'000;
// The longest unique id kept (the protocol allows 70 characters).
inline constexpr int MaxUidlLength = 512;
// The longest command argument sent (user name, password).
inline constexpr int MaxArgumentLength = 255;

struct ListEntry {
    int number = 0;
    qint64 size = 0;
};

struct UidlEntry {
    int number = 0;
    QByteArray uidl;
};

// "n size [...]" of a LIST line, with 1 <= n <= maxNumber.
std::optional<ListEntry> ParseListLine(QByteArrayView line, int maxNumber);

// "n uid" of a UIDL line, with 1 <= n <= maxNumber and a uid of visible ASCII characters.
std::optional<UidlEntry> ParseUidlLine(QByteArrayView line, int maxNumber);

// The message count of a STAT reply's text ("n size"), at most MaxMessages.
std::optional<int> ParseStatCount(QByteArrayView text);

// The server's words, made safe to show: bounded length, no control characters.
QString CleanServerText(QByteArrayView text);

// True when the text may be sent as a USER or PASS argument: no CR, LF or NUL, and short.
bool IsSafeArgument(QByteArrayView text);

} // namespace Pop3Replies
