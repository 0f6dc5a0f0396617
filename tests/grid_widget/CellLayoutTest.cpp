/*
 * Feeds fixed cell rectangles, alignments and text sizes to the layout helpers and compares the
 * top-left point each returns for a check box, a 16 by 16 image or a sort mark. The three tests
 * share the rectangle {10, 20, 110, 41}. No grid widget or canvas is involved.
 */
#include "CellLayout.h"

#include <gtest/gtest.h>

TEST(GridWidgetCellLayout, PlacesCheckBoxes) {
    // Shared by most cases; the last three use a narrow cell and a short cell to show the position
    // staying at {11, 21} when the box cannot fit.
    const TRect cell{10, 20, 110, 41};
    struct Case {
        TRect cell;
        TAlignment alignment;
        uint8_t vAlign;
        bool ownState;
        int textWidth;
        QPoint expected;
    };
    // With ownState and a text width, the box is placed beside the text: a centred 30-wide text
    // puts it at x 30. A 90-wide text would push it past the cell's left edge, so x stops at 11.
    // vAlign 1 and 2 move it down to y 25 and 23.
    const Case cases[] = {
        {cell, taLeftJustify, 0, false, 0, {11, 21}},
        {cell, taRightJustify, 0, false, 0, {95, 21}},
        {cell, taCenter, 0, false, 0, {52, 21}},
        {cell, taRightJustify, 0, true, 30, {65, 21}},
        {cell, taCenter, 0, true, 30, {30, 21}},
        {cell, taCenter, 0, true, 90, {11, 21}}, // never left of the cell
        {cell, taLeftJustify, 1, false, 0, {11, 25}},
        {cell, taLeftJustify, 2, false, 0, {11, 23}},
        {{10, 20, 20, 41}, taRightJustify, 0, false, 0, {11, 21}}, // narrower than the box
        {{10, 20, 20, 41}, taCenter, 0, false, 0, {11, 21}},
        {{10, 20, 110, 30}, taLeftJustify, 2, false, 0, {11, 21}}, // lower than the box
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckBoxPosition(c.cell, c.alignment, c.vAlign, c.ownState, c.textWidth),
                  c.expected)
            << int(c.alignment) << " " << int(c.vAlign) << " " << c.textWidth;
}

TEST(GridWidgetCellLayout, PlacesImagesAndSortMarks) {
    const TRect cell{10, 20, 110, 41};
    TCellGraphic g;
    g.Kind = ctImageList;
    struct ImageCase {
        uint8_t h, v;
        int textWidth, textHeight;
        TAlignment alignment;
        QPoint expected;
    };
    // Each row sets HAlign and VAlign on the shared graphic. HAlign 1 gives x 93, which is the
    // right edge 110 less the 16-pixel image and one pixel. HAlign 3 and 4 depend on the text
    // width and on the cell alignment passed in.
    const ImageCase images[] = {
        {0, 0, 0, 0, taLeftJustify, {11, 21}},  {1, 0, 0, 0, taLeftJustify, {93, 21}},
        {2, 2, 0, 0, taLeftJustify, {52, 22}},  {3, 0, 30, 0, taRightJustify, {62, 21}},
        {4, 0, 30, 0, taLeftJustify, {40, 21}}, {4, 0, 30, 0, taRightJustify, {91, 21}},
        {0, 3, 0, 14, taLeftJustify, {11, 35}}, {0, 1, 0, 0, taLeftJustify, {11, 24}},
    };
    for (const ImageCase& c : images) {
        g.HAlign = c.h;
        g.VAlign = c.v;
        EXPECT_EQ(ImagePosition(cell, g, 16, 16, c.alignment, c.textWidth, c.textHeight),
                  c.expected)
            << int(c.h) << " " << int(c.v);
    }
    // The sort mark's point moves with both the cell alignment and the vertical alignment, given a
    // 30-pixel text width.
    EXPECT_EQ(SortMarkPosition(cell, taLeftJustify, vtaTop, 30), QPoint(50, 28));
    EXPECT_EQ(SortMarkPosition(cell, taRightJustify, vtaCenter, 30), QPoint(66, 30));
    EXPECT_EQ(SortMarkPosition(cell, taCenter, vtaBottom, 30), QPoint(18, 33));
}
