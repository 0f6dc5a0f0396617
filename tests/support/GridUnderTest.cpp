/*
 * Builds grid widgets for tests as top-level windows, and reaches them afterwards through pictures
 * of the viewport and key clicks sent to Qt's focus widget, so a key goes to an open editor rather
 * than to the grid.
 */
#include "GridUnderTest.h"

#include <QApplication>
#include <QTest>

namespace QorTest {

std::unique_ptr<TExtStringGrid> MakeGrid(int cols, int rows, QSize size) {
    auto grid = std::make_unique<TExtStringGrid>();
    grid->Data().SetColCount(cols);
    grid->Data().SetRowCount(rows);
    grid->resize(size);
    // Shown so that the widget gets its size, paints and can take the focus.
    grid->show();
    return grid;
}

std::unique_ptr<TExtStringGrid> MakeEditingGrid(int cols, int rows) {
    auto grid = std::make_unique<TExtStringGrid>();
    grid->Data().SetColCount(cols);
    grid->Data().SetRowCount(rows);
    grid->SetOptions(grid->Options() | TExtStringGrid::goEditing | TExtStringGrid::goTabs);
    grid->resize(420, 240);
    grid->show();
    // Activated before setFocus, so that the focus lands inside an active window and key clicks
    // reach it.
    grid->activateWindow();
    grid->setFocus();
    return grid;
}

QImage Shot(TExtStringGrid& grid) {
    return grid.viewport()->grab().toImage();
}

QWidget* Focused() {
    return QApplication::focusWidget();
}

void Press(int key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(Focused(), Qt::Key(key), mods);
}

} // namespace QorTest
