// Shortening a one-line cell text to a width with a trailing "...".
#pragma once

#include "Canvas.h"

#include <QString>

// The line unchanged when it fits; else its longest beginning that fits followed by "...",
// or an empty text when not even one character does. Found by a binary search on the width.
QString FitCellText(TCanvas& canvas, const QString& line, int availableWidth);
