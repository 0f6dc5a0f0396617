/*
 * Fixes the widget style and application font, so sizes and pixels match on every machine.
 */
#include "GuiTestMain.h"

#include <QFont>
#include <QStyleFactory>

void QorTest::PrepareWidgets() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}
