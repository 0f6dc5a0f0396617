// Shortening a one-line cell text to a width with a trailing "...", and finding the part of a
// very long line that can show in a cell without measuring all of it.
#pragma once

#include "Canvas.h"

#include <QString>

// The line unchanged when it fits; else its longest beginning that fits followed by "...",
// or an empty text when not even one character does. Found by a binary search on the width.
QString FitCellText(TCanvas& canvas, const QString& line, int availableWidth);

// -1 when the whole line fits in the width; else a length n whose beginning line.left(n) is
// already wider. Measures beginnings of growing length, so a line of 100 KB costs about as
// much as the part of it that fills the width. `partWidth` (if given) receives the width,
// measured on the way, of the whole line when -1 is returned, else of line.left(n) (-1 when
// not known).
qsizetype OverflowPrefixLength(TCanvas& canvas, const QString& line, int width,
                               int* partWidth = nullptr);
// The same from the end: a length n whose ending line.right(n) is already wider, or -1.
qsizetype OverflowSuffixLength(TCanvas& canvas, const QString& line, int width,
                               int* partWidth = nullptr);
