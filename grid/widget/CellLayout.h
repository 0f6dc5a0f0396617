// Where the parts of a cell go: the check box and image of a cell graphic, and the sort mark
// of a header cell. Pure functions of the cell rectangle, so that tests can table them.
#pragma once

#include "Canvas.h"
#include "ExtGridData.h"

#include <QPoint>

inline constexpr int kCheckBoxSize = 15;

// Top-left corner of a check box in the cell. hasOwnState: a check box that keeps its own
// state (not the cell text); textWidth: width of the text drawn in the cell (0 when none).
QPoint CheckBoxPosition(const TRect& cell, TAlignment alignment, uint8_t vAlign, bool hasOwnState,
                        int textWidth);
// Top-left corner of an image graphic of the given size.
QPoint ImagePosition(const TRect& cell, const TCellGraphic& graphic, int width, int height,
                     TAlignment textAlignment, int textWidth, int textHeight);
// Centre of the sort mark of a header cell drawing text of textWidth.
QPoint SortMarkPosition(const TRect& cell, TAlignment alignment, TVAlignment vAlignment,
                        int textWidth);
