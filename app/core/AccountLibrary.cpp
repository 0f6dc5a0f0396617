/*
 * Loads the account library from appDir, calls its entry once and copies the returned text into
 * non-empty lines before unloading it. A missing file or a missing entry gives nullopt, and a null
 * return gives an empty list.
 */
#include "AccountLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstring>

namespace {

using PegaContasDllFunction = const char* (*)(const char*);

QStringList SplitLines(const QString& text) {
    QStringList lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Only a CR at the end of a line is removed, so LF and CR LF endings give the same lines.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line.toString());
    }
    return lines;
}

} // namespace

std::optional<QStringList> PegaContasDll(const QString& appDir, QString* error) {
    const QString path = QDir(appDir).filePath(QString::fromLatin1(kAccountLibraryFileName));
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QLibrary library(path);
    auto entry = reinterpret_cast<PegaContasDllFunction>(library.resolve(kAccountLibraryEntry));
    if (!entry) {
        if (error)
            *error = library.errorString();
        return std::nullopt;
    }
    const char* text = entry(kAccountLibraryArgument);
    QStringList lines;
    if (text) {
        // strnlen stops at kAccountLibraryMaxBytes, so a text with no NUL inside that range is cut
        // there and nothing beyond it is read.
        const size_t length = strnlen(text, static_cast<size_t>(kAccountLibraryMaxBytes));
        lines = SplitLines(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    }
    library.unload();
    return lines;
}
