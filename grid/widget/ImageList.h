// A list of equally sized images addressed by index (the grid's GridImages).
#pragma once

#include "ExtGridOptions.h"

#include <QImage>
#include <QSize>
#include <vector>

class TImageList : public TGridImages {
public:
    TImageList(int width, int height) : width_(width), height_(height) {}

    int ImageWidth() const override { return width_; }
    int ImageHeight() const override { return height_; }
    int ImageCount() const override { return count(); }

    int width() const { return width_; }
    int height() const { return height_; }
    int count() const { return int(images_.size()); }
    // Adds the image scaled to the list's size; returns its index.
    int add(const QImage& image);
    // The image at index, or a null image when the index is outside the list.
    QImage image(int index) const;

private:
    int width_;
    int height_;
    std::vector<QImage> images_;
};
