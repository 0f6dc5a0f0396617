// Arbitrary bytes as one of the text lists (black lists, favourites): the file is read in pieces,
// so the lines must be exactly those of the whole Windows-1252 text split at CR LF, LF or CR, a
// saved list must read back the same, and the indexed list must find every entry.
#include "Cp1252.h"
#include "DataFiles.h"
#include "FuzzCheck.h"
#include "MainState.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using Fuzz::Check;

namespace {

// The lines of the whole text, the way the list's documentation states them.
QStringList SplitWhole(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.sliced(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

struct Fixture {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Lista.txt"));
    QString saved = dir.filePath(QStringLiteral("saved.txt"));
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Fuzz::WriteFile(fixture.file, bytes);
    QStringList lines;
    Check(LoadTextList(fixture.file, &lines));
    Check(lines == SplitWhole(Cp1252::Decode(bytes)));

    QStringList again;
    Check(SaveTextList(fixture.saved, lines));
    Check(LoadTextList(fixture.saved, &again));
    Check(again == lines);

    IndexedTextList list;
    list.assign(lines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype found = list.indexOf(lines[i]);
        Check(lines[i].isEmpty() ? found < 0 : found >= 0 && found <= i);
    }
    if (!lines.isEmpty()) {
        const QString first = lines.first();
        list.removeAt(0);
        list.append(first);
        Check(first.isEmpty() || list.indexOf(first) >= 0);
    }
    return 0;
}
