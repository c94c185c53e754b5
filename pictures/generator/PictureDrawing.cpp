/*
 * Maps a place number to its picture, either as an 80 × 80 tile image or painted at any size into
 * a rectangle. Place 0 is the back picture. Every other place selects a motif by its offset from
 * FirstMotifPlace.
 */
#include "pictures/generator/PictureDrawing.h"

#include "picturefiles/PicturePlaces.h"
#include "pictures/generator/BackPicture.h"
#include "pictures/generator/Drawing.h"
#include "pictures/generator/Motifs.h"

#include <QPainter>

namespace tandolo {

namespace {

// Returns null for any place outside the motif list, including places below FirstMotifPlace.
const Motif* MotifOf(int place) {
    const std::vector<Motif>& motifs = Motifs();
    const int index = place - FirstMotifPlace;
    if (index < 0 || index >= static_cast<int>(motifs.size())) {
        return nullptr;
    }
    return &motifs[static_cast<std::size_t>(index)];
}

} // namespace

QImage DrawPlacePicture(int place) {
    // Place 0 is handled first, so it never reaches the motif lookup.
    if (place == 0) {
        return DrawBackPicture();
    }
    const Motif* motif = MotifOf(place);
    if (motif == nullptr) {
        return QImage();
    }
    QImage tile = NewTile(Colour::Ground);
    QPainter painter(&tile);
    // Antialiasing stays off, so only palette colours end up in the tile.
    painter.setRenderHint(QPainter::Antialiasing, false);
    motif->draw(painter);
    return tile;
}

void PaintPlacePicture(QPainter& painter, int place, const QRectF& target) {
    const Motif* motif = MotifOf(place);
    // Place 0 has no motif but still paints, using the back picture below.
    if (place != 0 && motif == nullptr) {
        return;
    }
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    // Scales the tile's 80 units to the target: a target 240 wide gives a factor of 3.
    painter.scale(target.width() / TileSize, target.height() / TileSize);
    // At this size smooth edges look better, as the large icons do.
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (motif != nullptr) {
        // The ground is filled explicitly, because the painter's device may already hold other
        // content under the target.
        painter.fillRect(QRectF(0, 0, TileSize, TileSize), QColorOf(Colour::Ground));
        motif->draw(painter);
    } else {
        PaintBackPicture(painter);
    }
    painter.restore();
}

} // namespace tandolo
