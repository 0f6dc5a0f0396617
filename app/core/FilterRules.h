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
