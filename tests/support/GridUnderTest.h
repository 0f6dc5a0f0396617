// The grid widget as the grid's own tests drive it: shown in a window of its own on the
// offscreen platform, pictured, and sent keys through whatever holds the focus.
#pragma once

#include "ExtStringGrid.h"

#include <QImage>
#include <QSize>
#include <memory>

class QWidget;

namespace QorTest {

// A grid of cols × rows cells, shown at `size`.
std::unique_ptr<TExtStringGrid> MakeGrid(int cols, int rows, QSize size = QSize(400, 300));
// A grid of cols × rows cells that edits in place and moves on with Tab, shown at 420 × 240,
// active and holding the focus.
std::unique_ptr<TExtStringGrid> MakeEditingGrid(int cols = 5, int rows = 6);

// The grid's cells as they look now.
QImage Shot(TExtStringGrid& grid);

// The widget that holds the focus: the grid, or its editor while one is open.
QWidget* Focused();
// Presses and releases a key on the focused widget.
void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

} // namespace QorTest
