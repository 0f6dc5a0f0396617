#include "GridColor.h"

#include <array>

namespace {

// The classic light scheme of the window system's colour numbers 0 to 30.
constexpr std::array<TColor, 31> kSystemColors = {
    RGBColor(212, 208, 200), // 0 scroll bar
    RGBColor(58, 110, 165),  // 1 desktop background
    RGBColor(10, 36, 106),   // 2 active caption
    RGBColor(128, 128, 128), // 3 inactive caption
    RGBColor(212, 208, 200), // 4 menu
    RGBColor(255, 255, 255), // 5 window
    RGBColor(0, 0, 0),       // 6 window frame
    RGBColor(0, 0, 0),       // 7 menu text
    RGBColor(0, 0, 0),       // 8 window text
    RGBColor(255, 255, 255), // 9 caption text
    RGBColor(212, 208, 200), // 10 active border
    RGBColor(212, 208, 200), // 11 inactive border
    RGBColor(128, 128, 128), // 12 application workspace
    RGBColor(10, 36, 106),   // 13 highlight
    RGBColor(255, 255, 255), // 14 highlight text
    RGBColor(212, 208, 200), // 15 button face
    RGBColor(128, 128, 128), // 16 button shadow
    RGBColor(128, 128, 128), // 17 grey text
    RGBColor(0, 0, 0),       // 18 button text
    RGBColor(212, 208, 200), // 19 inactive caption text
    RGBColor(255, 255, 255), // 20 button highlight
    RGBColor(64, 64, 64),    // 21 3-D dark shadow
    RGBColor(212, 208, 200), // 22 3-D light
    RGBColor(0, 0, 0),       // 23 tool-tip text
    RGBColor(255, 255, 225), // 24 tool-tip background
    RGBColor(181, 181, 181), // 25 (unused number)
    RGBColor(0, 0, 128),     // 26 hot-tracked item
    RGBColor(166, 202, 240), // 27 active caption gradient
    RGBColor(192, 192, 192), // 28 inactive caption gradient
    RGBColor(49, 106, 197),  // 29 menu highlight
    RGBColor(212, 208, 200), // 30 menu bar
};

} // namespace

TColor ColorToRGB(TColor color) {
    if (color == clNone)
        return clBlack;
    if (color & clSystemColor) {
        const TColor index = color & 0xFF;
        return index < kSystemColors.size() ? kSystemColors[index] : clBlack;
    }
    return color & 0xFFFFFF;
}

QColor ColorToQColor(TColor color) {
    if (color == clNone)
        return QColor();
    const TColor rgb = ColorToRGB(color);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& color) {
    if (!color.isValid())
        return clNone;
    return RGBColor(color.red(), color.green(), color.blue());
}
