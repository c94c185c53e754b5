#pragma once

#include "maker/cards/CardSources.h"
#include "maker/picture/PhotoCrop.h"

#include <QImage>
#include <QString>

namespace tandolo::test {

// An own-pictures folder with every kind of card source: place a an own
// picture from a photo of a scene, cut turned by a quarter; place b an own
// picture whose photo has been deleted since; place c a plain bitmap from
// elsewhere; place d a copy of the game's own picture; the rest and the
// back the game's own pictures, from the shipped folder.
struct CardsFolder {
    explicit CardsFolder(const QString& root);

    QString folder;   // the own pictures
    QString shipped;  // the game's picture set
    QString photo;    // place a's photo
    PhotoCrop crop;   // place a's crop
    QImage goneShown; // place b's 80 x 80 picture
    QImage foreign;   // place c's picture
};

// The 80 x 80 picture a card of the place should show, worked out without
// the code under test: the scene turned, or the picture the folder or the
// picture set holds.
QImage ExpectedCardPicture(const CardsFolder& folder, int place);

// The picture shrunk to 80 x 80, smoothly.
QImage AsPicture(const QImage& image);

// The mean difference of red, green and blue over two 80 x 80 pictures.
double MeanDifference(const QImage& a, const QImage& b);

} // namespace tandolo::test
