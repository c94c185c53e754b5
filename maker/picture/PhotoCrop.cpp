#include "maker/picture/PhotoCrop.h"

#include <algorithm>
#include <cmath>

namespace tandolo {

namespace {

int Normalised(int quarterTurns) {
    return ((quarterTurns % 4) + 4) % 4;
}

// The rectangle of a photo of that size after one clockwise quarter turn.
QRectF TurnedOnce(const QRectF& rect, QSizeF size) {
    return {size.height() - rect.y() - rect.height(), rect.x(), rect.height(), rect.width()};
}

} // namespace

QSize TurnedSize(QSize upright, int quarterTurns) {
    return Normalised(quarterTurns) % 2 == 0 ? upright : upright.transposed();
}

QRect CropSquare(const PhotoCrop& crop, QSize turned) {
    const int shortSide = std::max(1, std::min(turned.width(), turned.height()));
    if (crop.square.isEmpty()) {
        return {(turned.width() - shortSide) / 2, (turned.height() - shortSide) / 2, shortSide,
                shortSide};
    }
    const QRectF pixels(crop.square.x() * turned.width(), crop.square.y() * turned.height(),
                        crop.square.width() * turned.width(),
                        crop.square.height() * turned.height());
    const int side = std::clamp(
        static_cast<int>(std::lround(std::min(pixels.width(), pixels.height()))), 1, shortSide);
    const int left = std::clamp(static_cast<int>(std::lround(pixels.x())), 0,
                                std::max(0, turned.width() - side));
    const int top = std::clamp(static_cast<int>(std::lround(pixels.y())), 0,
                               std::max(0, turned.height() - side));
    return {left, top, side, side};
}

PhotoCrop CropOf(QRect square, QSize turned, int quarterTurns) {
    const double width = std::max(1, turned.width());
    const double height = std::max(1, turned.height());
    return {Normalised(quarterTurns), QRectF(square.x() / width, square.y() / height,
                                             square.width() / width, square.height() / height)};
}

PhotoCrop Turned(const PhotoCrop& crop, int quarterTurns) {
    PhotoCrop turned = crop;
    const int turns = Normalised(quarterTurns);
    turned.quarterTurns = Normalised(crop.quarterTurns + turns);
    if (!crop.square.isEmpty()) {
        // In fractions the photo is a unit square whatever its turn.
        for (int turn = 0; turn < turns; ++turn) {
            turned.square = TurnedOnce(turned.square, QSizeF(1, 1));
        }
    }
    return turned;
}

QRect UprightSquare(const PhotoCrop& crop, QSize upright) {
    const int turns = Normalised(crop.quarterTurns);
    // Turning the rest of the way round brings the turned square back.
    QSize size = TurnedSize(upright, turns);
    QRectF square = CropSquare(crop, size);
    for (int turn = turns; turn % 4 != 0; ++turn) {
        square = TurnedOnce(square, size);
        size.transpose();
    }
    return square.toRect();
}

} // namespace tandolo
