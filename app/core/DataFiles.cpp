#include "DataFiles.h"

#include "AtomicFile.h"
#include "Cp1252.h"

#include <QFile>
#include <QFileInfo>

bool LoadTextList(const QString& path, QStringList* lines, QString* error) {
    lines->clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        lines->append(Cp1252::decode(QByteArrayView(bytes).sliced(start, end - start)));
        if (end < size && bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return true;
}

bool SaveTextList(const QString& path, const QStringList& lines, QString* error) {
    QByteArray out;
    for (const QString& line : lines) {
        Cp1252::encodeAppend(line, out);
        out += "\r\n";
    }
    return writeFileAtomically(path, out, error);
}

QString SaveFailedMessage(int languageFlag, const QString& fileName, const QString& reason) {
    const QString name = QFileInfo(fileName).fileName();
    if (languageFlag == 1)
        return QStringLiteral("Could not save the file %1 (%2). The previous copy was kept.")
            .arg(name, reason);
    return QStringLiteral("Não foi possível gravar o arquivo %1 (%2). A cópia anterior foi "
                          "mantida.")
        .arg(name, reason);
}

SaveOutcome MakeSaveOutcome(bool ok, int languageFlag, const QString& fileName,
                            const QString& reason) {
    if (ok)
        return {};
    return {false, SaveFailedMessage(languageFlag, fileName, reason)};
}

void CaseInsensitiveSet::assign(const QStringList& entries) {
    m_keys.clear();
    m_keys.reserve(entries.size());
    for (const QString& e : entries)
        insert(e);
}

void CaseInsensitiveSet::insert(QStringView entry) {
    if (!entry.isEmpty())
        m_keys.insert(entry.toString().toCaseFolded());
}

bool CaseInsensitiveSet::contains(QStringView text) const {
    return !text.isEmpty() && m_keys.contains(text.toString().toCaseFolded());
}
