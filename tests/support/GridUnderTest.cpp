#include "GridUnderTest.h"

#include <QApplication>
#include <QTest>

namespace QorTest {

std::unique_ptr<TExtStringGrid> makeGrid(int cols, int rows, QSize size) {
    auto grid = std::make_unique<TExtStringGrid>();
    grid->Data().SetColCount(cols);
    grid->Data().SetRowCount(rows);
    grid->resize(size);
    grid->show();
    return grid;
}

std::unique_ptr<TExtStringGrid> makeEditingGrid(int cols, int rows) {
    auto grid = std::make_unique<TExtStringGrid>();
    grid->Data().SetColCount(cols);
    grid->Data().SetRowCount(rows);
    grid->SetOptions(grid->Options() | TExtStringGrid::goEditing | TExtStringGrid::goTabs);
    grid->resize(420, 240);
    grid->show();
    grid->activateWindow();
    grid->setFocus();
    return grid;
}

QImage shot(TExtStringGrid& grid) {
    return grid.viewport()->grab().toImage();
}

QWidget* focused() {
    return QApplication::focusWidget();
}

void press(int key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(focused(), Qt::Key(key), mods);
}

} // namespace QorTest
