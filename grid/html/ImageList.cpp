/*
 * Stores images scaled to the list's size as they are added, ignoring aspect ratio; a null image
 * stays null but still takes an index.
 */
#include "ImageList.h"

int ImageList::add(const QImage& image) {
    QImage sized = image;
    if (!sized.isNull() && sized.size() != QSize(m_width, m_height))
        sized = sized.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.push_back(sized);
    return count() - 1;
}

QImage ImageList::image(int index) const {
    if (index < 0 || index >= count())
        return QImage();
    return m_images[size_t(index)];
}
