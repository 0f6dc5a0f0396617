// The user's filter rules: the rule grid AdvFiltros loaded from "Conf/QorFiltro.ini" (a grid
// file that carries the hidden field and condition indices).
#pragma once

#include "MainState.h"

#include <QString>

// Program path of the rule file.
inline constexpr char16_t kFilterRulesFile[] = u"Conf\\QorFiltro.ini";

// `LoadFilters`: when the file exists, loads it into AdvFiltros and gives every data row a check
// box in its active column: "F" stays clear, any other value becomes "T". A file that cannot be
// read, or an empty one, leaves the grid at rest, is set aside under a dated name
// (UnreadableFiles.h) and gives false with what the user is told. An empty path means the rule
// file under AppDir.
bool LoadFilters(MainState& state, const QString& path = QString(), QString* error = nullptr);

// `ActivateFilterRow`: gives the row FilterRow a ticked check box when its active cell is empty.
void ActivateFilterRow(MainState& state);

// Whether a row of the rule grid holds a rule: a field, condition, content or index. The active
// box does not count, since loading the rule file gives every row one, an empty row too.
bool HoldsRule(const ExtGridData& rules, int row);
// Writes each rule's number, the number of its row, into the number column; a row without a
// rule has none. Every change that adds or removes rows calls it, so the numbers stay in step.
void NumberFilterRules(ExtGridData& rules);
