/*
 * Fixes the label's height to the picture's and bounds its width. On each resize, the movie is
 * scaled to fit with its proportions when the label is narrower than the picture, and unscaled (an
 * empty size) otherwise.
 */
#include "PictureLabel.h"

#include <QMovie>

PictureLabel::PictureLabel(QSize natural, int narrowest, QWidget* parent)
    : QLabel(parent), m_natural(natural) {
    setFixedHeight(natural.height());
    setMinimumWidth(narrowest);
    setMaximumWidth(natural.width());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void PictureLabel::fitMovie() {
    QMovie* shown = movie();
    if (!shown)
        return;
    const QSize scaled =
        width() >= m_natural.width() ? QSize() : m_natural.scaled(size(), Qt::KeepAspectRatio);
    if (shown->scaledSize() != scaled)
        shown->setScaledSize(scaled);
}

void PictureLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitMovie();
}
