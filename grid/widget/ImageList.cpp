/*
 * Keeps images at the list's fixed size, scaling each added one to fit, and returns them by index.
 */
#include "ImageList.h"

int TImageList::add(const QImage& image) {
    QImage sized = image;
    // A null image is stored unscaled.
    if (!sized.isNull() && sized.size() != QSize(width_, height_))
        sized = sized.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    images_.push_back(sized);
    return count() - 1;
}

QImage TImageList::image(int index) const {
    if (index < 0 || index >= count())
        return QImage();
    return images_[size_t(index)];
}
