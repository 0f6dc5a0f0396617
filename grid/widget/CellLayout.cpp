/*
 * Places the parts of a cell (check box, image, sort mark, radio items, cell button) from the cell
 * rectangle alone, without drawing. Check box and image share VerticalPlace for their vertical
 * position, and CellButtonRect reuses ImagePosition with alignments limited to left, right and
 * centre.
 */
#include "CellLayout.h"

#include <algorithm>

namespace {

// vAlign 0 puts the part at the top, 1 at the bottom, 2 centred and 3 below a text of textHeight;
// for a cell from top 10 to bottom 40 and height 15, centred gives 10 + (30 - 15) / 2 = 17, while
// a part taller than the cell is pinned at top + 1.
int VerticalPlace(const TRect& cell, uint8_t vAlign, int height, int textHeight) {
    switch (vAlign) {
    case 1: // bottom
        return cell.bottom - 1 - height;
    case 2: // centred
        return height < cell.height() ? cell.top + (cell.height() - height) / 2 : cell.top + 1;
    case 3: // under the text
        return cell.top + 1 + textHeight;
    default: // top, and above the text
        return cell.top + 1;
    }
}

} // namespace

QPoint CheckBoxPosition(const TRect& cell, TAlignment alignment, uint8_t vAlign, bool hasOwnState,
                        int textWidth) {
    const int ownText = hasOwnState ? textWidth : 0;
    int x = cell.left + 1;
    // A cell narrower than the box keeps it at left + 1 whatever the alignment.
    if (cell.width() >= kCheckBoxSize) {
        if (alignment == taRightJustify)
            x = std::max(cell.left + 1, cell.right - ownText - kCheckBoxSize);
        else if (alignment == taCenter)
            x = std::max(cell.left + 1,
                         ownText > 0 ? cell.left + (cell.width() - ownText) / 2 - kCheckBoxSize
                                     : cell.left + (cell.width() - kCheckBoxSize) / 2);
    }
    return QPoint(x, VerticalPlace(cell, vAlign, kCheckBoxSize, 0));
}

QPoint ImagePosition(const TRect& cell, const TCellGraphic& graphic, int width, int height,
                     TAlignment textAlignment, int textWidth, int textHeight) {
    // Two pixels of gap are added to the image width when text is drawn beside it.
    const int w = textWidth > 0 ? width + 2 : width;
    int x = cell.left + 1;
    switch (graphic.HAlign) {
    case 1:
        x = cell.right - 1 - w;
        break;
    case 2:
        x = w < cell.width() ? cell.left + (cell.width() - w) / 2 : cell.left + 1;
        break;
    // HAlign 3 puts the image before the text: at the left for left-justified text, otherwise just
    // left of right-aligned text; HAlign 4 puts it after the text, or at the right edge for
    // right-justified text.
    case 3:
        x = textAlignment == taLeftJustify ? cell.left + 1
                                           : std::max(cell.left + 1, cell.right - textWidth - w);
        break;
    case 4:
        x = textAlignment == taRightJustify ? cell.right - 1 - w : cell.left + textWidth;
        break;
    default:
        break;
    }
    return QPoint(x, VerticalPlace(cell, graphic.VAlign, height, textHeight));
}

QPoint SortMarkPosition(const TRect& cell, TAlignment alignment, TVAlignment vAlignment,
                        int textWidth) {
    // The mark goes 10 pixels after left-justified text, 14 before right-justified text, and 8 in
    // from the left otherwise.
    int x = cell.left + 8;
    if (alignment == taLeftJustify)
        x = cell.left + textWidth + 10;
    else if (alignment == taRightJustify)
        x = cell.right - textWidth - 14;
    int y = cell.top + cell.height() / 2;
    if (vAlignment == vtaTop)
        y = cell.top + 8;
    else if (vAlignment == vtaBottom)
        y = cell.bottom - 8;
    return QPoint(x, y);
}

std::vector<TRect> RadioItemRects(const TRect& cell, const std::vector<int>& textWidths,
                                  bool vertical) {
    std::vector<TRect> items;
    items.reserve(textWidths.size());
    int offset = 0;
    for (const int textWidth : textWidths) {
        if (vertical) {
            items.push_back(
                {cell.left, cell.top + offset, cell.right, cell.top + offset + kRadioItemSize});
            offset += kRadioItemSize;
        } else {
            // A negative text width counts as 0, so each row item is at least the button's width.
            const int width = std::max(0, textWidth) + kRadioItemSize;
            items.push_back(
                {cell.left + offset, cell.top, cell.left + offset + width, cell.bottom});
            offset += width;
        }
    }
    return items;
}

// The first item containing the point wins; -1 when none does, including for an empty list.
int RadioItemAt(const std::vector<TRect>& items, int x, int y) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].contains(x, y))
            return int(i);
    return -1;
}

TRect CellButtonRect(const TRect& cell, const TCellGraphic& graphic) {
    const int width = graphic.Control ? graphic.Control->Width : 0;
    const int height = graphic.Control ? graphic.Control->Height : 0;
    TCellGraphic placed = graphic;
    // HAlign and VAlign are capped at 2 so the text-relative placements never apply; a graphic
    // without Control gives a zero-size rectangle at the placed corner.
    placed.HAlign = std::min<uint8_t>(graphic.HAlign, 2);
    placed.VAlign = std::min<uint8_t>(graphic.VAlign, 2);
    const QPoint at = ImagePosition(cell, placed, width, height, taLeftJustify, 0, 0);
    return {at.x(), at.y(), at.x() + width, at.y() + height};
}
