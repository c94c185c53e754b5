// Each card from the best source there is: the photo of an own picture, the
// game's own picture drawn afresh, anything else enlarged in whole pixels.
#include "maker/cards/CardSources.h"

#include "CardsFolder.h"
#include "maker/cards/CardFaces.h"
#include "support/PhotoFiles.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

class CardSourcesTest : public test::TempFolderTest {};

TEST_F(CardSourcesTest, OwnPhotosAreUsedTheGamesPicturesDrawnAndOthersEnlarged) {
    const test::CardsFolder made(temp_.path());
    const CardSources sources = ChooseCardSources(made.folder, made.shipped);
    EXPECT_EQ(sources[1].kind, CardSourceKind::Photo);
    EXPECT_EQ(sources[1].photo.photo, made.photo);
    EXPECT_EQ(sources[1].photo.crop, made.crop);
    // Its photo is gone, which only reading it tells; the picture stands by.
    EXPECT_EQ(sources[2].kind, CardSourceKind::Photo);
    EXPECT_EQ(sources[2].picture.pixel(40, 40), made.goneShown.pixel(40, 40));
    EXPECT_EQ(sources[3].kind, CardSourceKind::Enlarged);
    EXPECT_EQ(sources[3].picture.pixel(60, 10), made.foreign.pixel(60, 10));
    // A copy of the game's picture in the own folder is still the game's.
    EXPECT_EQ(sources[4].kind, CardSourceKind::Drawn);
    for (const int place : {0, 5, 26}) {
        EXPECT_EQ(sources[static_cast<std::size_t>(place)].kind, CardSourceKind::Drawn) << place;
    }
}

TEST_F(CardSourcesTest, APictureChangedByHandAfterItsPhotoIsEnlargedNotTakenFromThePhoto) {
    const test::CardsFolder made(temp_.path());
    // Saved over by hand: the note beside it no longer fits the file.
    QImage other(80, 80, QImage::Format_RGB888);
    other.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(other.save(QDir(made.folder).filePath(QStringLiteral("Picturea.bmp")), "BMP"));
    EXPECT_EQ(ChooseCardSources(made.folder, made.shipped)[1].kind, CardSourceKind::Enlarged);
}

TEST_F(CardSourcesTest, WithoutFolderOrPictureSetEveryCardComesFromWhatTheGameShows) {
    // No own folder: the game's pictures, drawn.
    const CardSources shippedOnly =
        ChooseCardSources(QString(), QStringLiteral(TANDOLO_TEST_PICTURES_DIR));
    for (const CardSource& source : shippedOnly) {
        EXPECT_EQ(source.kind, CardSourceKind::Drawn);
    }
    // No picture set either: the placeholders the game shows, enlarged.
    const CardSources none = ChooseCardSources(Path("fehlt"), Path("auch-nicht"));
    for (const CardSource& source : none) {
        EXPECT_EQ(source.kind, CardSourceKind::Enlarged);
        EXPECT_FALSE(source.picture.isNull());
    }
}

TEST(CardFaces, EnlargedPicturesKeepEveryPixelAsAWholeBlock) {
    const struct {
        QSize size;
        QSize face; // the game shows the top-left 80 x 80 of a larger picture
    } cases[] = {
        {{80, 80}, {640, 640}},
        {{200, 100}, {640, 640}},
        {{40, 20}, {640, 320}},
        {{1, 1}, {640, 640}},
    };
    for (const auto& c : cases) {
        QImage picture(c.size, QImage::Format_RGB32);
        for (int y = 0; y < c.size.height(); ++y) {
            for (int x = 0; x < c.size.width(); ++x) {
                picture.setPixel(x, y, qRgb(x * 3 % 256, y * 5 % 256, (x + y) % 2 * 255));
            }
        }
        const QImage face = EnlargedFace(picture);
        ASSERT_EQ(face.size(), c.face) << c.size.width();
        const int block = face.width() / std::min(80, c.size.width());
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                ASSERT_EQ(face.pixel(x, y), picture.pixel(x / block, y / block))
                    << c.size.width() << " at " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(EnlargedFace(QImage()).isNull());
}

TEST_F(CardSourcesTest, APhotoFaceIsCutFromThePhotoAtCardSizeOrSaysWhyNot) {
    const test::CardsFolder made(temp_.path());
    const PhotoFace face = CutPhotoFace({made.photo, made.crop});
    ASSERT_EQ(face.problem, QString());
    ASSERT_EQ(face.image.size(), QSize(CardPixels, CardPixels));
    // Upright and turned by the parent's quarter, colours as in the photo.
    for (const QPoint& point : test::ScenePoints()) {
        const QPoint at = point * CardPixels / 80 + QPoint(CardPixels / 160, CardPixels / 160);
        EXPECT_LE(test::ColourDistance(face.image.pixel(at),
                                       test::TurnedSceneColour(point.x(), point.y(), 1)),
                  6)
            << point.x() << "," << point.y();
    }
    const PhotoFace gone = CutPhotoFace({Path("fotos/weg.png"), PhotoCrop{}});
    EXPECT_TRUE(gone.image.isNull());
    EXPECT_EQ(gone.problem, QStringLiteral("„weg.png“ wurde nicht gefunden."));
}

} // namespace
} // namespace tandolo
