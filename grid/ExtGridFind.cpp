// Find: the first cell whose text matches, searched column by column or row by row.
#include "ExtGridData.h"

#include "ExtUtil.h"

namespace {

// Regular expressions go to MatchFilterExpression, made case-insensitive by uppercasing both
// texts. Otherwise fnMatchStart tests for a prefix and the default tests for any substring;
// fnMatchFull then also requires the whole cell to equal the text after uppercasing both.
bool CellMatches(const QString& cell, const QString& text, uint16_t options) {
    const bool matchCase = options & TExtGridData::fnMatchCase;
    if (options & TExtGridData::fnMatchRegular) {
        if (matchCase)
            return ExtUtil::MatchFilterExpression(text, cell);
        return ExtUtil::MatchFilterExpression(text.toUpper(), cell.toUpper());
    }
    if (text.isEmpty())
        return false; // an empty text is never found
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool found = (options & TExtGridData::fnMatchStart) ? cell.startsWith(text, cs)
                                                              : cell.contains(text, cs);
    if (!found)
        return false;
    if (options & TExtGridData::fnMatchFull)
        return cell.toUpper() == text.toUpper();
    return true;
}

} // namespace

// Starts a new search. It remembers the text and options for FindNext, forgets the last hit and
// begins at the first non-fixed cell unless fnIncludeFixed is set.
QPoint TExtGridData::Find(const QString& text, uint16_t options) {
    findText_ = text;
    findOptions_ = options;
    findLast_ = QPoint(-1, -1);
    const bool fixed = options & fnIncludeFixed;
    return FindFrom(fixed ? 0 : fixedCols_, fixed ? 0 : fixedRows_, false);
}

QPoint TExtGridData::FindNext() {
    // Before any hit, FindNext is a fresh Find; after one, it resumes just past that cell, with
    // skipFirst passing over the hit itself.
    if (findLast_.x() < 0)
        return Find(findText_, findOptions_);
    return FindFrom(findLast_.x(), findLast_.y(), true);
}

QPoint TExtGridData::FindFrom(int startCol, int startRow, bool skipFirst) {
    const uint16_t options = findOptions_;
    // A grid with no non-fixed column or row has nothing to search, even with fnIncludeFixed.
    if (colCount_ == 0 || colCount_ == fixedCols_ || rowCount_ == 0 || rowCount_ == fixedRows_)
        return {-1, -1};
    const bool fixed = options & fnIncludeFixed;
    int colLo = fixed ? 0 : fixedCols_, colHi = colCount_ - 1;
    int rowLo = fixed ? 0 : fixedRows_, rowHi = rowCount_ - 1;
    if (options & fnFindInCurrentCol)
        colLo = colHi = col_;
    if (options & fnFindInCurrentRow)
        rowLo = rowHi = row_;
    startCol = std::max(startCol, colLo);
    startRow = std::max(startRow, rowLo);
    const bool rowByRow = options & fnDirectionLeftRight;
    // Outer and inner ranges of the walk, with the start applied to the first outer line.
    const int outerLo = rowByRow ? rowLo : colLo, outerHi = rowByRow ? rowHi : colHi;
    const int innerLo = rowByRow ? colLo : rowLo, innerHi = rowByRow ? colHi : rowHi;
    const int outerStart = rowByRow ? startRow : startCol;
    const int innerStart = rowByRow ? startCol : startRow;
    // The start applies only to the first outer line, and later lines begin at innerLo. By default
    // the walk goes down each column: with columns 1..3, rows 1..4 and start (2,3), it visits
    // (2,3), (2,4), then (3,1).
    for (int o = std::max(outerStart, outerLo); o <= outerHi; ++o) {
        for (int i = o == outerStart ? innerStart : innerLo; i <= innerHi; ++i) {
            if (skipFirst && o == outerStart && i == innerStart)
                continue;
            const int col = rowByRow ? i : o;
            const int row = rowByRow ? o : i;
            // Only the cell lookup goes through DataColumnIndex; the returned hit, findLast_ and
            // col_ keep the unmapped column.
            if (!CellMatches(Cells(DataColumnIndex(col), row), findText_, options))
                continue;
            findLast_ = QPoint(col, row);
            if (options & fnAutoGoto) {
                col_ = col;
                row_ = row;
                Notify(pendCurrent);
            }
            return findLast_;
        }
    }
    return {-1, -1};
}
