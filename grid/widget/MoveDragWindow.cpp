#include "MoveDragWindow.h"

#include <QPainter>

MoveDragWindow::MoveDragWindow(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The mouse stays with the grid: the window only shows where the strip is carried.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowOpacity(0.6);
    hide();
}

void MoveDragWindow::SetPicture(const QPixmap& picture) {
    m_picture = picture;
    resize(picture.deviceIndependentSize().toSize().expandedTo(QSize(1, 1)));
    update();
}

void MoveDragWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
