#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace tandolo::test {

// An image of one colour, by default of a picture's size.
inline QImage Solid(const QColor& colour, QSize size = {80, 80}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace tandolo::test
