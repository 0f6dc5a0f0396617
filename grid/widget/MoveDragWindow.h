// The picture of a column or row that follows the mouse while it is moved by its header: a
// frameless, see-through popup showing the moved strip as it looked when the move began.
#pragma once

#include <QPixmap>
#include <QWidget>

class MoveDragWindow : public QWidget {
    Q_OBJECT
public:
    explicit MoveDragWindow(QWidget* owner);
    // Takes the strip's picture and the window's size from it.
    void SetPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};
