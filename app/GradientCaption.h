// The gradient caption at the top of Qor's side windows.
#pragma once

#include <QLabel>

// A caption label named "RxGradientCaption1", white bold text on a blue gradient.
QLabel* MakeGradientCaption(QWidget* parent, const QString& text = {});
