#pragma once

#include "maker/places/PictureSources.h"
#include "picturefiles/PicturePlaces.h"

#include <QImage>
#include <QString>
#include <array>

namespace tandolo {

// Where a place's card is printed from, the best there is.
enum class CardSourceKind {
    Photo,    // an own picture's photo, with the parent's crop
    Drawn,    // the game's own picture, drawn afresh from its shapes
    Enlarged, // any other picture, its pixels enlarged as whole blocks
};

struct CardSource {
    CardSourceKind kind = CardSourceKind::Enlarged;
    PhotoSource photo = {}; // for Photo
    // The picture the game shows at the place: what is enlarged, also where
    // a photo can no longer be read.
    QImage picture = {};
};

using CardSources = std::array<CardSource, PlaceCount>;

// The source of every place's card, for the pictures the game shows from
// the folder: its own pictures where it has them, the shipped ones
// otherwise. An own picture whose photo and crop are noted beside it comes
// from the photo; a picture that is the game's own, pixel for pixel, is
// drawn afresh; any other is enlarged. Reads no photo.
CardSources ChooseCardSources(const QString& folder, const QString& shippedFolder);

// The picture is the one the picture set has for the place.
bool IsGamePicture(const QImage& picture, int place);

} // namespace tandolo
