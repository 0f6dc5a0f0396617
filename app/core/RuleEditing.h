// Making, changing and removing the user's filter rules (the rule grid AdvFiltros): the
// suggestions the filter wizard offers for each field (its field and condition words are those of
// RuleWords.h), the rows it writes, the subject of a message turned into a rule, and the save of
// "Conf/QorFiltro.ini".
#pragma once

#include "DataFiles.h"
#include "Language.h"
#include "MainState.h"
#include "RuleWords.h"

#include <QString>
#include <QStringList>

// The content suggestions the wizard offers for a field; empty for an unknown field.
QStringList RuleContentSuggestions(int field, Language language);
// Whether a condition compares with a content text (false: "Em branco", "Todo numérico", ...).
bool RuleConditionTakesContent(int field, int condition);

// The five values a wizard writes into a rule row.
struct RuleValues {
    QString fieldWord;
    QString conditionWord;
    QString content;
    int field = -1;
    int condition = -1;
};

// `InsertFilterRow`: appends a ticked rule row with the values (an empty grid's only row is
// filled instead of leaving it empty above the new rule). Returns the row written.
int InsertFilterRow(MainState& state, const RuleValues& values);
// `AlterFilterRow`: writes the values into the row; its active box keeps its state.
void AlterFilterRow(MainState& state, int row, const RuleValues& values);
// `DeleteFilterRow`: removes the row, or clears it when it is the only rule row; FilterRow is
// kept within the rows that are left.
void DeleteFilterRow(MainState& state, int row);

// `Adicionaroassuntoaofiltro1Click` on the rules: when no non-fixed cell of the rule grid
// contains the subject (letter case ignored), appends an active "subject contains" rule with it.
// Returns true when a rule was added.
bool AddSubjectRule(MainState& state, const QString& subject);

// Writes the rule grid, its hidden field and condition columns included, to the rule file (an
// empty path means the one under AppDir).
SaveOutcome SaveFilters(MainState& state, const QString& path = QString());
