// The user's filter rules: the rule grid AdvFiltros loaded from "Conf/QorFiltro.ini" (a grid
// file that carries the hidden field and condition indices).
#pragma once

#include "MainState.h"

#include <QString>

// Program path of the rule file.
inline constexpr char16_t kFilterRulesFile[] = u"Conf\\QorFiltro.ini";

// The widths the rule grid is designed with, by column: number, field, condition, content, active.
inline constexpr int kFilterRuleWidths[] = {30, 120, 170, 260, 50};

// Gives each of those columns that stands at the grid's default width (64 pixels) its designed
// width. The default is no width anybody chose: it is what a rule file written without widths
// holds, and what earlier runs kept as the user's widths after taking them from that file.
void DesignFilterRuleWidths(ExtGridData& rules);

// `LoadFilters`: when the file exists, loads it into AdvFiltros and gives every data row a check
// box in its active column: "F" stays clear, any other value becomes "T". The grid keeps its
// column widths: those of the file are the widths of some earlier save, while the user's own are
// kept with the other grids' widths. A file that cannot be
// read, or an empty one, leaves the grid at rest, is set aside under a dated name
// (UnreadableFiles.h) and gives false with what the user is told. An empty path means the rule
// file under AppDir.
bool LoadFilters(MainState& state, const QString& path = QString(), QString* error = nullptr);

// Whether a row of the rule grid holds a rule: a field, condition, content or index. The active
// box does not count, since loading the rule file gives every row one, an empty row too.
bool HoldsRule(const ExtGridData& rules, int row);
// Writes each rule's number, the number of its row, into the number column; a row without a
// rule has none. Every change that adds or removes rows calls it, so the numbers stay in step.
void NumberFilterRules(ExtGridData& rules);
