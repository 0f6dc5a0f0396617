// The grid's failures in the user's language. The grid raises them with its own English text
// (which stays what it is for every caller that keeps or compares it); wherever the program
// shows one, it shows this: the same cause, and the same file, in the words of the language.
#pragma once

#include "ExtGridData.h"
#include "Language.h"

#include <QString>

QString GridErrorText(const EExtGridError& error, Language language);
