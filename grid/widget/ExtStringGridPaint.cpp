// Drawing of the grid: the visible cells one by one, then the grid lines and the focus mark.
#include "CellLayout.h"
#include "CellPainter.h"
#include "ExtStringGrid.h"
#include "GridResources.h"
#include "MiniHtml.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

namespace {

// The screen clips each cell and sets the lines of a multi-line cell a font's line apart from
// the top.
constexpr CellLineStyle kScreenLines{0, false, false, true};

// The width of the current cell's frame.
constexpr int kCurrentCellFrame = 2;

} // namespace

bool TExtStringGrid::isFixedZone(int col, int row) const {
    return col < m_data->FixedCols() || row < m_data->FixedRows();
}

void TExtStringGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    painter.fillRect(dirty, ColorToQColor(m_color));
    PainterCanvas canvas(painter);
    canvas.setRecorder(m_recorder);
    canvas.setShapedTexts(&m_shapedTexts);

    const std::vector<Span> cols = visibleColumns();
    const std::vector<Span> rows = visibleRows();
    const QRect selection = Selection();
    // A partial repaint may miss the blinking cell: only a whole repaint clears the mark.
    if (dirty.contains(viewport()->rect()))
        m_blinkSeen = false;
    computeTileOffsets(cols, rows);
    const bool focused = hasFocus();
    // A cell's drawing sets the font, pen and clip it needs, so cells need no saved painter
    // state of their own; a handler that draws on the painter gets its changes undone.
    const bool guardState = bool(OnDrawCell);
    for (const Span& r : rows) {
        for (const Span& c : cols) {
            const QRect cell(c.start, r.start, c.size, r.size);
            if (!dirty.intersects(cell.adjusted(0, 0, 1, 1)))
                continue;
            TGridDrawState state = 0;
            if (isFixedZone(c.index, r.index)) {
                state = gdFixed;
            } else {
                if (selection.contains(c.index, r.index))
                    state |= gdSelected;
                if (focused && c.index == Col() && r.index == Row())
                    state |= gdFocused;
            }
            if (guardState) {
                painter.save();
                painter.setClipRect(cell);
            } else {
                canvas.setCellClip(cell);
            }
            drawCell(canvas, c.index, r.index, TRect::fromQRect(cell), state);
            if (guardState)
                painter.restore();
        }
    }
    canvas.endCellClip();
    painter.setClipping(false);
    drawGridLines(painter, cols, rows);
    if (m_data->SelectionRectangle)
        drawSelectionFrame(painter, selection);
    updateTickTimer();
    if (m_panning)
        drawPanOrigin(painter);

    drawCurrentCellMark(painter, focused);
}

// The current cell, on which the keyboard and the window's buttons act, is framed in the
// highlight colour. Styles draw their focus frame only once the focus moved by the keyboard, so
// a cell chosen by a click would show nothing; and a row's own colour may cover the highlight
// of an unfocused selection. Without ShowSelection an unfocused grid shows no current cell.
// The frame belongs to the screen: paper never shows it.
void TExtStringGrid::drawCurrentCellMark(QPainter& painter, bool focused) {
    if (m_data->HideFocusRect || (!focused && !m_data->ShowSelection) || isFixedZone(Col(), Row()))
        return;
    const QRect cell = CellRect(Col(), Row());
    if (cell.isEmpty())
        return;
    const int thickness = std::min({kCurrentCellFrame, cell.width() / 2, cell.height() / 2});
    if (thickness < 1)
        return;
    const QColor colour = ColorToQColor(clHighlight);
    painter.setClipping(false);
    painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), thickness), colour);
    painter.fillRect(QRect(cell.left(), cell.bottom() - thickness + 1, cell.width(), thickness),
                     colour);
    painter.fillRect(QRect(cell.left(), cell.top(), thickness, cell.height()), colour);
    painter.fillRect(QRect(cell.right() - thickness + 1, cell.top(), thickness, cell.height()),
                     colour);
}

// The origin mark of panning: the bitmap of the panning directions, its top-left pixel's
// colour drawn white.
void TExtStringGrid::drawPanOrigin(QPainter& painter) {
    const QString name = m_data->IntelliPan == ipHorizontal ? QStringLiteral("INTLI2")
                         : m_data->IntelliPan == ipVertical ? QStringLiteral("INTLI3")
                                                            : QStringLiteral("INTLI1");
    QImage mark = GridResources::Bitmap(name).convertToFormat(QImage::Format_ARGB32);
    if (mark.isNull())
        return;
    const QRgb key = mark.pixel(0, 0);
    for (int y = 0; y < mark.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(mark.scanLine(y));
        for (int x = 0; x < mark.width(); ++x)
            if (line[x] == key)
                line[x] = qRgb(255, 255, 255);
    }
    painter.setClipping(false);
    painter.drawImage(m_panOrigin - QPoint(mark.width() / 2, mark.height() / 2), mark);
}

// Tiles of the background picture start at the first normal cell and scroll with the cells.
void TExtStringGrid::computeTileOffsets(const std::vector<Span>& cols,
                                        const std::vector<Span>& rows) {
    m_tileOffsetX.clear();
    m_tileOffsetY.clear();
    const QImage& picture = m_data->BackGround.Bitmap;
    if (picture.isNull() || m_data->BackGround.Display != bdTile)
        return;
    auto offsets = [](const std::vector<Span>& spans, int firstNormal, int period,
                      const std::function<int(int)>& size, std::map<int, int>& out) {
        long long sum = 0;
        int next = firstNormal;
        for (const Span& s : spans) {
            if (s.index < firstNormal)
                continue;
            for (; next < s.index; ++next)
                sum = (sum + size(next)) % period;
            out[s.index] = int(sum);
        }
    };
    offsets(
        cols, m_data->FixedCols(), picture.width(), [this](int c) { return m_data->ColWidths(c); },
        m_tileOffsetX);
    offsets(
        rows, m_data->FixedRows(), picture.height(),
        [this](int r) { return m_data->RowHeights(r); }, m_tileOffsetY);
}

// A 2-pixel black frame along the edges of the selection.
void TExtStringGrid::drawSelectionFrame(QPainter& painter, const QRect& selection) {
    const QRect topLeft =
        CellRect(std::max(selection.left(), LeftCol()), std::max(selection.top(), TopRow()));
    if (topLeft.isEmpty())
        return;
    QRect frame = topLeft;
    for (const Span& c : visibleColumns())
        if (c.index >= selection.left() && c.index <= selection.right() &&
            !isFixedZone(c.index, selection.top()))
            frame.setRight(std::max(frame.right(), c.start + c.size - 1));
    for (const Span& r : visibleRows())
        if (r.index >= selection.top() && r.index <= selection.bottom() &&
            !isFixedZone(selection.left(), r.index))
            frame.setBottom(std::max(frame.bottom(), r.start + r.size - 1));
    painter.save();
    painter.setClipping(false);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    painter.restore();
}

void TExtStringGrid::drawGridLines(QPainter& painter, const std::vector<Span>& cols,
                                   const std::vector<Span>& rows) {
    const QColor fixedLine(Qt::black);
    const QColor normalLine = ColorToQColor(RGBColor(192, 192, 192));
    // Fixed cells that need black lines on their left and top sides too, drawn last so that
    // the lines of their neighbours do not cover them: every fixed cell of a grid without 3-D
    // edges, footer rows (the line above), and fixed cells among the normal ones (the line
    // left of them).
    std::vector<std::pair<QRect, uint8_t>> outerLines;
    const int firstFooter = m_data->RowCount() - m_data->FixedFooters();
    // The lines of neighbouring cells in one colour are drawn as one rectangle: a column's
    // vertical line down all its rows, a row's horizontal line across all its columns. Lines
    // of different cells never overlap, so the order of drawing does not matter.
    struct Pending {
        QRect rect;
        bool fixed = false;
    };
    auto flush = [&](Pending& line) {
        if (!line.rect.isEmpty())
            painter.fillRect(line.rect, line.fixed ? fixedLine : normalLine);
        line.rect = QRect();
    };
    // Extends the pending line by the next piece when they join in the same colour.
    auto extend = [&](Pending& line, const QRect& piece, bool fixed, bool down) {
        const bool joins =
            !line.rect.isEmpty() && line.fixed == fixed &&
            (down ? line.rect.left() == piece.left() && line.rect.width() == piece.width() &&
                        line.rect.bottom() + 1 == piece.top()
                  : line.rect.top() == piece.top() && line.rect.height() == piece.height() &&
                        line.rect.right() + 1 == piece.left());
        if (joins) {
            line.rect = line.rect.united(piece);
            return;
        }
        flush(line);
        line = {piece, fixed};
    };
    std::vector<Pending> verticalLines(cols.size());
    for (const Span& r : rows) {
        Pending horizontalLine;
        for (size_t i = 0; i < cols.size(); ++i) {
            const Span& c = cols[i];
            const bool zone = isFixedZone(c.index, r.index);
            const bool fixed = zone || m_data->IsFixed(m_data->DataColumnIndex(c.index), r.index);
            if (fixed) {
                const bool footer = m_data->FixedFooters() > 0 && r.index >= firstFooter;
                uint8_t sides = 0;
                if ((m_options & goFixedVertLine) && (!m_ctl3D || !zone))
                    sides |= cbLeft;
                if ((m_options & goFixedHorzLine) && (!m_ctl3D || footer))
                    sides |= cbTop;
                if (sides)
                    outerLines.push_back({QRect(c.start, r.start, c.size, r.size), sides});
            }
            const bool vertical = m_options & (fixed ? goFixedVertLine : goVertLine);
            const bool horizontal = m_options & (fixed ? goFixedHorzLine : goHorzLine);
            if (vertical)
                extend(verticalLines[i],
                       QRect(c.start + c.size, r.start, lineWidth(), r.size + lineWidth()), fixed,
                       true);
            else
                flush(verticalLines[i]);
            if (horizontal)
                extend(horizontalLine,
                       QRect(c.start, r.start + r.size, c.size + lineWidth(), lineWidth()), fixed,
                       false);
            else
                flush(horizontalLine);
        }
        flush(horizontalLine);
    }
    for (Pending& line : verticalLines)
        flush(line);
    for (const auto& [cell, sides] : outerLines) {
        if (sides & cbLeft)
            painter.fillRect(QRect(cell.left() - 1, cell.top() - 1, 1, cell.height() + 2),
                             fixedLine);
        if (sides & cbTop)
            painter.fillRect(QRect(cell.left() - 1, cell.top() - 1, cell.width() + 2, 1),
                             fixedLine);
    }
}

// The raised inner edge of a fixed cell: light on its left and top, shadow on its right and
// bottom, each side only with the fixed grid lines of its direction. A sunken edge (a fixed
// cell pressed as a button) swaps the two.
void TExtStringGrid::drawFixedEdges(TCanvas& canvas, const TRect& rect, bool sunken) {
    const TColor light = sunken ? RGBColor(128, 128, 128) : clWhite;
    const TColor shadow = sunken ? clWhite : RGBColor(128, 128, 128);
    if (m_options & goFixedVertLine) {
        canvas.setPenColor(light);
        canvas.line(rect.left, rect.top, rect.left, rect.bottom);
        canvas.setPenColor(shadow);
        canvas.line(rect.right - 1, rect.top, rect.right - 1, rect.bottom);
    }
    if (m_options & goFixedHorzLine) {
        canvas.setPenColor(light);
        canvas.line(rect.left, rect.top, rect.right - 1, rect.top);
        canvas.setPenColor(shadow);
        canvas.line(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
    }
    canvas.setPenColor(clBlack);
}

void TExtStringGrid::drawCell(PainterCanvas& canvas, int col, int row, const TRect& rect,
                              TGridDrawState state) {
    const int realCol = m_data->DataColumnIndex(col);
    QFont font = isFixedZone(col, row) ? m_data->FixedFont : this->font();
    TColor brush = m_color;
    if (state & gdFixed)
        brush = m_fixedColor;
    else if ((state & gdSelected) && (!(state & gdFocused) || (m_options & goDrawFocusSelected)))
        brush = clHighlight;

    const bool drawText = showsCellText(realCol, row);
    if (m_data->IsFixed(realCol, row)) {
        brush = m_fixedColor;
        state = gdFixed;
    }
    TColor textColor = m_fontColor;
    if ((state & gdSelected) && !(state & gdFixed) &&
        (!(state & gdFocused) || (m_options & goDrawFocusSelected)))
        textColor = clHighlightText;
    // Colour handlers run while painting: they may change only the brush, the font and the
    // text colour.
    m_data->GetCellColor(realCol, row, state, brush, font, textColor);
    if ((state & gdSelected) && !(state & gdFocused) && m_data->SelectionColor == clNone)
        brush = clHighlight;

    canvas.setFont({font, textColor, 0});
    canvas.setBrushColor(brush);

    int textWidth = 0;
    int textHeight = 0;
    if (m_defaultDrawing)
        drawCellText(canvas, col, realCol, row, rect, state, brush, drawText, textWidth,
                     textHeight);

    // Borders chosen by the border handler.
    GridPen pen;
    TCellBorders borders = 0;
    m_data->GetCellBorder(realCol, row, pen, borders);
    if (borders) {
        canvas.setPenColor(pen.Color);
        canvas.setPenWidth(pen.Width);
        const int inset = pen.Width / 2;
        DrawCellBorders(
            canvas, {rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset},
            borders, true);
        canvas.setPenWidth(1);
        canvas.setPenColor(clBlack);
    }
    if ((state & gdFixed) && m_ctl3D)
        drawFixedEdges(canvas, rect, QPoint(col, row) == m_pressedFixed);
    if (m_data->GetCellGraphic(realCol, row))
        drawCellGraphic(canvas, realCol, row, rect, textWidth, textHeight,
                        QPoint(col, row) == m_pressedButton);
    if (OnDrawCell)
        OnDrawCell(realCol, row, rect.toQRect(), state, canvas.painter());
}

void TExtStringGrid::drawCellText(PainterCanvas& canvas, int col, int realCol, int row,
                                  const TRect& rect, TGridDrawState state, TColor brush,
                                  bool drawText, int& textWidth, int& textHeight) {
    TColor linkColor = m_data->URLColor;
    TColor textColor = canvas.font().color;
    bool selected = state & gdSelected;
    if (!selected && (m_options & goRowSelect) && m_data->MouseActions.DisjunctRowSelect &&
        realCol >= m_data->FixedCols() && row < m_data->RowCount() && m_data->RowSelect(row))
        selected = true;
    if (selected && (state & gdFocused) && !(m_options & goDrawFocusSelected))
        selected = false;
    if (selected) {
        if (m_data->SelectionColor != clNone)
            brush = m_data->SelectionColor;
        if (m_data->SelectionTextColor != clNone)
            textColor = m_data->SelectionTextColor;
        linkColor = m_data->SelectionTextColor;
        if (!hasFocus() && !m_data->ShowSelection) {
            brush = m_color;
            textColor = m_fontColor;
            linkColor = m_data->URLColor;
        }
    }
    CanvasFont font = canvas.font();
    // Disjunct row selection: a normal cell of a row outside the set looks unselected, unless
    // a plain press has just emptied the set (the pressed cell shows until the release).
    if (m_data->MouseActions.DisjunctRowSelect && !isFixedZone(col, row) &&
        !m_data->RowSelect(row) && !m_disjunctCleared) {
        brush = m_color;
        textColor = m_fontColor;
        m_data->GetCellColor(realCol, row, state, brush, font.font, textColor);
    }
    font.color = textColor;
    canvas.setFont(font);
    const QImage& picture = m_data->BackGround.Bitmap;
    const bool selectedByState =
        (state & gdSelected) && (!(state & gdFocused) || (m_options & goDrawFocusSelected));
    const bool showsPicture =
        !picture.isNull() && !(state & gdFixed) && !(selectedByState && m_data->ShowSelection);
    if (showsPicture && m_data->BackGround.Display == bdTile) {
        const QPoint offset(m_tileOffsetX.count(col) ? m_tileOffsetX[col] : 0,
                            m_tileOffsetY.count(row) ? m_tileOffsetY[row] : 0);
        canvas.painter().drawTiledPixmap(rect.toQRect(), QPixmap::fromImage(picture), offset);
    } else if (showsPicture) {
        canvas.painter().drawImage(QPoint(m_data->BackGround.Left, m_data->BackGround.Top),
                                   picture);
    }
    // The paint began by filling everything in the grid's colour: a cell of that colour is
    // filled already.
    FillCellBackground(canvas, rect, brush, showsPicture || brush == m_color);

    const CellContent content = ReadCellContent(*m_data, realCol, row, PasswordView::Masked);
    const bool sortMark =
        m_data->SortShow && row == 0 && m_data->FixedRows() > 0 &&
        (realCol == m_data->SortColumn() || m_data->SortIndexes.FindIndex(realCol) >= 0) &&
        (realCol + 1 > m_data->FixedCols() || m_data->SortFixedCols);

    const CellTextRoute route = ChooseTextRoute(*m_data, content, CellDevice::Screen);
    if (route == CellTextRoute::Html) {
        if (content.text.contains(QStringLiteral("<BLINK"), Qt::CaseInsensitive))
            m_blinkSeen = true;
        HtmlDrawParams params;
        params.rect = {rect.left + 2, rect.top + 2, rect.right, rect.bottom};
        params.images = m_images;
        params.blink = m_blink;
        params.linkColor = linkColor;
        HtmlDrawResult result;
        DrawHTMLText(canvas, content.text, params, result);
        if (sortMark) {
            const QPoint at = SortMarkPosition(params.rect, taLeftJustify, m_data->VAlignment(), 0);
            drawSortIndicator(canvas, realCol, params.rect.left + result.xSize + 8, at.y());
        }
        return;
    }
    if (!drawText)
        return;

    const TAlignment alignment = CellAlignment(*m_data, realCol, row);
    textHeight = canvas.textHeight(QStringLiteral("hg"));
    TRect r{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
    if (sortMark && alignment == taCenter)
        r.left += 10;
    r.top += 2;
    int available = r.width();
    if (sortMark)
        available -= 14;

    if (content.link)
        UseLinkFont(canvas, linkColor);

    if (route == CellTextRoute::Wrapped) {
        HtmlDrawParams params;
        params.rect = {r.left - 1, r.top, r.right, r.bottom};
        params.literal = true;
        params.alignment = alignment;
        HtmlDrawResult result;
        DrawHTMLText(canvas, content.text, params, result);
        return;
    }
    textWidth = DrawCellText(canvas, content.text, m_data->Multilinecells, {r}, alignment,
                             m_data->VAlignment(), kScreenLines,
                             m_enhTextSize ? std::optional<int>(available) : std::nullopt);
    if (sortMark) {
        const QPoint at = SortMarkPosition(rect, alignment, m_data->VAlignment(), textWidth);
        drawSortIndicator(canvas, realCol, at.x(), at.y());
    }
}

bool TExtStringGrid::showsCellText(int realCol, int row) const {
    // The stored graphic, also while graphics are switched off: a hidden check box keeps its
    // text to itself too.
    const TCellGraphic* stored = m_data->Objects(realCol, row);
    if (!stored)
        return true;
    // A radio group's items take the cell; the text of a group of index -1 is its choice.
    if (stored->Kind == ctDataCheckBox || stored->Kind == ctRadioGroup)
        return false;
    // A picture put in the place of a check box (a deleted message's mark) leaves the box's
    // word behind; that word is bookkeeping, not text to read.
    if (stored->Kind == ctImageList) {
        const QString text = m_data->Cells(realCol, row);
        return text != m_data->CheckTrue() && text != m_data->CheckFalse();
    }
    return true;
}

void TExtStringGrid::drawCellGraphic(PainterCanvas& canvas, int realCol, int row, const TRect& rect,
                                     int textWidth, int textHeight, bool pressed) {
    const TCellGraphic* graphic = m_data->GetCellGraphic(realCol, row);
    if (!graphic)
        return;
    if (graphic->Kind == ctRadioGroup) {
        drawRadioGroup(canvas, realCol, row, rect);
        return;
    }
    if (graphic->Kind == ctButton) {
        drawCellButton(canvas, *graphic, rect, pressed);
        return;
    }
    if (graphic->Kind == ctImageList) {
        if (!m_images)
            return;
        const QImage image = m_images->image(graphic->ImageIndex);
        if (image.isNull())
            return;
        const QPoint at =
            ImagePosition(rect, *graphic, m_images->width(), m_images->height(),
                          CellAlignment(*m_data, realCol, row), textWidth, textHeight);
        canvas.drawImage(at.x(), at.y(), image);
        return;
    }
    const CheckGlyph glyph = CheckGlyphOf(*m_data, realCol, row, *graphic);
    if (glyph == CheckGlyph::None)
        return;
    const bool ownState = graphic->Kind == ctCheckBox;
    const QPoint at = CheckBoxPosition(rect, CellAlignment(*m_data, realCol, row), graphic->VAlign,
                                       ownState, textWidth);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(at.x(), at.y(), kCheckBoxSize, kCheckBoxSize);
    option.state = QStyle::State_Enabled |
                   (glyph == CheckGlyph::Ticked ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &canvas.painter(), this);
}

void TExtStringGrid::drawSortIndicator(TCanvas& canvas, int realCol, int x, int y) {
    if (m_data->SortIndexShow) {
        const int position = m_data->SortIndexes.FindIndex(realCol);
        if (position < 0)
            return;
        const bool descending = TSortIndexList::IsDescending(m_data->SortIndexes.Items(position));
        QPolygon triangle;
        if (!descending)
            triangle << QPoint(x - 6, y + 8) << QPoint(x + 6, y + 8) << QPoint(x, y - 4);
        else
            triangle << QPoint(x - 7, y - 5) << QPoint(x + 7, y - 5) << QPoint(x, y + 8);
        const TColor savedBrush = canvas.brushColor();
        canvas.setBrushColor(clYellow);
        canvas.setPenColor(clBlack);
        canvas.polygon(triangle);
        canvas.setBrushColor(clNone);
        CanvasFont number = canvas.font();
        number.font.setPointSize(5);
        number.color = clBlack;
        const CanvasFont saved = canvas.font();
        canvas.setFont(number);
        canvas.textOut(x - 2, y - 4, QString::number(position + 1));
        canvas.setFont(saved);
        canvas.setBrushColor(savedBrush);
        return;
    }
    const bool ascending = m_data->SortDirection() == sdAscending;
    if (!m_data->SortUpGlyph.isNull() && !m_data->SortDownGlyph.isNull()) {
        canvas.drawImage(x - 4, y - 4, ascending ? m_data->SortUpGlyph : m_data->SortDownGlyph);
        return;
    }
    const TColor grey = RGBColor(128, 128, 128);
    if (ascending) {
        canvas.setPenColor(clWhite);
        canvas.line(x - 4, y + 4, x + 4, y + 4);
        canvas.line(x + 4, y + 4, x, y - 4);
        canvas.setPenColor(grey);
        canvas.line(x, y - 4, x - 4, y + 4);
    } else {
        canvas.setPenColor(clWhite);
        canvas.line(x + 4, y - 4, x, y + 4);
        canvas.setPenColor(grey);
        canvas.line(x, y + 4, x - 4, y - 4);
        canvas.line(x - 4, y - 4, x + 4, y - 4);
    }
    canvas.setPenColor(clBlack);
}
