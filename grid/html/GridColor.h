// The grid's 32-bit colour values: red in the lowest byte, then green, then blue. A value with
// the high bit set plus n names system colour n, taken from a fixed table so that drawing never
// depends on the desktop theme; clNone (hexadecimal 1FFFFFFF) means no colour.
#pragma once

#include "ExtGridOptions.h" // TColor, clNone and the named colours the data core uses

#include <QColor>
#include <cstdint>

inline constexpr TColor RGBColor(int red, int green, int blue) {
    return TColor(red & 0xFF) | (TColor(green & 0xFF) << 8) | (TColor(blue & 0xFF) << 16);
}

static_assert(clBlue == RGBColor(0, 0, 255) && clYellow == RGBColor(255, 255, 0));
inline constexpr TColor clRed = RGBColor(255, 0, 0);
inline constexpr TColor clGray = RGBColor(128, 128, 128);
inline constexpr TColor clLime = RGBColor(0, 255, 0);

// System colour numbers used by the grid.
enum TSystemColorIndex : int {
    scWindow = 5,
    scWindowText = 8,
    scHighlight = 13,
    scHighlightText = 14,
    scBtnFace = 15,
    scBtnShadow = 16,
    scGrayText = 17,
    scBtnText = 18,
    scBtnHighlight = 20,
    scInfoText = 23,
    scInfoBk = 24,
};

inline constexpr TColor SystemColor(int index) {
    return clSystemColor | TColor(index);
}

// The RGB value a colour stands for; system colours through the fixed table (black for an
// unknown number). clNone has no RGB value and gives black here.
TColor ColorToRGB(TColor color);
// An invalid QColor for clNone, else the opaque colour the value stands for.
QColor ColorToQColor(TColor color);
// The value of an RGB colour (alpha dropped); an invalid colour gives clNone.
TColor QColorToColor(const QColor& color);
