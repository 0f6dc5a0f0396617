// TExtStringGrid: the grid widget. It views a ExtGridData (its own, or one that the
// application's logic holds) and paints only the visible cells: fixed rows and columns stay in
// place, the rest scrolls by whole rows and columns. Cells are drawn through the canvas layer
// with the mini-HTML engine, check boxes and images; events pass real columns.
#pragma once

#include "ArrowWindow.h"
#include "Canvas.h"
#include "ExtGridData.h"
#include "ImageList.h"
#include "ShapedTextCache.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMimeData;
class QPrinter;
class QTimer;
class GridEditing;
class GridEdgeScroller;
namespace GridClipboardText {
struct PasteResult;
}

class TExtStringGrid : public QAbstractScrollArea, private ExtGridData::Listener {
    Q_OBJECT
    friend class GridEditing;      // editing drives the press handling and check boxes
    friend class GridMoveFeedback; // pictures the visible part of a moved column or row
public:
    enum TGridOption : uint32_t {
        goFixedVertLine = 1 << 0,
        goFixedHorzLine = 1 << 1,
        goVertLine = 1 << 2,
        goHorzLine = 1 << 3,
        goRangeSelect = 1 << 4,
        goDrawFocusSelected = 1 << 5,
        goRowSizing = 1 << 6,
        goColSizing = 1 << 7,
        goRowMoving = 1 << 8,
        goColMoving = 1 << 9,
        goEditing = 1 << 10,
        goTabs = 1 << 11,
        goRowSelect = 1 << 12,
        goAlwaysShowEditor = 1 << 13,
        goThumbTracking = 1 << 14,
    };

    // One visible row or column: its index, where it starts and its size (line excluded).
    struct Span {
        int index;
        int start;
        int size;
    };

    explicit TExtStringGrid(QWidget* parent = nullptr);
    ~TExtStringGrid() override;

    // The data viewed: the grid's own, or an outside one (nullptr returns to the own data).
    ExtGridData& Data() { return *m_data; }
    const ExtGridData& Data() const { return *m_data; }
    void AttachData(ExtGridData* data);
    // Reads the kept column widths (ColumnSize) now, once the application has set the grid up,
    // rather than when the grid first shows; a width of 0 or wider than the screen is not taken.
    void LoadColumnWidths();
    // The widest kept width the grid takes: its screen's width.
    int WidestKeptWidth() const;

    uint32_t Options() const { return m_options; }
    void SetOptions(uint32_t options);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor color);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color);
    // Width of every fixed column and height of every fixed row (read: column 0, row 0).
    int FixedColWidth() const { return m_data->ColWidths(0); }
    void SetFixedColWidth(int width);
    int FixedRowHeight() const { return m_data->RowHeights(0); }
    void SetFixedRowHeight(int height);
    // True sizes every normal column to its contents plus 10 pixels.
    void SetAutoSize(bool on);
    // Scroll bars: flat styles get a style sheet with the data's ScrollColor and ScrollWidth.
    void ApplyScrollStyle();
    void SetScrollType(TScrollType type);
    void SetScrollColor(TColor color);
    void SetScrollWidth(int width);
    // Qt's thumbs are always proportional; switching it off returns to the normal bars.
    void SetScrollProportional(bool on);
    // Fixed cells with a raised inner edge (on) or black lines around them (off).
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool on);
    // Off: the grid neither fills nor writes cells; OnDrawCell draws them (borders, fixed
    // edges and graphics are still drawn).
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on);
    bool EnhTextSize() const { return m_enhTextSize; }
    void SetEnhTextSize(bool on);
    // The images of image cells and of "idx:" pictures; not owned.
    void SetGridImages(ImageList* images);

    // Cells by displayed column. The rectangle excludes the grid lines; it is empty when the
    // cell is not visible.
    QRect CellRect(int col, int row) const;
    // (column, row) of the cell under a viewport point; (-1, -1) when none.
    QPoint CellFromPoint(const QPoint& point) const;
    int VisibleColCount() const;
    // The part of the viewport where the scrolled columns and rows show, between the fixed
    // ones; empty when fixed entries take all the room.
    QRect ScrollingArea() const;
    // The cell under a viewport point, the point first kept on the scrolled columns and rows
    // in sight (on all in sight along an axis without scrolled ones): beyond an edge it is
    // the outermost cell shown there. (-1, -1) on an empty grid.
    QPoint NearestScrolledCell(const QPoint& point) const;
    int VisibleRowCount() const;
    int TopRow() const { return m_data->TopRow(); }
    int LeftCol() const { return m_data->LeftCol(); }
    void SetTopRow(int row);
    void SetLeftCol(int col);
    // Centres a cell that lies outside the visible range (the top row and left column never
    // go below the fixed ones nor past the last that fills the view).
    void ScrollInView(int col, int row);
    // Scrolls as little as needed to show the cell.
    void MakeCellVisible(int col, int row);

    int Col() const { return m_data->Col(); }
    int Row() const { return m_data->Row(); }
    // Moves the current cell when OnSelectCell allows it; returns whether it moved.
    bool SelectCell(int col, int row, bool extendSelection = false);
    // Selection in displayed columns and rows (left, top, right, bottom inclusive).
    QRect Selection() const;
    void SetSelection(const QRect& selection);

    // Automatic sizing (columns displayed, cells by real column).
    QSize CellTextExtent(int realCol, int row);
    // The column becomes as wide as its widest cell plus 4 (or only grows to that).
    void AutoSizeCol(int col, bool onlyGrow = false);
    void AutoSizeColumns(bool doFixedCols, int extra);
    void AutoSizeRow(int row);
    void SetRowLines(int row, int lines, int extra);
    // With ColumnSize.Stretch the last column takes the room the others leave.
    void StretchRightColumn();

    // Row-selection flags of single rows (MouseActions.DisjunctRowSelect); a row outside the
    // grid raises EExtGridError "Invalid row accessed".
    bool RowSelect(int row) const;
    void SetRowSelect(int row, bool selected);
    void ClearRowSelect();
    // Flags every row of the current selection.
    void SelectToRowSelect();
    // Whether a point lies within 4 pixels of a border that can be dragged to size.
    bool IsNearBorder(int x, int y) const;

    // The four arrows that mark where a moved row or column lands (0 up, 1 down, 2 right,
    // 3 left); hidden until a move shows them.
    TArrowWindow* Arrow(int direction) const;

    void RepaintCell(int col, int row);
    void RepaintRow(int row);
    // Repaints the cells from one corner to the other (left, top, right, bottom); the whole
    // grid when a corner is not visible.
    void RepaintRect(const QRect& cells);

    // Links: the target of the link under a viewport point (a plain-text URL with URLShow, or
    // an anchor of an HTML cell), empty when none. Only links that may act count: http,
    // https and mailto addresses, and "CELL://" jumps inside the grid.
    QString AnchorAt(const QPoint& point, QPoint* cell = nullptr);
    static bool IsActingLink(const QString& target);
    // The grid's hint window (cell hints and scroll hints), shown in the data's HintColor.
    QLabel* HintWindow() const { return m_hint; }

    // The 500 ms tick: flips the blink phase and repaints. The grid's timer calls it only
    // while a visible cell blinks.
    void Tick();
    bool TickTimerActive() const;

    // Middle-button panning (data IntelliPan): each tick moves the current cell one step
    // towards the pointer, measured from where the middle button was pressed.
    bool Panning() const { return m_panning; }
    void PanStep(const QPoint& pointer);
    void EndPanning();

    // Hosts an in-place editor widget over the current cell (the grid takes it as a child of
    // its viewport; nullptr removes the editor, which is then hidden and given back).
    void SetInplaceEditor(QWidget* editor);
    // In-place editors, keyboard navigation, extra mouse actions and drag and drop
    // (GridEditing.h).
    GridEditing& Editing() const { return *m_editing; }
    // Scrolls while a selection made with the mouse reaches past the cells in sight.
    const GridEdgeScroller& SelectionScroller() const { return *m_selectScroller; }
    QWidget* InplaceEditor() const { return m_editor; }
    bool BlinkPhase() const { return m_blink; }

    // Test seam: every text run drawn from now on is appended (nullptr stops recording).
    void SetTextRunRecorder(std::vector<TextRun>* recorder) { m_recorder = recorder; }

    // --- files, clipboard and drops (ExtStringGridExchange.cpp) -------------------------------
    // The HTML table and the workbook of ExtGridHtml and ExtGridXlsx; SaveToXLS returns the
    // name written (".xls" becomes ".xlsx"). LoadFromXLS reads ".xlsx" and ".xls" within the
    // bounds of ExtGridSheets. Each raises EExtGridError with a text for the user.
    void SaveToHTML(const QString& fileName);
    QString SaveToXLS(const QString& fileName, const QString& sheetName = {});
    void LoadFromXLS(const QString& fileName, const QString& sheetName = {});
    // The clipboard: the selection as tab-separated text (and the top-left cell as "text/rtf"
    // when it holds RTF and Navigation.AllowRTFClipboard); paste at the selection's top-left
    // cell, then Navigation.AllowSmartClipboard's fill. Each pasted field goes into its cell
    // when that cell may take it; a read-only or fixed cell, or a text past MaxEditLength,
    // keeps its text. The outcome says how many fields the clipboard held and how many went in.
    struct PasteOutcome {
        int fields = 0;  // fields (cells) the clipboard offered; an RTF text is one
        int written = 0; // of them, those written into their cells
    };
    void CopySelectionToClipboard();
    void CutSelectionToClipboard();
    PasteOutcome PasteSelectionFromClipboard();
    // Pastes tab-separated text at a displayed cell; the number of fields in the text, written
    // or not (0: the grid does not edit, or the text does not fit it).
    int PasteText(int col, int row, const QString& text);
    // Called after every text paste: where the last copy came from, the cells the paste
    // covered, and whether the last clipboard operation was a copy (not a cut).
    virtual void PasteNotify(QPoint copyOrigin, const QRect& pastedRect, bool fromCopy);
    // The selection as the text of a drag (HTML cells keep their tags).
    QString SelectionToText();
    bool IsCellInSelection(int col, int row) const;
    // Drops, at a point in global coordinates, after OnOleDrop allowed them. Text is pasted at
    // the cell there as PasteText does (and fills the selection as a paste when it lands on its
    // top-left cell); RTF becomes the plain text of that one cell through the bounded RTF
    // reader; a single ".csv", ".xls" or ".xlsx" file is loaded (one that cannot be read
    // only beeps). DropMimeData picks among them as the data asks: RTF while OleDropRTF,
    // else text that is more than the names of the dropped files, and then the files.
    void DropText(const QPoint& globalPoint, const QString& text);
    void DropRTF(const QPoint& globalPoint, const QString& rtf);
    void DropFiles(const QPoint& globalPoint, const QStringList& files);
    void DropMimeData(const QPoint& globalPoint, const QMimeData& data);
    // Whether the data holds anything DropMimeData takes.
    bool CanDrop(const QMimeData& data) const;
    // Before a drop changes the grid (column and row -1 for a file); clearing allow stops it.
    std::function<void(int col, int row, const QString& data, bool& allow)> OnOleDrop;

    // --- printing (ExtStringGridPrint.cpp, GridPrinter.h) --------------------------------------
    // Prints every cell, or a block of cells (displayed columns), on the printer with the
    // data's PrintSettings; returns the number of pages printed. Raises EExtGridError when
    // the printer fails.
    int Print(QPrinter& printer);
    int PrintRect(QPrinter& printer, const QRect& cells);
    // The pages a print would take.
    int PrintPageCount(QPrinter& printer);
    // The preview window of a print of every cell; its print button prints.
    void PrintPreview(QWidget* parent = nullptr);
    // The printer dialog (any printer, or a PDF file), then the print; false when cancelled.
    bool PrintWithDialog(QWidget* parent = nullptr);
    // Page count on entry as toPage; setting fromPage or toPage chooses the pages printed. A
    // page 0 at either end, or fromPage past toPage, prints nothing.
    std::function<void(int pages, int& fromPage, int& toPage)> OnPrintStart;
    // A page begins: its number and the page size in tenths of a millimetre.
    std::function<void(QPainter& painter, int page, int width, int height)> OnPrintPage;
    std::function<void(int row, bool& newPage)> OnPrintNewPage;
    std::function<void(int col, int& width)> OnPrintSetColumnWidth;
    std::function<void(int row, int& height)> OnPrintSetRowHeight;
    std::function<void(double& scale, bool& allow)> OnFitToPage;

    // Events: columns are real columns.
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(int row, int col)> OnClickCell;
    std::function<void(int col, int row, bool state)> OnCheckBoxClick;
    // The release of the left button over a check-box cell, with the box's state.
    std::function<void(int col, int row, bool state)> OnCheckBoxMouseUp;
    // A press chose a radio item (its index); the release over a radio cell gives the group's
    // chosen item.
    std::function<void(int col, int row, int index)> OnRadioClick;
    std::function<void(int col, int row, int index)> OnRadioMouseUp;
    // The release that ends a press on a cell button.
    std::function<void(int col, int row)> OnButtonClick;
    // After the grid drew a cell: real column, row, cell rectangle, state, the painter.
    std::function<void(int col, int row, const QRect& rect, TGridDrawState state,
                       QPainter& painter)>
        OnDrawCell;
    std::function<void(int col)> OnEndColumnSize;
    std::function<void(int row)> OnEndRowSize;
    // A click on a link; clearing autoHandle stops the grid from acting on it. The grid
    // itself only jumps to "CELL://" targets; other links go to OnOpenLink.
    std::function<void(int row, int col, const QString& anchor, bool& autoHandle)> OnAnchorClick;
    std::function<void(int row, int col, const QString& anchor)> OnAnchorEnter;
    std::function<void(int row, int col, const QString& anchor)> OnAnchorExit;
    std::function<void(const QString& url)> OnOpenLink;
    // The hint of the cell under the mouse (empty: none).
    std::function<void(int row, int col, QString& hint)> OnGridHint;
    // The hint shown while a scroll bar's thumb is dragged ("Row : 12", "Col : 3").
    std::function<void(int index, QString& text)> OnScrollHint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Listener
    void cellChanged(int realCol, int row) override;
    void rowsChanged() override;
    void countsChanged() override;
    void sizesChanged() override;
    void currentCellChanged() override;
    void appearanceChanged() override;

    int lineWidth() const { return 1; }
    std::vector<Span> visibleColumns() const;
    std::vector<Span> visibleRows() const;
    int maxTopRow() const;
    int maxLeftCol() const;
    void updateScrollBars();
    void clampScrollPosition();

    void drawCell(PainterCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state);
    void drawCellText(PainterCanvas& canvas, int col, int realCol, int row, const TRect& rect,
                      TGridDrawState state, TColor brush, bool drawText, int& textWidth,
                      int& textHeight);
    // Whether the cell's text is drawn: not the "T"/"F" of a check box, shown or not.
    bool showsCellText(int realCol, int row) const;
    void drawCellGraphic(PainterCanvas& canvas, int realCol, int row, const TRect& rect,
                         int textWidth, int textHeight, bool pressed);
    // Radio groups and cell buttons (ExtStringGridCellControls.cpp).
    std::vector<TRect> radioItemRects(int realCol, int row, const TRect& cell);
    void drawRadioGroup(PainterCanvas& canvas, int realCol, int row, const TRect& rect);
    void drawCellButton(PainterCanvas& canvas, const TCellGraphic& graphic, const TRect& rect,
                        bool pressed);
    // A press on a radio cell chooses the item under it; a press on a cell button inside its
    // rectangle holds the button down. Each returns whether the press was its own.
    bool pressRadioGroup(const QPoint& cell, const QPoint& pos);
    bool pressCellButton(const QPoint& cell, const QPoint& pos);
    // With FixedAsButtons (and both fixed line options and Ctl3D) a pressed fixed cell looks
    // sunk until the release.
    void pressFixedCell(const QPoint& cell);
    // The release: the pressed fixed cell rises again and a held cell button clicks.
    void releasePressedControls();
    // Then, unless a border double click just fitted a column, the check box or radio group
    // under the mouse reports its state.
    void reportReleaseOn(const QPoint& cell);
    void drawSortIndicator(TCanvas& canvas, int realCol, int x, int y);
    void computeTileOffsets(const std::vector<Span>& cols, const std::vector<Span>& rows);
    void drawSelectionFrame(QPainter& painter, const QRect& selection);
    void drawCurrentCellMark(QPainter& painter, bool focused);
    void drawGridLines(QPainter& painter, const std::vector<Span>& cols,
                       const std::vector<Span>& rows);
    QFont cellFont(int realCol, int row);
    QPoint topLeft() const; // (LeftCol, TopRow)
    void scrolledFrom(const QPoint& before);
    bool isFixedZone(int col, int row) const;
    // PasteText's work: the paste, then PasteNotify when a field went in.
    GridClipboardText::PasteResult pasteAt(int col, int row, const QString& text);
    // The paste of a text at target's top-left cell, then the smart fill of target.
    PasteOutcome pasteTextInto(const QRect& target, const QString& text);
    // Writes one editable, non-fixed cell whole (an RTF paste, an RTF drop).
    bool putInOneCell(int col, int row, const QString& text);
    // The cell under a drop once OnOleDrop allowed it; (-1, -1) otherwise.
    QPoint dropCell(const QPoint& globalPoint, const QString& data);
    bool toggleCheckBoxAt(int col, int row);
    // The column whose right border lies near x in the header rows (or -1); rows alike.
    int columnBorderAt(int x, int y) const;
    int rowBorderAt(int x, int y) const;
    void endSizing();
    // A press on a normal cell with range selection lets the selection follow the mouse
    // until the release, the grid scrolling while the mouse is beyond its scrolled part.
    void extendSelectionTo(const QPoint& viewportPoint);
    void endMouseSelection();
    int headerCursorAt(const QPoint& cell) const;
    bool selectWholeHeader(const QPoint& cell);
    void moveBy(int dCol, int dRow, bool extend);

    std::unique_ptr<ExtGridData> m_ownData;
    ExtGridData* m_data;
    ImageList* m_images = nullptr;
    uint32_t m_options =
        goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TColor m_color = clWindow;
    TColor m_fixedColor = clBtnFace;
    TColor m_fontColor = clWindowText;
    bool m_enhTextSize = false;
    bool m_blink = true;
    bool m_widthsLoaded = false;
    QPoint m_anchor{1, 1}; // the other corner of the selection
    // The current cell the anchor belongs to: when the data's current cell moves without the
    // grid (a check appending rows), the selection is that cell alone, never a stale range.
    QPoint m_anchorFor{1, 1};
    std::vector<TextRun>* m_recorder = nullptr;
    ShapedTextCache m_shapedTexts; // the cell texts painted lately, shaped
    bool m_syncingScrollBars = false;
    TArrowWindow* m_arrows[4] = {};
    // A drag of a column or row border: which one, where it started, the sizes before.
    struct Sizing {
        bool columns = false;
        int index = -1;
        int origin = 0;
        std::vector<int> before;
    };
    std::optional<Sizing> m_sizing;
    QPoint m_pressedHeader{-1, -1};
    QTimer* m_tickTimer = nullptr;
    bool m_selectingByMouse = false;
    GridEdgeScroller* m_selectScroller = nullptr;
    bool m_blinkSeen = false; // a blinking cell was drawn in the last paint
    QWidget* m_editor = nullptr;
    GridEditing* m_editing = nullptr;
    bool m_panning = false;
    QPoint m_panOrigin;
    // Where the background picture's tiles start in each visible normal column and row.
    std::map<int, int> m_tileOffsetX;
    std::map<int, int> m_tileOffsetY;
    void placeEditor();

    // The tick runs only while a cell blinks, the mouse hovers with Hovering, or panning.
    void updateTickTimer();
    // Links and hints.
    void trackAnchor(const QPoint& pos);
    bool clickAnchor(const QPoint& pos);
    void showHint(const QString& text, const QPoint& globalPos);
    void hideHint();
    void showCellHint(const QPoint& pos, const QPoint& globalPos);
    void scrollHint(bool vertical, int value);
    // The window this grid follows with SizeWithForm (an event filter, never a chained handler).
    void watchWindow();
    void windowResized(const QSize& size);
    void drawFixedEdges(TCanvas& canvas, const TRect& rect, bool sunken = false);
    void drawPanOrigin(QPainter& painter);

    bool m_ctl3D = true;
    bool m_stretching = false;
    bool m_defaultDrawing = true;
    QLabel* m_hint = nullptr;
    QString m_hoverAnchor;
    QPoint m_hoverAnchorCell{-1, -1};
    QPoint m_hintCell{-1, -1};
    QPointer<QWidget> m_watchedWindow;
    QSize m_watchedWindowSize;
    // Disjunct row selection: a plain press cleared the set (the selection shows until the
    // release), and the row a Ctrl press marked for removal.
    bool m_disjunctCleared = false;
    int m_disjunctRemoveRow = -1;
    int m_pressedRow = -1;
    QPoint m_pressedFixed{-1, -1};  // the fixed cell drawn sunk (displayed column, row)
    QPoint m_pressedButton{-1, -1}; // the cell whose button is held (displayed column, row)
    // A double click on a column border fitted the column: its release is no click.
    bool m_skipNextRelease = false;
    // The clipboard: the top-left cell of the last copy or cut, and whether it was a copy.
    QPoint m_copyOrigin{-1, -1};
    bool m_lastWasCopy = false;
    void copySelection(bool cut);
};
