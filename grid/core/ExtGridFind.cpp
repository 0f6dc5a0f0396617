// Find: the first cell whose text matches, searched column by column or row by row.
#include "ExtGridData.h"

#include "ExtUtil.h"

namespace {

// With fnMatchRegular, text is the filter expression and cell is the subject; without fnMatchCase
// both are upper-cased first. Otherwise an empty text never matches, fnMatchStart asks for a
// prefix instead of a substring, and fnMatchFull then also asks the whole cell to equal the text
// once both are upper-cased.
bool CellMatches(const QString& cell, const QString& text, uint16_t options) {
    const bool matchCase = options & ExtGridData::fnMatchCase;
    if (options & ExtGridData::fnMatchRegular) {
        if (matchCase)
            return ExtUtil::MatchFilterExpression(text, cell);
        return ExtUtil::MatchFilterExpression(text.toUpper(), cell.toUpper());
    }
    if (text.isEmpty())
        return false; // an empty text is never found
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool found =
        (options & ExtGridData::fnMatchStart) ? cell.startsWith(text, cs) : cell.contains(text, cs);
    if (!found)
        return false;
    if (options & ExtGridData::fnMatchFull)
        return cell.toUpper() == text.toUpper();
    return true;
}

} // namespace

// Keeps the text and options for FindNext and clears the last hit, then searches from the first
// non-fixed cell, or from (0,0) with fnIncludeFixed.
QPoint ExtGridData::Find(const QString& text, uint16_t options) {
    m_findText = text;
    m_findOptions = options;
    m_findLast = QPoint(-1, -1);
    const bool fixed = options & fnIncludeFixed;
    return findFrom(fixed ? 0 : m_fixedCols, fixed ? 0 : m_fixedRows, false);
}

QPoint ExtGridData::FindNext() {
    // No earlier hit: this becomes a fresh Find with the stored text and options.
    if (m_findLast.x() < 0)
        return Find(m_findText, m_findOptions);
    return findFrom(m_findLast.x(), m_findLast.y(), true);
}

// A grid with no cells, or with only fixed columns or fixed rows, finds nothing.
QPoint ExtGridData::findFrom(int startCol, int startRow, bool skipFirst) {
    const uint16_t options = m_findOptions;
    if (m_colCount == 0 || m_colCount == m_fixedCols || m_rowCount == 0 ||
        m_rowCount == m_fixedRows)
        return {-1, -1};
    const bool fixed = options & fnIncludeFixed;
    int colLo = fixed ? 0 : m_fixedCols, colHi = m_colCount - 1;
    int rowLo = fixed ? 0 : m_fixedRows, rowHi = m_rowCount - 1;
    if (options & fnFindInCurrentCol)
        colLo = colHi = m_col;
    if (options & fnFindInCurrentRow)
        rowLo = rowHi = m_row;
    // Only the lower bound is applied, so a start inside the fixed area moves to the first
    // searchable cell.
    startCol = std::max(startCol, colLo);
    startRow = std::max(startRow, rowLo);
    const bool rowByRow = options & fnDirectionLeftRight;
    // Outer and inner ranges of the walk, with the start applied to the first outer line.
    const int outerLo = rowByRow ? rowLo : colLo, outerHi = rowByRow ? rowHi : colHi;
    const int innerLo = rowByRow ? colLo : rowLo, innerHi = rowByRow ? colHi : rowHi;
    const int outerStart = rowByRow ? startRow : startCol;
    const int innerStart = rowByRow ? startCol : startRow;
    // Only the first outer line begins at innerStart; later ones begin at innerLo. For example,
    // going column by column from (2,5) with rows 1..9 visits column 2 rows 5..9, then column 3
    // rows 1..9. skipFirst steps past the last hit itself.
    for (int o = std::max(outerStart, outerLo); o <= outerHi; ++o) {
        for (int i = o == outerStart ? innerStart : innerLo; i <= innerHi; ++i) {
            if (skipFirst && o == outerStart && i == innerStart)
                continue;
            const int col = rowByRow ? i : o;
            const int row = rowByRow ? o : i;
            if (!CellMatches(Cells(DataColumnIndex(col), row), m_findText, options))
                continue;
            m_findLast = QPoint(col, row);
            // fnAutoGoto also makes the hit the current cell and notifies pendCurrent.
            if (options & fnAutoGoto) {
                m_col = col;
                m_row = row;
                notify(pendCurrent);
            }
            return m_findLast;
        }
    }
    // m_findLast keeps its earlier value, so the next FindNext starts again after that same hit.
    return {-1, -1};
}
