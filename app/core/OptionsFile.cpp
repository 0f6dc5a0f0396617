#include "OptionsFile.h"

#include <QFile>

namespace OptionsFile {

namespace {

const QByteArray kSection = QByteArrayLiteral("Sistema");

const std::array<QByteArray, KeyCount> kKeyNames = {
    QByteArrayLiteral("CBassuntobranco.Checked"),
    QByteArrayLiteral("CBDomidifereEmail.Checked"),
    QByteArrayLiteral("CBEmiedestibranco.Checked"),
    QByteArrayLiteral("CBEmiembranco.Checked"),
    QByteArrayLiteral("CBemiigualdesti.Checked"),
    QByteArrayLiteral("CBemirespparadifere.Checked"),
    QByteArrayLiteral("CBTama.Checked"),
    QByteArrayLiteral("Eip.Text"),
    QByteArrayLiteral("CBSpammer.Checked"),
};

int StoredKeyIndex(const QByteArray& key) {
    for (int i = 0; i < KeyCount; ++i) {
        if (key.compare(kKeyNames[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IsSectionHeader(const QByteArray& trimmedLine) {
    return trimmedLine.startsWith('[') && trimmedLine.endsWith(']');
}

bool IsOurSection(const QByteArray& trimmedLine) {
    return IsSectionHeader(trimmedLine) && trimmedLine.mid(1, trimmedLine.size() - 2)
                                                   .trimmed()
                                                   .compare(kSection, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<QByteArray> ReadOptionLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxOptionsFileBytes)
        return {};
    return SplitOptionLines(file.read(kMaxOptionsFileBytes));
}

QList<QByteArray> SplitOptionLines(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::array<std::optional<QByteArray>, KeyCount> ReadStoredValues(const QList<QByteArray>& lines) {
    std::array<std::optional<QByteArray>, KeyCount> values;
    bool inSection = false;
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (IsSectionHeader(trimmed)) {
            inSection = IsOurSection(trimmed);
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        if (!inSection || equals <= 0)
            continue;
        const int index = StoredKeyIndex(trimmed.left(equals).trimmed());
        if (index < 0 || values[index])
            continue;
        QByteArray value = trimmed.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        values[index] = value;
    }
    return values;
}

std::optional<bool> ParseBool(const QByteArray& value) {
    const QByteArray lower = value.toLower();
    if (lower == "true" || lower == "1" || lower == "yes")
        return true;
    if (lower == "false" || lower == "0" || lower == "no")
        return false;
    return std::nullopt;
}

QByteArray WithStoredValues(const QList<QByteArray>& lines,
                            const std::array<QByteArray, KeyCount>& values) {
    QList<QByteArray> out;
    std::array<bool, KeyCount> written{};
    auto appendMissing = [&] {
        // Missing keys go after the section's last non-empty line.
        qsizetype at = out.size();
        while (at > 0 && out[at - 1].trimmed().isEmpty())
            --at;
        for (int i = 0; i < KeyCount; ++i) {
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
    if (inSection) {
        appendMissing();
    } else if (!sectionSeen) {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out.append(QByteArray());
        out.append('[' + kSection + ']');
        appendMissing();
    }
    QByteArray text = out.join("\r\n");
    text.append("\r\n");
    return text;
}

QByteArray BoolText(bool value) {
    return value ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
}

} // namespace OptionsFile
