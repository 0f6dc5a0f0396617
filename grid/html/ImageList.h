// A list of equally sized images addressed by index (the grid's GridImages).
#pragma once

#include "ExtGridOptions.h"

#include <QImage>
#include <QSize>
#include <vector>

class ImageList : public GridImageSource {
public:
    ImageList(int width, int height) : m_width(width), m_height(height) {}

    int ImageWidth() const override { return m_width; }
    int ImageHeight() const override { return m_height; }
    int ImageCount() const override { return count(); }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return int(m_images.size()); }
    // Adds the image scaled to the list's size; returns its index.
    int add(const QImage& image);
    // The image at index, or a null image when the index is outside the list.
    QImage image(int index) const;

private:
    int m_width;
    int m_height;
    std::vector<QImage> m_images;
};
