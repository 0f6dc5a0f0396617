// A small round lamp that shows whether the program is connected to a mail server: lit green
// while a connection is open, dark otherwise. Its tool tip says what it stands for.
#pragma once

#include <QColor>
#include <QWidget>

class Led : public QWidget {
    Q_OBJECT
public:
    explicit Led(QWidget* parent = nullptr);

    void setLit(bool lit);
    QColor litColor() const { return m_litColor; }
    void setLitColor(const QColor& color);

    QSize sizeHint() const override { return {18, 18}; }
    QSize minimumSizeHint() const override { return {10, 10}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_lit = false;
    QColor m_litColor = QColor(0, 200, 0);
};
