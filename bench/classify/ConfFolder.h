// The classification settings a Conf folder holds: the black lists, the favourites, the filter
// rules, the system-rule switches ("Sistema.ini", section "Sistema") and the language.
#pragma once

#include "MainState.h"

#include <QString>

// Loads what the folder has into the state; a missing file leaves its default (the switches as a
// first run of the program has them, both black lists used, Portuguese). False with a reason when a
// file exists but is unreadable.
bool LoadConfFolder(MainState& state, const QString& confDir, QString* error);
