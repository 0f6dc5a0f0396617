// ExtGridData: everything a string grid knows that is not drawing or input. Cell texts are
// addressed by real column (hidden columns counted) and grid row; a widget views one of these
// and subscribes as a Listener, while the application also keeps grids without any widget.
#pragma once

#include "ExtGridOptions.h"
#include "ExtObj.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// Raised for cell-format, size, file and spreadsheet errors; carries the message as given. A
// caller that tells the user in words of its own finds what failed in Why(), and the file (or
// worksheet) concerned in Subject().
class EExtGridError : public std::runtime_error {
public:
    enum class Cause {
        Other,              // a limit or a misuse; only the message tells
        CannotCreateFile,   // a file could not be created or written whole
        CannotOpenFile,     // a file could not be opened for reading
        CannotReadFile,     // reading a file failed after it was opened
        CannotWriteFile,    // appending to a file failed
        CorruptFile,        // a grid file is not one
        FileTooLarge,       // a file asks for more rows or columns than a grid holds
        NoWorkbookWriter,   // no workbook could be made
        WorksheetNotFound,  // a workbook lacks the named worksheet (the subject)
        CannotReadWorkbook, // a workbook is damaged or refused
        PrintFailed,        // the printer refused the job or a page
    };

    explicit EExtGridError(const QString& message, Cause cause = Cause::Other, QString subject = {})
        : std::runtime_error(message.toStdString()), m_text(message), m_cause(cause),
          m_subject(std::move(subject)) {}
    const QString& Message() const { return m_text; }
    Cause Why() const { return m_cause; }
    const QString& Subject() const { return m_subject; }

private:
    QString m_text;
    Cause m_cause;
    QString m_subject;
};

// The graphic a cell may show.
enum CellGraphicKind : uint8_t {
    ctImageList = 3,    // an image of GridImages
    ctCheckBox = 4,     // check box with its own state
    ctDataCheckBox = 5, // check box whose state is the cell text
    ctRadioGroup = 6,   // a row or column of radio items, one of them chosen
    ctButton = 7,       // a push button inside the cell
    ctNone = 10         // answer of GetCellType for a cell without a graphic; never stored
};

// What a radio group or a cell button shows. Graphics are copied with their cells (sorting,
// moving, undo), so this part is shared between the copies and never changed once made.
struct CellControl {
    QStringList Items;     // the radio items' texts
    bool Vertical = false; // radio items in a column, 12 pixels each (else in a row)
    QString Caption;       // the button's caption
    int Width = 0;         // the button's size
    int Height = 0;
    bool operator==(const CellControl&) const = default;
};

struct TCellGraphic {
    CellGraphicKind Kind = ctNone;
    uint8_t VAlign = 0; // 0 top, 1 bottom, 2 centred, 3 under the text
    uint8_t HAlign = 0; // 0 left, 1 right, 2 centred, 3 before the text, 4 after the text
    int32_t ImageIndex = 0;
    bool State = false; // tick state of a ctCheckBox
    // The chosen item of a ctRadioGroup; -1: the cell text holds the choice (the item's text).
    int32_t ItemIndex = -1;
    std::shared_ptr<const CellControl> Control; // radio groups and buttons only
    bool operator==(const TCellGraphic& other) const {
        const bool sameControl =
            Control == other.Control || (Control && other.Control && *Control == *other.Control);
        return Kind == other.Kind && VAlign == other.VAlign && HAlign == other.HAlign &&
               ImageIndex == other.ImageIndex && State == other.State &&
               ItemIndex == other.ItemIndex && sameControl;
    }
};

class ExtGridData {
public:
    // Views subscribe to hear what changed; every call is made after the change.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void cellChanged(int /*realCol*/, int /*row*/) {}
        // Rows were added, removed, reordered or many cells changed at once.
        virtual void rowsChanged() {}
        // ColCount, RowCount, fixed counts or hidden columns changed.
        virtual void countsChanged() {}
        // Column widths or row heights changed.
        virtual void sizesChanged() {}
        // The core moved Col/Row/TopRow/LeftCol (after removing rows, sorting, Find).
        virtual void currentCellChanged() {}
        // An option that changes drawing changed (bands, check texts, images, OptionsChanged()).
        virtual void appearanceChanged() {}
    };

    // Upper bounds of the counts; larger values are refused with EExtGridError.
    static constexpr int kMaxRowCount = 1000000;
    static constexpr int kMaxColCount = 10000;
    // Real columns that can be hidden: 0 .. kMaxHideableColumn.
    static constexpr int kMaxHideableColumn = 256;

    ExtGridData();
    virtual ~ExtGridData();
    ExtGridData(const ExtGridData&) = delete;
    ExtGridData& operator=(const ExtGridData&) = delete;

    // --- listeners and batching -------------------------------------------------------------
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    // While updates are open, notifications are gathered and sent once by the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateDepth > 0; }
    void OptionsChanged(); // tells views that an option struct was changed by its owner

    // --- counts -----------------------------------------------------------------------------
    int ColCount() const { return m_colCount; } // shown columns
    int RowCount() const { return m_rowCount; }
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    void SetFixedCols(int count);
    void SetFixedRows(int count);
    int FixedFooters() const { return m_fixedFooters; }
    int FixedRightCols() const { return m_fixedRightCols; }
    void SetFixedFooters(int count);
    void SetFixedRightCols(int count);
    // Real columns 0 .. RealColCount() - 1: ColCount() plus the hidden columns.
    int RealColCount() const { return m_colCount + NumHiddenColumns(); }

    // --- sizes (by displayed column and row) --------------------------------------------------
    int DefaultColWidth() const { return m_defaultColWidth; }
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultColWidth(int width);   // resets every column width
    void SetDefaultRowHeight(int height); // resets every row height
    int ColWidths(int displayCol) const;
    void SetColWidths(int displayCol, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    // Width a hidden real column had when it was hidden (0 when never hidden).
    int SavedColWidth(int realCol) const;
    void SetSavedColWidth(int realCol, int width);

    // --- current cell and scroll position (values only; the widget scrolls) -----------------
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    void SetCol(int col);
    void SetRow(int row);
    int TopRow() const { return m_topRow; }
    int LeftCol() const { return m_leftCol; }
    void SetTopRow(int row);
    void SetLeftCol(int col);

    // --- cell store (real column, row) ------------------------------------------------------
    // Cells outside the real columns or the rows read empty; writes there are ignored.
    QString Cells(int realCol, int row) const;
    bool CellIsEmpty(int realCol, int row) const;
    void SetCells(int realCol, int row, const QString& text);
    // The graphic held by the cell, whatever EnableGraphics says; nullptr when none.
    const TCellGraphic* Objects(int realCol, int row) const;
    // Stores a graphic (Kind != ctNone) or removes it (Kind == ctNone).
    void SetObjects(int realCol, int row, const TCellGraphic& graphic);
    void ClearObject(int realCol, int row);
    // Row texts of all real columns in order (for copies and exports).
    QStringList RowTexts(int row) const;
    void SetRowTexts(int row, const QStringList& texts);

    // --- cell store in Windows-1252 bytes (the file formats' fast road) ----------------------
    // A row keeps its texts as Windows-1252 bytes while every character has one. For such a
    // row this gives the cell's bytes (empty for an empty cell) without decoding them and
    // returns true; for a row kept in UTF-16 it returns false and Cells() is the way.
    // The view stays valid until the row changes.
    bool CellBytes(int realCol, int row, QByteArrayView& bytes) const;
    // SetCells with the decoding of Windows-1252 bytes, without making a QString.
    void SetCellBytes(int realCol, int row, QByteArrayView cp1252);
    // SetCellBytes of texts[i] into column firstCol + i, each in turn; an empty row gets its
    // storage in one allocation.
    void SetRowCellsCp1252(int row, int firstCol, std::span<const QByteArrayView> texts);
    // The same for cells named one by one (any columns, any order).
    struct CellBytesItem {
        int realCol;
        QByteArrayView bytes;
    };
    void SetRowCellsCp1252(int row, std::span<const CellBytesItem> cells);

    // --- cell graphics ----------------------------------------------------------------------
    bool EnableGraphics() const { return m_enableGraphics; }
    void SetEnableGraphics(bool on);
    GridImageSource* GridImages() const { return m_gridImages; }
    void SetGridImages(GridImageSource* images); // not owned; set nullptr before it dies
    QString CheckTrue() const { return m_checkTrue; }
    QString CheckFalse() const { return m_checkFalse; }
    void SetCheckTrue(const QString& text);
    void SetCheckFalse(const QString& text);
    TVAlignment VAlignment() const { return m_vAlignment; }
    void SetVAlignment(TVAlignment a);

    void AddCheckBox(int realCol, int row, bool state, bool data);
    TCellGraphic* CreateCellGraphic(int realCol, int row);
    const TCellGraphic* GetCellGraphic(int realCol, int row) const; // nullptr unless enabled
    CellGraphicKind GetCellType(int realCol, int row) const;
    bool HasCheckBox(int realCol, int row) const;
    bool GetCheckBoxState(int realCol, int row, bool& state) const;
    void SetCheckBoxState(int realCol, int row, bool state);
    bool ToggleCheckBox(int realCol, int row, bool askFirst);
    bool GetCellImage(int realCol, int row, int& index) const;
    void SetCellImage(int realCol, int row, int imageIndex, uint8_t hPos, uint8_t vPos);
    QSize GetCellGraphicSize(int realCol, int row) const;
    void RemoveCellGraphic(int realCol, int row);

    // A radio group of items in a row, or in a column (vertical). Index -1 keeps the choice in
    // the cell text (the chosen item's text); any other index is the group's own choice.
    void AddRadioGroup(int realCol, int row, bool vertical, int index, const QStringList& items);
    bool HasRadioGroup(int realCol, int row) const;
    // The chosen item: the group's own index or, for a group of index -1, the item the cell
    // text names (-1 when it names none). False when the cell holds no radio group.
    bool GetRadioIndex(int realCol, int row, int& index) const;
    // Chooses an item (0 .. items - 1): the group's index, or for a group of index -1 the cell
    // text becomes the item's text. Other indices are ignored.
    void SetRadioIndex(int realCol, int row, int index);
    // The cells that choose by themselves and never open an editor: check boxes, radio groups.
    bool HasCheckOrRadio(int realCol, int row) const;
    // A push button of width by height pixels placed in the cell by hPos (0 left, 1 right,
    // 2 centred) and vPos (0 top, 1 bottom, 2 centred).
    void AddButton(int realCol, int row, int width, int height, const QString& caption,
                   uint8_t hPos, uint8_t vPos);
    bool HasButton(int realCol, int row) const;

    // Combo editor items.
    void AddComboItem(const QString& s);
    void ClearComboItems();
    const QStringList& ComboItems() const { return m_comboItems; }
    int ComboDefaultIndex() const { return m_comboDefaultIndex; }
    void SetComboDefaultIndex(int index);

    // --- hidden columns -----------------------------------------------------------------------
    void HideColumn(int realCol);
    void HideColumns(int fromCol, int toCol);
    void ShowHiddenColumn(int realCol);
    void ShowHiddenColumns(int fromCol, int toCol);
    void ShowAllColumns();
    bool IsColumnVisible(int realCol) const;
    int NumHiddenColumns() const { return int(m_hiddenCols.size()); }
    // Real column shown at a displayed position; -1 outside 0 .. ColCount() - 1.
    int DataColumnIndex(int displayCol) const;
    // Displayed position of a real column (of the next shown one when it is hidden).
    int DisplayColumnIndex(int realCol) const;
    int CurrentDataColumn() const { return DataColumnIndex(m_col); }

    // --- typed access -------------------------------------------------------------------------
    int CellAsInteger(int realCol, int row) const;
    void SetCellAsInteger(int realCol, int row, int value);
    double Floats(int realCol, int row) const;
    void SetFloats(int realCol, int row, double value); // written with FloatFormat
    QDateTime Dates(int realCol, int row) const;
    void SetDates(int realCol, int row, const QDateTime& value);
    QString FloatFormat() const { return m_floatFormat; }
    void SetFloatFormat(const QString& format) { m_floatFormat = format; }

    // --- clearing -----------------------------------------------------------------------------
    void Clear();
    void ClearNonFixedCells();
    void ClearRowRange(int row, int count);
    void ClearColRange(int realCol, int count);

    // --- predicates ---------------------------------------------------------------------------
    bool IsFixed(int realCol, int row);
    bool IsEditable(int realCol, int row);
    bool IsPassword(int realCol, int row);
    bool Editing() const { return m_editing; } // the grid's editing option
    void SetEditing(bool on) { m_editing = on; }

    // --- version ------------------------------------------------------------------------------
    virtual uint32_t GetVersionNumber() const;
    virtual QString GetVersionString() const;

    // --- virtual row and column operations ------------------------------------------------------
    virtual void RemoveRowsByShift(int row, int count);
    virtual void RemoveRows(int row, int count);
    virtual void InsertRows(int row, int count);
    virtual void RemoveCols(int realCol, int count);
    virtual void InsertCols(int realCol, int count);
    virtual void ClearCellRange(int col1, int row1, int col2, int row2);
    virtual QString GetCellDisplayText(int realCol, int row);
    virtual void CellTextChanged(int realCol, int row);

    // --- cell hooks: each fires its event only when one is assigned ---------------------------
    // The brush, the font and the text colour of a cell (a font carries no colour).
    virtual void GetCellColor(int realCol, int row, TGridDrawState state, TColor& brush,
                              QFont& font, TColor& fontColor);
    virtual void GetCellPrintColor(int realCol, int row, TGridDrawState state, TColor& brush,
                                   QFont& font, TColor& fontColor);
    virtual void GetCellBorder(int realCol, int row, GridPen& pen, TCellBorders& borders);
    virtual void GetCellPrintBorder(int realCol, int row, GridPen& pen, TCellBorders& borders);
    virtual void GetCellAlignment(int realCol, int row, TAlignment& alignment);
    virtual void GetCellFormat(int realCol, TSortStyle& style, QString& prefix, QString& suffix);
    virtual void GetCellEditor(int realCol, int row, TEditorType& editor);
    virtual void IsFixedCell(int realCol, int row, bool& isFixed);
    virtual void CanEditCell(int realCol, int row, bool& canEdit);
    virtual void IsPasswordCell(int realCol, int row, bool& isPassword);

    // Band colour of a normal cell, or false when no band applies.
    bool BandColor(int realCol, int row, bool printing, TColor& color) const;

    // --- sorting ------------------------------------------------------------------------------
    int SortColumn() const { return m_sortColumn; }
    void SetSortColumn(int realCol);
    TSortDirection SortDirection() const { return m_sortDirection; }
    void SetSortDirection(TSortDirection d) { m_sortDirection = d; }
    bool SortFull = true;
    bool SortAutoFormat = true;
    bool SortShow = false;
    bool SortIndexShow = false;
    bool SortNormalCellsOnly = false;
    TSortIndexList SortIndexes;
    int LastSortTime = 0; // milliseconds of the last title-click sort
    int64_t CompareCount = 0;

    void QSort();
    void QSortIndexed();
    // Title click on a real column: asks OnCanSort, updates the sort column or index list
    // (shift: add to or toggle in the list), sorts, times it and fires OnClickSort.
    // Returns whether it sorted.
    bool SortByTitleClick(int realCol, bool shift);
    // One key comparison of two rows in a real column by the sort rules (-1, 0, 1).
    int CompareCells(int realCol, int row1, int row2);
    void SwapRows(int row1, int row2);

    // --- find ---------------------------------------------------------------------------------
    enum TFindOption : uint16_t {
        fnMatchCase = 1 << 0,
        fnMatchFull = 1 << 1,
        fnMatchRegular = 1 << 2,       // the text is a filter expression
        fnDirectionLeftRight = 1 << 3, // row by row
        fnMatchStart = 1 << 4,
        fnFindInCurrentRow = 1 << 5,
        fnFindInCurrentCol = 1 << 6,
        fnIncludeFixed = 1 << 7,
        fnAutoGoto = 1 << 8
    };
    // Returns (column, row) of the first hit, column displayed; (-1, -1) when none.
    QPoint Find(const QString& text, uint16_t options);
    QPoint FindNext(); // continues after the last hit with the last text and options

    // --- hidden rows and filter ---------------------------------------------------------------
    TFilter Filter;
    bool FilterActive() const { return m_filterActive; }
    void SetFilterActive(bool on);
    bool RowMatchesFilter(int row) const;
    void HideRowsByShift(int fromRealRow, int toRealRow);
    void UnHideRows(int fromRealRow, int toRealRow);
    void UnHideRowsAll();
    bool IsHiddenRow(int realRow) const;
    int NumHiddenRows() const;
    int RealRowIndex(int displayRow) const;
    int DisplayRowIndex(int realRow) const;

    // --- row selection flags (MouseActions.DisjunctRowSelect) --------------------------------
    bool RowSelect(int row) const;
    void SetRowSelect(int row, bool selected);
    void ClearRowSelect();
    int RowSelectCount() const;

    // --- options --------------------------------------------------------------------------------
    TPrintsettings PrintSettings;
    THTMLSettings HTMLSettings;
    TNavigation Navigation;
    TColumnSize ColumnSize;
    TCellNode CellNode;
    TSizeWhileTyping SizeWhileTyping;
    TMouseActions MouseActions;
    TBackGround BackGround;
    TBands Bands;

    // Grid-level settings read by the widget, printer and exporters.
    bool ShowSelection = true;
    bool HideFocusRect = false;
    bool FixedAsButtons = false;
    bool EnableHTML = true;
    TColor URLColor = clBlue;
    bool URLShow = false;
    bool URLFull = false;
    bool URLEdit = false;
    TColor SelectionColor = clHighlight;
    TColor SelectionTextColor = clHighlightText;
    bool SelectionRectangle = false;
    TColor HintColor = clYellow;
    bool AutoSize = false;
    bool AutoNumAlign = false;
    bool WordWrap = false;
    int MaxEditLength = 0;
    bool OleDropTarget = false;
    bool OleDropSource = false;
    bool OleDropRTF = false;
    TScrollType ScrollType = ssNormal;
    TColor ScrollColor = clNone;
    int ScrollWidth = 16; // the style's vertical scroll-bar width; the widget may set it
    bool ScrollProportional = false;
    TScrollHintType ScrollHints = shNone;
    TIntelliPan IntelliPan = ipVertical;
    bool EnhRowColMove = false;
    bool SizeWithForm = false;
    bool SortFixedCols = false;
    bool HintShowCells = false;
    bool Hovering = false;
    QChar PasswordChar = u'*';
    QFont FixedFont;
    QImage SortUpGlyph;
    QImage SortDownGlyph;
    QStringList ColumnHeaders;
    QStringList RowHeaders;
    QStringList LookupItems;
    void ApplyColumnHeaders(); // writes ColumnHeaders into row 0 (when FixedRows > 0)
    void ApplyRowHeaders();    // writes RowHeaders into column 0 (when FixedCols > 0)

    // Settings of the grid file and CSV formats.
    bool IncludeFixedCells = true;     // formats start at 0,0 (else at FixedCols, FixedRows)
    bool IncludeHiddenColumns = false; // CSV writer also writes hidden columns
    QChar Delimiter = QChar(0);        // CSV delimiter; 0 writes "," and detects on reading
    bool CSVTildeMode = false;
    bool OemConvert = false;
    bool Multilinecells = false;
    // Multi-line cells go to the clipboard and into dragged text in quotation marks.
    bool QuoteMultilineClipboard = false;

    // --- events (called only when assigned; no sender: the handler knows its grid) -------------
    std::function<void(int row, int col, TGridDrawState, TColor& brush, QFont& font,
                       TColor& fontColor)>
        OnGetCellColor;
    std::function<void(int row, int col, TGridDrawState, TColor& brush, QFont& font,
                       TColor& fontColor)>
        OnGetCellPrintColor;
    std::function<void(int row, int col, GridPen& pen, TCellBorders& borders)> OnGetCellBorder;
    std::function<void(int row, int col, GridPen& pen, TCellBorders& borders)> OnGetCellPrintBorder;
    std::function<void(int row, int col, TAlignment& alignment)> OnGetAlignment;
    std::function<void(int col, TSortStyle& style, QString& prefix, QString& suffix)> OnGetFormat;
    std::function<void(int col, int row, TEditorType& editor)> OnGetEditorType;
    std::function<void(int col, int row, bool& isFixed)> OnIsFixedCell;
    std::function<void(int row, int col, bool& canEdit)> OnCanEditCell;
    std::function<void(int col, int row, bool& isPassword)> OnIsPasswordCell;
    std::function<void(int col, bool& doSort)> OnCanSort;
    std::function<void(int col)> OnClickSort;
    std::function<void(const QString& s1, const QString& s2, int& res)> OnCustomCompare;
    std::function<void(int col, int row1, int row2, int& res)> OnRawCompare;

private:
    struct RowData;
    struct HiddenRow;
    struct SortKeys;
    enum Pending : uint8_t {
        pendRows = 1,
        pendCounts = 2,
        pendSizes = 4,
        pendCurrent = 8,
        pendAppearance = 16
    };

    RowData& rowAt(int row);
    const RowData* rowPtr(int row) const;
    bool columnInUse(int realCol) const;
    void setRowBytes(int row, const int* cols, const QByteArrayView* texts, size_t count);
    void notify(uint8_t what);
    void notifyCell(int realCol, int row);
    void truncateColumns(int count);
    void clampCurrent();
    // Takes out rows row .. row + count - 1, a range within the grid; the grid keeps one row, and
    // its fixed rows and footers shrink with it. The current cell is the caller's to move.
    void eraseRowRange(int row, int count);
    int compareForSort(int realCol, int a, int b, SortKeys* keys);
    int compareSortRows(SortKeys& keys, bool indexed, int a, int b);
    void sortRows(bool indexed);
    QPoint findFrom(int startCol, int startRow, bool skipFirst);

    std::vector<RowData> m_rows;
    std::vector<HiddenRow> m_hiddenRows;
    std::vector<int> m_colWidths;   // by displayed column
    std::vector<int> m_savedWidths; // by real column
    std::vector<int> m_hiddenCols;  // sorted real indices of hidden columns
    int m_colCount = 5;
    int m_rowCount = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_fixedFooters = 0;
    int m_fixedRightCols = 0;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 21;
    int m_col = 1;
    int m_row = 1;
    int m_topRow = 1;
    int m_leftCol = 1;
    bool m_enableGraphics = false;
    GridImageSource* m_gridImages = nullptr;
    QString m_checkTrue = QStringLiteral("Y");
    QString m_checkFalse = QStringLiteral("N");
    TVAlignment m_vAlignment = vtaTop;
    QStringList m_comboItems;
    int m_comboDefaultIndex = -1;
    QString m_floatFormat = QStringLiteral("%.2f");
    bool m_editing = false;
    int m_sortColumn = 0;
    TSortDirection m_sortDirection = sdAscending;
    bool m_filterActive = false;
    bool m_filterAddedRow = false;
    int m_filterFixedRows = 1;
    QString m_findText;
    uint16_t m_findOptions = 0;
    QPoint m_findLast{-1, -1};
    std::vector<Listener*> m_listeners;
    int m_updateDepth = 0;
    uint8_t m_pending = 0;
};
