// The widths of the send window's list: each shown column as wide as its widest text (title
// included), within half the list's width, and the last one taking the room the others leave, so
// that addresses and results read whole and a maximised window is used. Where not all texts fit,
// the widest columns give way (their texts end in "..." and show whole as the cell's hint) and
// the last column stays in sight. Once the user drags a border the widths are the user's:
// nothing is fitted any more, and they are kept with the other grids' widths for the next
// opening. Fitted widths are never kept: the next opening fits what it shows.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <utility>
#include <vector>

class ExtGridData;
class TExtStringGrid;
class QWidget;

class SendListColumns : public QObject {
public:
    // Where the widths are kept; the section is followed by the grid's object name.
    static const QString kStoreKey;
    static const QString kStoreSection;

    // Takes over the grid's OnEndColumnSize and its data's ColumnSize; set up before the grid
    // is first shown, since the grid reads the kept widths then.
    explicit SendListColumns(TExtStringGrid& grid);

    // The list was filled anew: every row is measured again, and the columns fitted.
    void remeasure();
    // One row's texts or picture changed; a column grows when the row needs it.
    void rowChanged(int row);
    // The same for one cell (a real column), as a run writes each result.
    void cellChanged(int realCol, int row);
    // Fits the columns to what was measured and to the list's present width.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool storedWidthsExist() const;
    int measure(int displayCol, int row);
    // Grows a column to the width given; true when it grew.
    bool grow(int displayCol, int width);

    TExtStringGrid& m_grid;
    ExtGridData& m_data;
    QWidget* m_viewport;
    std::vector<int> m_widest; // by displayed column
    std::vector<int> m_titles; // the titles' widths, by displayed column
    // Widths of the texts of data rows already measured, by real column and text: a run writes
    // the same few results on every row, and measuring a text shapes it anew each time.
    QHash<std::pair<int, QString>, int> m_textWidths;
    bool m_userWidths = false;
};
