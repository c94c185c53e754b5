/*
 * Builds an own-pictures folder under a temporary root that holds each kind of card source, and
 * works out the pictures the tests expect without the code under test. The constructor writes a
 * 1200 x 900 scene photo and a 300 x 300 one, saves pictures at places 1 to 3, copies the shipped
 * picture of place 4, records photo sources for places 1 and 2, and only then deletes the second
 * photo. ExpectedCardPicture gives the reference for each place, and AsPicture and MeanDifference
 * bring a rasterised card to the same 80 x 80 format for comparison.
 */
#include "CardsFolder.h"

#include "maker/places/PictureSources.h"
#include "picturefiles/PictureLoader.h"
#include "picturefiles/PictureWriter.h"
#include "support/PhotoFiles.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace tandolo::test {

namespace {

// The 80 x 80 size matches a picture, so these images compare pixel for pixel with what the game
// shows.
QImage Filled(QRgb colour) {
    QImage image(80, 80, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

// Four quadrants, and a line of single pixels whose blocks show when
// enlarged.
QImage Foreign() {
    // Only the top-right quadrant turns yellow; the other three keep the green fill.
    QImage image = Filled(qRgb(20, 160, 60));
    for (int y = 0; y < 40; ++y) {
        for (int x = 40; x < 80; ++x) {
            image.setPixel(x, y, qRgb(240, 220, 30));
        }
    }
    // Every other pixel of row 60 turns white, 40 in all, so blurred enlarging would smear them
    // while whole-pixel blocks keep them apart.
    for (int x = 0; x < 80; x += 2) {
        image.setPixel(x, 60, qRgb(255, 255, 255));
    }
    return image;
}

} // namespace

// The crop turns the photo by one quarter; ExpectedCardPicture reads that count back through
// crop.quarterTurns.
CardsFolder::CardsFolder(const QString& root)
    : folder(QDir(root).filePath(QStringLiteral("Tandolo"))),
      shipped(QStringLiteral(TANDOLO_TEST_PICTURES_DIR)),
      photo(QDir(root).filePath(QStringLiteral("fotos/szene.png"))), crop{1, QRectF()},
      goneShown(Filled(qRgb(250, 140, 20))), foreign(Foreign()) {
    QDir().mkpath(QDir(root).filePath(QStringLiteral("fotos")));
    WriteFile(photo, Encoded(Scene(QSize(1200, 900)), "png"));
    const QString gone = QDir(root).filePath(QStringLiteral("fotos/weg.png"));
    WriteFile(gone, Encoded(Scene(QSize(300, 300)), "png"));
    // WritePicture returns an empty string when it succeeds.
    EXPECT_EQ(WritePicture(Filled(qRgb(90, 90, 200)), folder, 1), QString());
    EXPECT_EQ(WritePicture(goneShown, folder, 2), QString());
    EXPECT_EQ(WritePicture(foreign, folder, 3), QString());
    // The copy is byte for byte the game's own picture, which the card tests expect to be drawn,
    // not enlarged.
    const QString gameD = QDir(shipped).filePath(PictureFileName(4));
    EXPECT_TRUE(QFile::copy(gameD, QDir(folder).filePath(PictureFileName(4))));
    PictureSources sources;
    sources[1] = {photo, crop};
    sources[2] = {gone, PhotoCrop{}};
    EXPECT_TRUE(WritePictureSources(folder, sources));
    // The source note still names this photo, so only trying to read it shows that it is gone.
    EXPECT_TRUE(QFile::remove(gone));
}

QImage ExpectedCardPicture(const CardsFolder& folder, int place) {
    if (place == 1) {
        QImage turned(80, 80, QImage::Format_RGB32);
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                turned.setPixel(x, y, TurnedSceneColour(x, y, folder.crop.quarterTurns));
            }
        }
        return turned;
    }
    if (place == 2) {
        return folder.goneShown;
    }
    if (place == 3) {
        return folder.foreign;
    }
    // Place 0 and places 4 to 26 come from the shipped set; place 4's copy is the same file.
    return ReadBitmapFile(QDir(folder.shipped).filePath(PictureFileName(place))).image;
}

// The aspect ratio is ignored and the result converted to RGB32, the format MeanDifference
// compares.
QImage AsPicture(const QImage& image) {
    return image.scaled(80, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

double MeanDifference(const QImage& a, const QImage& b) {
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    // A size mismatch gives 255, the worst possible mean, so it never counts as close.
    if (first.size() != second.size()) {
        return 255.0;
    }
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    // Averaged over every channel: two 80 x 80 images differing by 30 in red alone give 30 × 6400
    // / 19200 = 10.
    return sum / (3.0 * first.width() * first.height());
}

} // namespace tandolo::test
