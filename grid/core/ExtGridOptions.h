// The grid's option groups and small value types: plain structs owned by each grid, holding
// their defaults. The widget, the printer and the exporters read them; changing one is followed
// by ExtGridData::OptionsChanged() when a view must redraw.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Colour values: red in the low byte, then green, then blue. A value with the high bit set
// plus n is the system colour n; clNone leaves the system colour.
using TColor = uint32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;
// System colours are this base plus an index; clWindow, for example, is index 5.
inline constexpr TColor clSystemColor = 0x80000000;
inline constexpr TColor clWindow = clSystemColor + 5;
inline constexpr TColor clWindowText = clSystemColor + 8;
inline constexpr TColor clHighlight = clSystemColor + 13;
inline constexpr TColor clHighlightText = clSystemColor + 14;
inline constexpr TColor clBtnFace = clSystemColor + 15;
inline constexpr TColor clInfoBk = clSystemColor + 24;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
// Red sits in the low byte, so 0xFF0000 is pure blue, and clYellow 0x00FFFF is full red plus full
// green.
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clSilver = 0xC0C0C0;

enum TPrintPosition : uint8_t {
    ppNone,
    ppTopLeft,
    ppTopRight,
    ppTopCenter,
    ppBottomLeft,
    ppBottomRight,
    ppBottomCenter
};
enum TPrintBorders : uint8_t {
    pbNoborder,
    pbSingle,
    pbDouble,
    pbVertical,
    pbHorizontal,
    pbAround,
    pbAroundVertical,
    pbAroundHorizontal,
    pbCustom
};
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };
enum TFitToPage : uint8_t { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };
enum TColumnSizeLocation : uint8_t { clRegistry, clInifile };
enum TAdvanceDirection : uint8_t { adLeftRight, adTopBottom };
enum TInsertPosition : uint8_t { pInsertBefore, pInsertAfter };
enum TScrollType : uint8_t { ssNormal, ssFlat, ssEncarta };
enum TScrollHintType : uint8_t { shNone, shVertical, shHorizontal, shBoth };
enum TIntelliPan : uint8_t { ipVertical, ipHorizontal, ipBoth, ipNone };
enum CellNodeType : uint8_t { cnFlat, cn3D, cnGlyph };
enum BackgroundDisplay : uint8_t { bdTile, bdFixed };
enum TVAlignment : uint8_t { vtaCenter, vtaTop, vtaBottom };
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TSortDirection : uint8_t { sdAscending, sdDescending };

// How a column compares while sorting.
enum TSortStyle : uint8_t {
    ssAutomatic = 0,
    ssAlphabetic = 1,
    ssNumeric = 2,
    ssDate = 3,
    ssAlphaNoCase = 4,
    ssAlphaCase = 5,
    ssShortDateEU = 6, // day, month, year
    ssShortDateUS = 7, // month, day, year
    ssCustom = 8,
    ssFinancial = 9, // numeric with thousands separators
    ssAnsiAlphaCase = 10,
    ssAnsiAlphaNoCase = 11,
    ssRaw = 12,
    ssHTML = 13,
    ssImages = 14
};

// The in-place editor a cell gets.
enum TEditorType : uint8_t {
    etText,
    etSpinEdit,
    etComboEdit,
    etComboList,
    etEditButton,
    etCheckBox,
    etDatePicker,
    etDateUpDown,
    etTimePicker,
    etButton,
    etNone,
    etNumeric,
    etPositiveNumeric,
    etFloat,
    etUpperCaseTyped,
    etMixedCase,
    etPassword,
    etUnitEditButton,
    etLowerCase,
    etUpperCase,
    etFloatSpin,
    etTimeSpin,
    etDateSpin,
    etNumEditButton,
    etFloatEditButton
};

// Drawing state flags of a cell.
enum TGridDrawStateFlag : uint8_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = uint8_t;

// Sides of a cell border.
enum CellBorder : uint8_t { cbLeft = 1, cbRight = 2, cbTop = 4, cbBottom = 8 };
using TCellBorders = uint8_t;

// By default a pen is one unit wide, solid and black.
struct GridPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

struct TPrintsettings {
    int FooterSize = 0;
    int HeaderSize = 0;
    // Time, Date, PageNr and Title each take a TPrintPosition; ppNone is their default.
    TPrintPosition Time = ppNone;
    TPrintPosition Date = ppNone;
    // A format pattern whose default puts the day first, then month, then year.
    QString DateFormat = QStringLiteral("dd/mm/yyyy");
    TPrintPosition PageNr = ppNone;
    TPrintPosition Title = ppNone;
    QString TitleText;
    QStringList TitleLines;
    QFont Font;
    QFont HeaderFont;
    QFont FooterFont;
    TPrintBorders Borders = pbNoborder;
    TPenStyle BorderStyle = psSolid;
    bool Centered = false;
    bool RepeatFixedRows = false;
    bool RepeatFixedCols = false;
    int LeftSize = 0;
    int RightSize = 0;
    int ColumnSpacing = 0;
    int RowSpacing = 0;
    int TitleSpacing = 0;
    TPrinterOrientation Orientation = poPortrait;
    QString PagePrefix;
    QString PageSuffix;
    int FixedWidth = 0;
    int FixedHeight = 0;
    bool UseFixedHeight = false;
    bool UseFixedWidth = false;
    TFitToPage FitToPage = fpNever;
    QString JobName;
    QString PageNumSep = QStringLiteral("/");
    bool NoAutoSize = false;
    bool PrintGraphics = false;
};

struct THTMLSettings {
    int BorderSize = 1;
    int CellSpacing = 0;
    bool SaveColor = true;
    bool SaveFonts = true;
    QString FooterFile;
    QString HeaderFile;
    QString TableStyle;
    QString PrefixTag;
    QString SuffixTag;
    int Width = 100;
};

// Every navigation option is off by default except CopyHTMLTagsToClipboard.
struct TNavigation {
    bool AllowInsertRow = false;
    bool AllowDeleteRow = false;
    bool AdvanceOnEnter = false;
    bool AdvanceInsert = false;
    bool AutoGotoWhenSorted = false;
    bool AutoGotoIncremental = false;
    bool AutoComboDropSize = false;
    TAdvanceDirection AdvanceDirection = adLeftRight;
    bool AllowClipboardShortCuts = false;
    bool AllowSmartClipboard = false;
    bool AllowRTFClipboard = false;
    bool AdvanceAuto = false;
    TInsertPosition InsertPosition = pInsertBefore;
    bool CursorWalkEditor = false;
    bool MoveRowOnSort = false;
    bool ImproveMaskSel = false;
    bool AlwaysEdit = false;
    bool CopyHTMLTagsToClipboard = true;
};

// Save is off by default; Location chooses between clRegistry and clInifile, and defaults to
// clRegistry.
struct TColumnSize {
    bool Save = false;
    QString Key;
    QString Section;
    bool Stretch = false;
    TColumnSizeLocation Location = clRegistry;
};

// By default the node uses a flat style, black on silver, with empty glyph images.
struct TCellNode {
    TColor Color = clSilver;
    CellNodeType NodeType = cnFlat;
    TColor NodeColor = clBlack;
    QImage ExpandGlyph;
    QImage ContractGlyph;
};

struct TSizeWhileTyping {
    bool Height = false;
    bool Width = false;
};

struct TMouseActions {
    bool AllSelect = false;
    bool ColSelect = false;
    bool RowSelect = false;
    bool DirectEdit = false;
    bool DirectComboDrop = false;
    bool DisjunctRowSelect = false;
    bool AllColumnSize = false;
    bool AllRowSize = false;
    bool CaretPositioning = false;
};

struct TBackGround {
    int Top = 0;
    int Left = 0;
    BackgroundDisplay Display = bdTile;
    QImage Bitmap;
};

// Off by default. Each of the two colours has a length of 1; the primary colour defaults to the
// system clInfoBk and the secondary to clWindow.
struct TBands {
    bool Active = false;
    TColor PrimaryColor = clInfoBk;
    int PrimaryLength = 1;
    TColor SecondaryColor = clWindow;
    int SecondaryLength = 1;
    bool Print = false;
};

// One row-filter condition: a filter expression matched against a real column's text.
struct TFilterData {
    // As an int16_t, a column index here cannot exceed 32767.
    int16_t Column = 0;
    QString Condition;
};
using TFilter = std::vector<TFilterData>;

// What the grid needs to know of its image list; the widget supplies the images themselves.
class GridImageSource {
public:
    // A virtual destructor lets an image source be deleted through a GridImageSource pointer.
    virtual ~GridImageSource() = default;
    virtual int ImageWidth() const = 0;
    virtual int ImageHeight() const = 0;
    virtual int ImageCount() const = 0;
};
