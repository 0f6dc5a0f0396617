// The virus-filter update: the lines of "Attachs/listavirus.txt" ("A" and a separator, then a
// subject phrase; "X" and a separator, then a file name) become virus rules of the rule grid,
// each once, and the rule file is written back.
#pragma once

#include <QString>
#include <QStringList>

class TExtGridData;

// The local copy of the update, under AppDir.
inline constexpr char16_t kVirusUpdateFile[] = u"attachs\\listavirus.txt";

// `MergeVirusFilterUpdate`: adds a ticked virus rule for each "A" or "X" line whose value is
// not empty and not already the content (column 3) of a rule, letter case ignored; the words
// of the new rows are those of the language. Returns how many rules were added.
int MergeVirusFilterUpdate(TExtGridData& rules, const QStringList& lines, int languageFlag);

// Writes the rule grid to its file atomically, its hidden index columns included.
bool SaveFilterRules(TExtGridData& rules, const QString& path, QString* error = nullptr);
