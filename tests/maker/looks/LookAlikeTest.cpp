// The look-alike measure on both sides of its threshold, with snapshots the
// test takes and turns into pictures as the maker does: the same scene again,
// cut or sent on, is caught; another scene, or the same child elsewhere or in
// another pose, is not. The picture set of the game has no look-alike pair.
#include "maker/looks/LookAlike.h"

#include "maker/picture/PhotoConversion.h"
#include "picturefiles/PictureLoader.h"
#include "picturefiles/PicturePlaces.h"
#include "support/PhotoFiles.h"
#include "support/RealisticPhotos.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

using test::Pose;
using test::Snapshot;

// A snapshot as it reaches the maker: perhaps cut by hand or sent on
// smaller, saved as a JPEG.
struct PhotoFile {
    PhotoFile(Snapshot taken, QRect cutTo = {}, double resizedBy = 1.0, int jpegQuality = 92)
        : shot(taken), cut(cutTo), resize(resizedBy), quality(jpegQuality) {}

    Snapshot shot;
    QRect cut;     // of the photograph; empty for the whole
    double resize; // sent on at this fraction of the size
    int quality;
};

Snapshot Scene(int room) {
    return test::ChildInRoom(room);
}

Snapshot Changed(Snapshot shot, const std::function<void(Snapshot&)>& change) {
    change(shot);
    return shot;
}

QImage PictureOf(const PhotoFile& photo, const QString& folder) {
    QImage image = test::Photograph(photo.shot);
    if (!photo.cut.isEmpty()) {
        image = image.copy(photo.cut);
    }
    if (photo.resize != 1.0) {
        image = image.scaled(image.size() * photo.resize, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    const QString path = QDir(folder).filePath(QStringLiteral("foto.jpg"));
    test::WriteFile(path, test::Jpeg(image, photo.quality));
    const ConvertedPhoto converted = ConvertPhoto(path);
    EXPECT_EQ(converted.problem, QString());
    return converted.picture;
}

struct Pair {
    const char* name;
    PhotoFile first;
    PhotoFile second;
    bool alike;
};

// The rooms are the ones where each kind of pair came closest to the other
// side among the first 24 rooms (docs/look-alikes.md).
std::vector<Pair> Pairs() {
    const auto later = [](Snapshot& s) { s = test::AMomentLater(s); };
    return {
        {"the same photo twice", PhotoFile(Scene(3)), PhotoFile(Scene(3)), true},
        {"a moment later: the camera turned a little, more light, another JPEG",
         PhotoFile(Scene(10)), PhotoFile(Changed(Scene(10), later), {}, 1.0, 85), true},
        {"a moment later, and the child moved a little", PhotoFile(Scene(2)),
         PhotoFile(Changed(Scene(2),
                           [&](Snapshot& s) {
                               later(s);
                               s.childAt += QPointF(0.02, 0.0);
                           }),
                   {}, 1.0, 80),
         true},
        {"the same photo cropped a little differently", PhotoFile(Scene(2)),
         PhotoFile(Scene(2), QRect(40, 15, 360, 285), 1.0, 85), true},
        {"the same scene a tenth closer", PhotoFile(Scene(10)),
         PhotoFile(Changed(Scene(10),
                           [](Snapshot& s) {
                               s.zoom = 1.1;
                               s.grain = 3;
                           }),
                   {}, 1.0, 90),
         true},
        {"the same photo sent on at half the size", PhotoFile(Scene(1)),
         PhotoFile(Scene(1), {}, 0.5, 60), true},

        {"another room, another child", PhotoFile(Scene(1)), PhotoFile(Scene(7)), false},
        {"the same child in another room", PhotoFile(Scene(12)),
         PhotoFile(Changed(Scene(12), [](Snapshot& s) { s.room = 22; })), false},
        {"the same child elsewhere in the room", PhotoFile(Scene(21)),
         PhotoFile(Changed(Scene(21),
                           [](Snapshot& s) {
                               s.childAt = {0.75, 0.8};
                           })),
         false},
        {"the same child sitting where it stood", PhotoFile(Scene(21)),
         PhotoFile(Changed(Scene(21), [](Snapshot& s) { s.pose = Pose::Sitting; })), false},
        {"the same child lying on the floor", PhotoFile(Scene(7)),
         PhotoFile(Changed(Scene(7), [](Snapshot& s) { s.pose = Pose::Lying; })), false},
        {"another child in the same place", PhotoFile(Scene(21)),
         PhotoFile(Changed(Scene(21), [](Snapshot& s) { s.child = 41; })), false},
        {"the same child from much closer", PhotoFile(Scene(11)),
         PhotoFile(Changed(Scene(11), [](Snapshot& s) { s.zoom = 1.6; })), false},
    };
}

TEST(LookAlike, CatchesTheSameSceneAgainAndNotAnotherPhoto) {
    PreparePhotoDecoding();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Pair& pair : Pairs()) {
        SCOPED_TRACE(pair.name);
        const QImage first = PictureOf(pair.first, folder.path());
        const QImage second = PictureOf(pair.second, folder.path());
        const PictureLook firstLook(first);
        const PictureLook secondLook(second);
        const double distance = LookDistance(firstLook, secondLook);
        ::testing::Test::RecordProperty(pair.name, QString::number(distance, 'f', 2).toStdString());
        EXPECT_EQ(LookAlike(firstLook, secondLook), pair.alike) << "distance " << distance;
        EXPECT_DOUBLE_EQ(LookDistance(secondLook, firstLook), distance) << "the same both ways";
    }
}

TEST(LookAlike, SeesAFieldAsTheGameShowsIt) {
    // The game shows the top-left corner of a larger picture.
    const QImage scene = test::Photograph(Scene(3)).scaled(240, 180);
    const QImage corner = scene.copy(0, 0, PictureSide, PictureSide);
    EXPECT_LT(LookDistance(scene, corner), 0.001);
    EXPECT_FALSE(LookAlike(PictureLook(scene), PictureLook(scene.copy(120, 90, 80, 80))));
}

TEST(LookAlike, FindsNoPairInTheGamesOwnPictures) {
    std::vector<PictureLook> looks;
    for (int place = 0; place < PlaceCount; ++place) {
        const BitmapFile file = ReadBitmapFile(
            QDir(QStringLiteral(TANDOLO_TEST_PICTURES_DIR)).filePath(PictureFileName(place)));
        ASSERT_FALSE(file.image.isNull()) << file.problem.toStdString();
        looks.emplace_back(file.image);
    }
    double closest = 1e9;
    for (int place = 0; place < PlaceCount; ++place) {
        for (int other = place + 1; other < PlaceCount; ++other) {
            const double distance = LookDistance(looks[static_cast<std::size_t>(place)],
                                                 looks[static_cast<std::size_t>(other)]);
            closest = std::min(closest, distance);
            EXPECT_GE(distance, LookAlikeBelow) << PictureFileName(place).toStdString() << " and "
                                                << PictureFileName(other).toStdString();
        }
    }
    ::testing::Test::RecordProperty("closest", QString::number(closest, 'f', 2).toStdString());
}

} // namespace
} // namespace tandolo
