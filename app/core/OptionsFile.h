// The options file "Conf/Sistema.ini": the switches of the system rules and the DNS server of the
// options window, "Name=Value" lines in section "Sistema". A rule's key is its check box's name +
// ".Checked" (`kSystemRules`), the DNS server's "Eip.Text". A save rewrites only those values and
// keeps every other line of the file as it was.
#pragma once

#include "SystemRules.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace OptionsFile {

// The options file is a few hundred bytes; anything far larger is not ours to parse whole.
inline constexpr qint64 MaxOptionsFileBytes = 256 * 1024;

// The DNS server's place among the values a new section is written with (see
// `SystemRule::storedPlace`).
inline constexpr int DnsServerPlace = 7;

// What the file holds of the options.
struct StoredOptions {
    // Each rule's switch, in the order of `kSystemRules`, where its key holds "true", "1", "yes",
    // "false", "0" or "no" in any letter case; nothing where the key is missing or holds
    // anything else.
    std::array<std::optional<bool>, kSystemRules.size()> switches;
    // The DNS server's text as stored, quotes around it dropped; nothing where the key is missing.
    std::optional<QByteArray> dnsServer;

    // `unstored` with every stored switch put in.
    SystemSwitches switchesOver(SystemSwitches unstored) const;
};

// The file's lines without their line ends; empty when it is missing, unreadable or too large.
QList<QByteArray> ReadOptionLines(const QString& path);
// The same on the file's bytes.
QList<QByteArray> SplitOptionLines(const QByteArray& bytes);

// The values of our keys in section "Sistema"; as in every INI file, section and key names
// ignore case, the first of repeated keys counts and quotes around a value are dropped.
StoredOptions ReadOptions(const QList<QByteArray>& lines);

// The file with our section's values replaced in place ("True" or "False" for a switch), missing
// ones added at the end of the section (or a new section at the end of the file); every other
// line is kept as it was.
QByteArray WithOptions(const QList<QByteArray>& lines, const SystemSwitches& switches,
                       const QByteArray& dnsServer);

} // namespace OptionsFile
