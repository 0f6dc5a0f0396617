/*
 * Reads and rewrites the "Name=Value" lines of one INI section, finding our keys through a table
 * indexed by each key's stored place. ReadOptionLines or SplitOptionLines turn the bytes into
 * lines without line ends. ReadOptions maps those lines to switches and the DNS text, and
 * WithOptions writes switches and DNS text back over the same lines as the file's full text. Both
 * directions go through ReadStoredValues and WithStoredValues, which share the place numbering
 * checked at compile time, so a key has the same place when read and when written.
 */
#include "OptionsFile.h"

#include <QFile>

namespace OptionsFile {

namespace {

const QByteArray kSection = QByteArrayLiteral("Sistema");

// Our keys: one a rule and one for the DNS server.
constexpr int kKeyCount = int(kSystemRules.size()) + 1;

// Runs at compile time. Every rule's stored place and DnsServerPlace must lie in 0 to kKeyCount -
// 1, and none may repeat. With kKeyCount places each taken once, every slot of kKeyNames below
// gets a name and no key is left empty.
constexpr bool EachPlaceIsTakenOnce() {
    std::array<bool, kKeyCount> taken{};
    const auto take = [&taken](int place) {
        if (place < 0 || place >= kKeyCount || taken[size_t(place)])
            return false;
        taken[size_t(place)] = true;
        return true;
    };
    for (const SystemRule& rule : kSystemRules)
        if (!take(rule.storedPlace))
            return false;
    return take(DnsServerPlace);
}
static_assert(EachPlaceIsTakenOnce(), "the stored places must be 0 to the number of rules");

// The keys by place: in the order a new section lists them.
const std::array<QByteArray, kKeyCount> kKeyNames = [] {
    std::array<QByteArray, kKeyCount> names;
    for (const SystemRule& rule : kSystemRules)
        names[size_t(rule.storedPlace)] = QByteArray(rule.box) + ".Checked";
    names[DnsServerPlace] = QByteArrayLiteral("Eip.Text");
    return names;
}();

// A linear, case-insensitive search of the key names; returns the key's place, or -1 for a key
// that is not ours.
int StoredKeyIndex(const QByteArray& key) {
    for (int i = 0; i < kKeyCount; ++i) {
        if (key.compare(kKeyNames[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IsSectionHeader(const QByteArray& trimmedLine) {
    return trimmedLine.startsWith('[') && trimmedLine.endsWith(']');
}

// The name between the brackets is trimmed, so "[ sistema ]" also counts as our section.
bool IsOurSection(const QByteArray& trimmedLine) {
    return IsSectionHeader(trimmedLine) && trimmedLine.mid(1, trimmedLine.size() - 2)
                                                   .trimmed()
                                                   .compare(kSection, Qt::CaseInsensitive) == 0;
}

// Our values by place, as the file holds them.
std::array<std::optional<QByteArray>, kKeyCount> ReadStoredValues(const QList<QByteArray>& lines) {
    std::array<std::optional<QByteArray>, kKeyCount> values;
    bool inSection = false;
    // Lines before the first header lie outside every section; each later header, a repeated
    // "[Sistema]" included, turns the flag on or off again.
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (IsSectionHeader(trimmed)) {
            inSection = IsOurSection(trimmed);
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        // A line without '=', or one starting with it (equals is 0), names no key and is passed
        // over.
        if (!inSection || equals <= 0)
            continue;
        const int index = StoredKeyIndex(trimmed.left(equals).trimmed());
        // The first value of a key wins; a later repeat is ignored, even one in a second
        // "[Sistema]" section.
        if (index < 0 || values[index])
            continue;
        QByteArray value = trimmed.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        values[index] = value;
    }
    return values;
}

// "true", "1", "yes" and "false", "0", "no" in any letter case; nothing for other values.
std::optional<bool> ParseBool(const QByteArray& value) {
    const QByteArray lower = value.toLower();
    if (lower == "true" || lower == "1" || lower == "yes")
        return true;
    if (lower == "false" || lower == "0" || lower == "no")
        return false;
    return std::nullopt;
}

// The file with our values (by place) in it.
QByteArray WithStoredValues(const QList<QByteArray>& lines,
                            const std::array<QByteArray, kKeyCount>& values) {
    QList<QByteArray> out;
    std::array<bool, kKeyCount> written{};
    // Runs when our section ends. It writes every key not yet written and marks all keys written,
    // so a second call adds nothing.
    auto appendMissing = [&] {
        // Missing keys go after the section's last non-empty line.
        qsizetype at = out.size();
        // Stepping back over trailing blank lines puts the new keys right after the section's last
        // non-empty line, so the blank line before the next header stays where it was. For
        // "[Sistema]", "A=1", "" the keys go between "A=1" and "".
        while (at > 0 && out[at - 1].trimmed().isEmpty())
            --at;
        for (int i = 0; i < kKeyCount; ++i) {
            if (!written[i])
                out.insert(at++, kKeyNames[i] + '=' + values[i]);
            written[i] = true;
        }
    };
    bool inSection = false;
    bool sectionSeen = false;
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (IsSectionHeader(trimmed)) {
            if (inSection)
                appendMissing();
            // Only the first "[Sistema]" is rewritten and a later one is copied unchanged. The
            // first section ends up holding every key, and ReadStoredValues keeps the first value
            // of each key, so the values are read from there.
            inSection = IsOurSection(trimmed) && !sectionSeen;
            sectionSeen = sectionSeen || inSection;
            out.append(line);
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        const int index =
            inSection && equals > 0 ? StoredKeyIndex(trimmed.left(equals).trimmed()) : -1;
        if (index < 0) {
            out.append(line);
        } else if (!written[index]) {
            out.append(kKeyNames[index] + '=' + values[index]);
            written[index] = true;
        } // a repeated key is dropped, so the value written is the one read back
    }
    // When the file ends inside our section, the section still gets its missing keys. When there
    // is no section, a new one is added after a blank separator line, with no separator when the
    // file is empty or already ends in a blank line.
    if (inSection) {
        appendMissing();
    } else if (!sectionSeen) {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out.append(QByteArray());
        out.append('[' + kSection + ']');
        appendMissing();
    }
    // Lines are joined with CRLF and the text ends with one, whatever line ends the file had.
    QByteArray text = out.join("\r\n");
    text.append("\r\n");
    return text;
}

} // namespace

QList<QByteArray> ReadOptionLines(const QString& path) {
    QFile file(path);
    // A file that is too large or cannot be opened gives no lines, the same as an empty file; the
    // read itself is capped at the same limit.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxOptionsFileBytes)
        return {};
    return SplitOptionLines(file.read(MaxOptionsFileBytes));
}

QList<QByteArray> SplitOptionLines(const QByteArray& bytes) {
    // Splitting on LF and then dropping a trailing CR reads both LF and CRLF files. "a\r\nb\r\n"
    // splits into "a", "b" and "", and the last empty piece left by the final line end is removed,
    // so empty bytes give no lines.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Each rule's isOn is a member pointer into SystemSwitches. Only switches the file held override
// the given values; the rest keep what `unstored` had.
SystemSwitches StoredOptions::switchesOver(SystemSwitches unstored) const {
    for (size_t i = 0; i < kSystemRules.size(); ++i) {
        if (switches[i])
            unstored.*kSystemRules[i].isOn = *switches[i];
    }
    return unstored;
}

StoredOptions ReadOptions(const QList<QByteArray>& lines) {
    const auto values = ReadStoredValues(lines);
    StoredOptions options;
    for (size_t i = 0; i < kSystemRules.size(); ++i) {
        // Values are kept by stored place while switches follow kSystemRules order, so each rule
        // reads its own place. A value ParseBool cannot read leaves the switch empty.
        if (const auto& value = values[size_t(kSystemRules[i].storedPlace)])
            options.switches[i] = ParseBool(*value);
    }
    options.dnsServer = values[DnsServerPlace];
    return options;
}

QByteArray WithOptions(const QList<QByteArray>& lines, const SystemSwitches& switches,
                       const QByteArray& dnsServer) {
    std::array<QByteArray, kKeyCount> values;
    // Switches are written as "True" or "False", which ParseBool reads back because it ignores
    // letter case.
    for (const SystemRule& rule : kSystemRules)
        values[size_t(rule.storedPlace)] =
            switches.*rule.isOn ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
    values[DnsServerPlace] = dnsServer;
    return WithStoredValues(lines, values);
}

} // namespace OptionsFile
