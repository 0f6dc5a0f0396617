/*
 * A fixed-size round lamp widget. setLit and setLitColor only store state and schedule a repaint,
 * and paintEvent draws the lamp from that state each time.
 */
#include "Led.h"

#include <QPainter>
#include <QRadialGradient>

Led::Led(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Led::setLit(bool lit) {
    // Returning early on an unchanged state avoids a repaint when the same call is repeated.
    if (m_lit == lit)
        return;
    m_lit = lit;
    update();
}

void Led::setLitColor(const QColor& color) {
    m_litColor = color;
    update();
}

void Led::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The lamp is the largest centred square that leaves a pixel for the outline. For example, an
    // 18x18 widget gives a 16-pixel circle at 1,1.
    const int side = qMin(width(), height()) - 2;
    const QRectF lamp((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor body = m_lit ? m_litColor : m_litColor.darker(400);
    // A highlight towards the upper left makes the lamp look round.
    QRadialGradient shade(lamp.center() - QPointF(side / 5.0, side / 5.0), side / 1.5);
    shade.setColorAt(0, body.lighter(m_lit ? 170 : 130));
    shade.setColorAt(1, body);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(shade);
    painter.drawEllipse(lamp);
}
