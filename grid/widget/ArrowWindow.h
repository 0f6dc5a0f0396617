// The small lime-green arrows that mark where a moved row or column will land. Each is a
// frameless popup shaped by a seven-point polygon: 0 up, 1 down, 2 right, 3 left.
#pragma once

#include <QPolygon>
#include <QWidget>

class TArrowWindow : public QWidget {
    Q_OBJECT
public:
    TArrowWindow(QWidget* owner, int direction);

    int Direction() const { return m_direction; }
    static QPolygon ArrowPolygon(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_direction;
};
