// The plain text data files under Conf: the user's black list "QorMinhaLst.ini", the general
// black list "Lista.txt" and the favourites "QorFavoritos.ini", one entry a line, Windows-1252,
// lines ended by CR LF. Saves replace the file atomically: a failed save keeps the old file and
// its reason is shown to the user.
#pragma once

#include "Language.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// Reads every line of a text file (CR LF, LF or CR end a line; empty lines are kept, a final
// line end adds no entry). A missing file gives an empty list and true.
bool LoadTextList(const QString& path, QStringList* lines, QString* error = nullptr);
// The same lines as LoadTextList reads, each handed to `line` as its Windows-1252 bytes (valid
// only during the call), for a list that keeps them its own way.
bool ReadTextLines(const QString& path, const std::function<void(QByteArrayView)>& line,
                   QString* error = nullptr);
// Writes the lines, each followed by CR LF, replacing the file atomically; no lines remove the
// file (a missing file reads as an empty list, while an empty one is taken for a damaged one).
bool SaveTextList(const QString& path, const QStringList& lines, QString* error = nullptr);
// The same for lines already encoded, each followed by CR LF; no bytes remove the file.
bool SaveTextLines(const QString& path, const QByteArray& lines, QString* error = nullptr);

// What the user is told when a data file could not be saved.
QString SaveFailedMessage(Language language, const QString& fileName, const QString& reason);

// The outcome of saving a data file: on failure the old file is still there and message is what
// the user is told, in the language given.
struct SaveOutcome {
    bool ok = true;
    QString message;
};
SaveOutcome MakeSaveOutcome(bool ok, Language language, const QString& fileName,
                            const QString& reason);

// A list of addresses looked up whole and without regard to letter case, through a hash (the
// general black list can hold hundreds of thousands of entries). Empty entries match nothing.
class CaseInsensitiveSet {
public:
    CaseInsensitiveSet() = default;
    explicit CaseInsensitiveSet(const QStringList& entries) { assign(entries); }
    void assign(const QStringList& entries);
    void insert(QStringView entry);
    bool contains(QStringView text) const;
    qsizetype size() const { return m_keys.size(); }

private:
    QSet<QString> m_keys;
};
