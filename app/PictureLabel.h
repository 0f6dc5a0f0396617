// The place of one of the main window's animated pictures (the page header, the activity): the
// picture at its own size while the window has room for it, scaled down with its proportions
// kept when the window is narrower, down to a width of its own.
#pragma once

#include <QLabel>
#include <QSize>

class PictureLabel : public QLabel {
public:
    // `natural`: the size the pictures are drawn for; `narrowest`: the least width the place
    // takes.
    PictureLabel(QSize natural, int narrowest, QWidget* parent = nullptr);

    // Fits the movie shown (QLabel::setMovie) to the place; call after each new movie.
    void fitMovie();

    QSize sizeHint() const override { return m_natural; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize m_natural;
};
