// Where the parts of a cell go: the check box and image of a cell graphic, and the sort mark
// of a header cell. Pure functions of the cell rectangle, so that tests can table them.
#pragma once

#include "Canvas.h"
#include "ExtGridData.h"

#include <QPoint>
#include <vector>

inline constexpr int kCheckBoxSize = 15;
// Each radio item starts with its button in a square of this side; items in a column are this
// high, items in a row this much wider than their text.
inline constexpr int kRadioItemSize = 12;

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
// The items of a radio group in the cell: in a row each as wide as its text plus the button,
// in a column each kRadioItemSize high and as wide as the cell.
std::vector<TRect> RadioItemRects(const TRect& cell, const std::vector<int>& textWidths,
                                  bool vertical);
// The item under a point, or -1.
int RadioItemAt(const std::vector<TRect>& items, int x, int y);
// Where a cell button lies: the graphic's size placed by its HAlign (0 left, 1 right,
// 2 centred) and VAlign (0 top, 1 bottom, 2 centred).
TRect CellButtonRect(const TRect& cell, const TCellGraphic& graphic);
