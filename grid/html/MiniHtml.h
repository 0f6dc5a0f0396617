// The mini-HTML cell engine: lays a marked-up text out in a rectangle of a canvas, breaking it
// into lines that fit the rectangle's width, and in the same walk measures it, draws it, or
// finds the link under a point. Tags: A, B, BR, BLINK, BODY, FONT, HR, I, IND, IMG, LI, P,
// R (rotation), S, SUB, SUP, SHAD, U, UL; entities &lt; &gt; &amp; &quot;.
//
// With `literal` set the text is laid out the same way but every character is text: no tag,
// entity or picture is read (cells of grids that show mail use this).
#pragma once

#include "Canvas.h"
#include "GridColor.h"

#include <QPoint>
#include <QString>
#include <optional>

class ImageList;

struct HtmlDrawParams {
    TRect rect;
    const ImageList* images = nullptr;
    QPoint point;             // for the hit test, in canvas coordinates
    bool checkAnchor = false; // second pass of each line hit-tests instead of drawing
    bool measureOnly = false; // no second pass: nothing drawn, result False
    bool print = false;       // images scaled by resolutionFactor
    bool selected = false;    // links and font colours leave the colours alone
    bool blink = true;        // False: blinking text in the entry brush colour
    double resolutionFactor = 0;
    TColor linkColor = clBlue;
    bool literal = false;
    // Starting paragraph alignment (a P tag's ALIGN changes it): 0 left, 1 right, 2 centre,
    // as TAlignment numbers them.
    int alignment = 0;
};

struct HtmlDrawResult {
    QString anchor;    // target of the link under the point
    QString plainText; // text without tags, a carriage return per line break; every pass adds
    int xSize = 0;     // width of the widest line
    int ySize = 0;     // sum of the line heights ("gh" height when there was no line)
};

// True when the point lies on link text (only with checkAnchor set and measureOnly clear).
bool DrawHTMLText(TCanvas& canvas, const QString& text, const HtmlDrawParams& params,
                  HtmlDrawResult& result);

// The text without its tags; a "<" with no ">" after it drops the rest.
QString StripHTMLTags(const QString& text);
// A colour name as "clred" or "clwindow" (lower case); black for an unknown name.
TColor HTMLColorByName(const QString& name);
// "#RRGGBB"; nothing when the value is short or not hexadecimal.
std::optional<TColor> HTMLHexColor(const QString& text);
// Entities replaced left to right; a replacement's result is never replaced again.
QString ReplaceHTMLEntities(const QString& piece);

// Limits on what markup may ask for.
inline constexpr int kHtmlMinFontSize = 1;
inline constexpr int kHtmlMaxFontSize = 200;
inline constexpr int kHtmlMaxIndent = 10000;
inline constexpr int kHtmlMaxListLevel = 32;
inline constexpr int kHtmlMaxRotationDepth = 32;
