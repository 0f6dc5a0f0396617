#include "VirusFilterUpdate.h"

#include "AtomicFile.h"
#include "ExtGridFile.h"
#include "MainState.h"
#include "Reasons.h"
#include "StoredWords.h"

#include <QSet>

int MergeVirusFilterUpdate(TExtGridData& rules, const QStringList& lines, int languageFlag) {
    if (rules.ColCount() < FilterRule::Count)
        rules.SetColCount(FilterRule::Count);
    QSet<QString> present;
    for (int row = 1; row < rules.RowCount(); ++row)
        present.insert(rules.Cells(FilterRule::Content, row).toCaseFolded());
    int added = 0;
    for (const QString& raw : lines) {
        QString line = raw;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.size() < 3)
            continue; // a kind and a separator without a value
        const QChar kind = line.at(0);
        if (kind != u'A' && kind != u'X')
            continue;
        const QString value = line.mid(2);
        if (value.trimmed().isEmpty() || present.contains(value.toCaseFolded()))
            continue;
        present.insert(value.toCaseFolded());
        const int field = kind == u'A' ? FilterRule::FieldSubject : FilterRule::FieldAttachment;
        // The grid at rest holds one empty rule row: the first rule fills it.
        int row = rules.RowCount() - 1;
        if (row < 1 || !rules.Cells(1, 1).isEmpty()) {
            rules.SetRowCount(rules.RowCount() + 1);
            row = rules.RowCount() - 1;
        }
        rules.SetCells(FilterRule::Active, row, QString::fromUtf16(StoredWord::Ticked));
        rules.AddCheckBox(FilterRule::Active, row, false, true);
        rules.SetCells(FilterRule::FieldWord, row, FilterFieldWord(field, languageFlag));
        rules.SetCells(FilterRule::ConditionWord, row,
                       FilterConditionWord(field, FilterRule::Virus, languageFlag));
        rules.SetCells(FilterRule::Content, row, value);
        rules.SetCellAsInteger(FilterRule::FieldIndex, row, field);
        rules.SetCellAsInteger(FilterRule::ConditionIndex, row, FilterRule::Virus);
        ++added;
    }
    return added;
}

bool SaveFilterRules(TExtGridData& rules, const QString& path, QString* error) {
    const bool hidden = !rules.IsColumnVisible(FilterRule::FieldIndex);
    rules.ShowHiddenColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    QByteArray bytes;
    QString reason;
    try {
        bytes = ExtGridFile::SaveToBytes(rules);
    } catch (const EExtGridError& e) {
        reason = e.Message();
    }
    if (hidden)
        rules.HideColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    return writeFileAtomically(path, bytes, error, AtomicFileWriter::Access::Shared);
}
