// The benchmark's mailbox and settings, made the same way at every run: messages with the
// headers real mail carries (relays, list and mailer headers, MIME parts, attachments), 70%
// of them at most 50,000 bytes and the rest larger, some from black-listed senders and some
// matching the user rules; the black list and the user rules that go with them.
#pragma once

#include <QByteArray>
#include <QStringList>

class MainState;

// Messages up to this size are read whole by a check; larger ones by their header only.
inline constexpr qint64 kWholeReadLimit = 50'000;

// The black list: `count` sender addresses, the same at every call.
QStringList BenchBlackList(int count);

// Message `index` (1-based) of every benchmark mailbox: the same bytes for the same index, lines
// ending in CR LF. Black-listed senders are taken from BenchBlackList(blackListSize).
QByteArray BenchMessage(int index, int blackListSize);

// Twenty user rules over every field (subject, sender, sender domain, header, attachment, body),
// added to the rule grid as the rule window leaves them.
void AddBenchUserRules(MainState& state);
