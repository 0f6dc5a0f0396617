#include "GradientCaption.h"

// The caption is owned by parent and is styled by its own style sheet: white bold text over a
// horizontal dark-to-light blue gradient.
QLabel* MakeGradientCaption(QWidget* parent, const QString& text) {
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(QStringLiteral("RxGradientCaption1"));
    caption->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-weight: bold; padding: 4px 8px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0a246a, stop:1 #a6caf0); }"));
    return caption;
}
