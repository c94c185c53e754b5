// The look-alike measure on both sides of its threshold, with snapshots and
// portraits the test draws and turns into pictures as the maker does: the
// same scene again, cut, sent on or seen in a mirror, and the same face with
// its eyes closed, is caught; another scene or person, or the same one
// elsewhere, in another pose or size, is not. The picture set of the game has
// no look-alike pair.
#include "maker/looks/LookAlike.h"

#include "maker/picture/PhotoConversion.h"
#include "picturefiles/PictureLoader.h"
#include "picturefiles/PicturePlaces.h"
#include "support/PhotoFiles.h"
#include "support/RealisticPhotos.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <rapidcheck/gtest.h>

namespace tandolo {
namespace {

using test::Pose;
using test::Snapshot;

// A photo as it reaches the maker: drawn, perhaps cut by hand or sent on
// smaller, saved as a JPEG.
struct PhotoFile {
    std::function<QImage()> draw;
    QRect cut = {};      // of the photograph; empty for the whole
    double resize = 1.0; // sent on at this fraction of the size
    int quality = 92;
};

Snapshot Scene(int room) {
    return test::ChildInRoom(room);
}

Snapshot Changed(Snapshot shot, const std::function<void(Snapshot&)>& change) {
    change(shot);
    return shot;
}

PhotoFile Taken(const Snapshot& shot, QRect cut = {}, double resize = 1.0, int quality = 92) {
    return {[shot] { return test::Photograph(shot); }, cut, resize, quality};
}

// A person filling much of a photo, head and shoulders in front of a wall
// with a picture on it, drawn so that what tells two photos apart can be
// changed one thing at a time. The picture on the wall and the parting of
// the hair make it different from its mirror image.
struct Portrait {
    bool eyesOpen = true;
    bool smiling = false;
    double headTilt = 0; // degrees
    QPointF headAside;   // the head moved over the shoulders, in pixels
    bool handUp = false; // beside the face
    bool mirrored = false;
    QPointF at{0.5, 0.55}; // the middle of the face, as fractions of the frame
    double size = 1.0;     // of the head and shoulders
    QColor shirt{40, 90, 170};
    QColor hair{70, 45, 25};
    QColor skin{225, 180, 150};
};

QImage Photograph(const Portrait& p) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(205, 195, 170));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(70, 40, 70, 90), QColor(120, 60, 40));
    painter.fillRect(QRectF(78, 48, 54, 74), QColor(90, 150, 200));
    painter.fillRect(QRectF(0, 240, 400, 60), QColor(150, 120, 90));

    painter.translate(p.at.x() * 400, p.at.y() * 300);
    painter.scale(p.size, p.size);
    painter.setBrush(p.shirt);
    painter.drawRoundedRect(QRectF(-95, 75, 190, 160), 50, 50);
    if (p.handUp) {
        painter.setBrush(p.skin);
        painter.drawEllipse(QPointF(-115, 10), 24, 32);
        painter.setBrush(p.shirt);
        painter.drawRoundedRect(QRectF(-135, 35, 40, 60), 14, 14);
    }
    painter.translate(p.headAside);
    painter.rotate(p.headTilt);
    painter.setBrush(p.skin);
    painter.drawEllipse(QPointF(0, 0), 55, 72);
    painter.setBrush(p.hair);
    painter.drawChord(QRectF(-60, -80, 120, 100), 0, 180 * 16);
    painter.drawEllipse(QRectF(-62, -55, 40, 70));
    // Eyes: dark and round when open, a thin line when closed.
    painter.setBrush(QColor(30, 30, 40));
    for (const double x : {-22.0, 22.0}) {
        painter.drawEllipse(p.eyesOpen ? QRectF(x - 7, -10, 14, 12) : QRectF(x - 9, -4, 18, 3));
    }
    painter.setBrush(QColor(170, 60, 60));
    painter.drawEllipse(p.smiling ? QRectF(-20, 28, 40, 16) : QRectF(-12, 32, 24, 6));
    painter.end();
    return p.mirrored ? image.mirrored(true, false) : image;
}

PhotoFile Taken(const Portrait& portrait, int quality = 92) {
    return {[portrait] { return Photograph(portrait); }, {}, 1.0, quality};
}

QImage PictureOf(const PhotoFile& photo, const QString& folder) {
    QImage image = photo.draw();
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

std::ostream& operator<<(std::ostream& out, const Pair& pair) {
    return out << pair.name;
}

Portrait With(const std::function<void(Portrait&)>& change) {
    Portrait portrait;
    change(portrait);
    return portrait;
}

// A grid with some of its squares filled, as on a circuit board or a printed
// puzzle, in a dull tint: each pixel keeps its brightness and takes the blue
// and red differences given (television's scale, as the measure's).
QImage Grid(double blue, double red) {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(75, 75, 75));
    QPainter painter(&image);
    for (int x = 10; x < 400; x += 30) {
        painter.fillRect(x, 0, 4, 300, QColor(140, 140, 140));
    }
    for (int y = 10; y < 300; y += 30) {
        painter.fillRect(0, y, 400, 4, QColor(140, 140, 140));
    }
    for (int i = 0; i < 12; ++i) {
        painter.fillRect(14 + 30 * ((i * 7) % 13), 14 + 30 * ((i * 5) % 9), 26, 26,
                         QColor(40, 40, 40));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double luma = qGreen(line[x]);
            const double r = luma + red / 0.713;
            const double b = luma + blue / 0.564;
            const double g = (luma - 0.299 * r - 0.114 * b) / 0.587;
            const auto byte = [](double v) {
                return std::clamp(static_cast<int>(v + 0.5), 0, 255);
            };
            line[x] = qRgb(byte(r), byte(g), byte(b));
        }
    }
    return image;
}

// The rooms of the snapshots are the ones where each kind of pair came
// closest to the other side among the first 24 rooms (docs/look-alikes.md).
std::vector<Pair> Pairs() {
    const auto later = [](Snapshot& s) { s = test::AMomentLater(s); };
    return {
        {"TheSamePhotoTwice", Taken(Scene(3)), Taken(Scene(3)), true},
        {"AMomentLaterTheCameraTurnedALittle", Taken(Scene(10)),
         Taken(Changed(Scene(10), later), {}, 1.0, 85), true},
        {"AMomentLaterAndTheChildMovedALittle", Taken(Scene(2)),
         Taken(Changed(Scene(2),
                       [&](Snapshot& s) {
                           later(s);
                           s.childAt += QPointF(0.02, 0.0);
                       }),
               {}, 1.0, 80),
         true},
        {"CroppedALittleDifferently", Taken(Scene(2)),
         Taken(Scene(2), QRect(40, 15, 360, 285), 1.0, 85), true},
        {"ATenthCloser", Taken(Scene(10)),
         Taken(Changed(Scene(10),
                       [](Snapshot& s) {
                           s.zoom = 1.1;
                           s.grain = 3;
                       }),
               {}, 1.0, 90),
         true},
        {"SentOnAtHalfTheSize", Taken(Scene(1)), Taken(Scene(1), {}, 0.5, 60), true},
        {"EyesClosed", Taken(Portrait{}), Taken(With([](Portrait& p) { p.eyesOpen = false; }), 85),
         true},
        {"SmilingWithEyesClosedHeadTilted", Taken(Portrait{}), Taken(With([](Portrait& p) {
             p.eyesOpen = false;
             p.smiling = true;
             p.headTilt = 12;
         })),
         true},
        {"AHandRaised", Taken(Portrait{}), Taken(With([](Portrait& p) { p.handUp = true; })), true},
        // Half a second later in a burst: the head has moved a tenth of the
        // picture aside and tilted over shoulders that stay, as a head
        // turning does; its blocks have to follow it by three pixels.
        {"TheHeadMovedAsideHalfASecondLater", Taken(Portrait{}), Taken(With([](Portrait& p) {
             p.headAside = {-40, 0};
             p.headTilt = -10;
         })),
         true},
        {"InAMirror", Taken(Portrait{}), Taken(With([](Portrait& p) { p.mirrored = true; })), true},
        {"ASnapshotInAMirror",
         Taken(Scene(4)),
         {[] { return test::Photograph(Scene(4)).mirrored(true, false); }, {}, 1.0, 85},
         true},

        // A child an eighth of the picture that sits down, or another child
        // of its size in its place, change too little of a room at a glance:
        // the measure, chosen from real photos where eyes closing or a head
        // turning changes as much, takes these for the same picture
        // (docs/look-alikes.md).
        {"TheSameSmallChildSittingWhereItStood", Taken(Scene(21)),
         Taken(Changed(Scene(21), [](Snapshot& s) { s.pose = Pose::Sitting; })), true},
        {"AnotherSmallChildInTheSamePlace", Taken(Scene(21)),
         Taken(Changed(Scene(21), [](Snapshot& s) { s.child = 41; })), true},

        // Laid over each other this one comes close, but it matches far
        // better as a view from closer.
        {"TheSameRoomFromMuchCloser", Taken(Scene(11)),
         Taken(Changed(Scene(11), [](Snapshot& s) { s.zoom = 1.6; })), false},

        // The same shapes in plainly other main colours are told apart at
        // once, as a green circuit board from a grey printed grid.
        {"TheSameGridInGreenAndInGrey",
         {[] { return Grid(-9, -13); }},
         {[] { return Grid(0, 0); }},
         false},
        {"TheSameGridInRedAndInBlue",
         {[] { return Grid(-5, 8); }},
         {[] { return Grid(8, -5); }},
         false},

        {"AnotherRoomAnotherChild", Taken(Scene(1)), Taken(Scene(7)), false},
        {"TheSameChildInAnotherRoom", Taken(Scene(12)),
         Taken(Changed(Scene(12), [](Snapshot& s) { s.room = 22; })), false},
        {"TheSameChildElsewhereInTheRoom", Taken(Scene(21)),
         Taken(Changed(Scene(21),
                       [](Snapshot& s) {
                           s.childAt = {0.75, 0.8};
                       })),
         false},
        {"TheSameChildLyingOnTheFloor", Taken(Scene(7)),
         Taken(Changed(Scene(7), [](Snapshot& s) { s.pose = Pose::Lying; })), false},
        {"AnotherPersonInTheSamePlace", Taken(Portrait{}), Taken(With([](Portrait& p) {
             p.shirt = QColor(200, 60, 50);
             p.hair = QColor(230, 200, 120);
             p.skin = QColor(150, 100, 70);
         })),
         false},
        {"TheSamePersonSmallerAndToTheSide", Taken(Portrait{}), Taken(With([](Portrait& p) {
             p.at = {0.68, 0.62};
             p.size = 0.55;
         })),
         false},
    };
}

class LookAlikePairs : public ::testing::TestWithParam<Pair> {
protected:
    static void SetUpTestSuite() { PreparePhotoDecoding(); }
};

TEST_P(LookAlikePairs, FallOnTheirSideOfTheThreshold) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const Pair& pair = GetParam();
    const PictureLook first(PictureOf(pair.first, folder.path()));
    const PictureLook second(PictureOf(pair.second, folder.path()));
    const double distance = LookDistance(first, second);
    RecordProperty("distance", QString::number(distance, 'f', 2).toStdString());
    EXPECT_EQ(LookAlike(first, second), pair.alike) << "distance " << distance;
    EXPECT_DOUBLE_EQ(LookDistance(second, first), distance) << "the same both ways";
}

INSTANTIATE_TEST_SUITE_P(LookAlike, LookAlikePairs, ::testing::ValuesIn(Pairs()),
                         [](const ::testing::TestParamInfo<Pair>& pair) {
                             return std::string(pair.param.name);
                         });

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

// A picture that is dark but for a strip: the sums of its blocks once came
// out a rounding below zero, the distance was no number, and the picture
// was not even alike to itself, so both copies of it went on the board.
QImage DarkWithStrip(QSize size, int stripTop, int stripHeight) {
    QImage photo(size, QImage::Format_RGB32);
    photo.fill(Qt::black);
    QPainter painter(&photo);
    // Narrow bars of colour, so that the picture laid over itself a little
    // aside differs much in the strip.
    const int step = std::max(4, size.width() / 16);
    for (int left = 0; left < size.width(); left += step) {
        painter.fillRect(left, stripTop, step / 2, stripHeight,
                         QColor(200, 50 + 150 * left / size.width(), 30));
    }
    return photo;
}

TEST(LookAlike, FindsADarkPhotoWithAStripAlikeToItsCopy) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PreparePhotoDecoding();
    const struct {
        const char* name;
        QImage first;
        QImage second;
    } cases[] = {
        {"klein", DarkWithStrip({64, 48}, 0, 4), DarkWithStrip({64, 48}, 0, 4)},
        {"verschoben", DarkWithStrip({1600, 1200}, 150, 60), DarkWithStrip({1600, 1200}, 190, 60)},
    };
    for (const auto& c : cases) {
        QImage pictures[2];
        for (int i = 0; i < 2; ++i) {
            const QString path =
                QDir(folder.path()).filePath(QStringLiteral("%1-%2.png").arg(c.name).arg(i));
            test::WriteFile(path, test::Encoded(i == 0 ? c.first : c.second, "png"));
            const ConvertedPhoto converted = ConvertPhoto(path);
            ASSERT_EQ(converted.problem, QString()) << c.name;
            pictures[i] = converted.picture;
        }
        const double distance = LookDistance(pictures[0], pictures[1]);
        EXPECT_LT(distance, LookAlikeBelow) << c.name << ": distance " << distance;
    }
}

// Any picture, made of a few rectangles on a mostly dark ground, as a child
// might photograph anything.
QImage AnyPicture() {
    QImage picture(PictureSide, PictureSide, QImage::Format_RGB32);
    const auto ground = *rc::gen::inRange(0, 256);
    const auto dark = *rc::gen::element(true, false);
    picture.fill(dark ? qRgb(0, 0, 0) : qRgb(ground, ground / 2, 255 - ground));
    QPainter painter(&picture);
    const auto shapes = *rc::gen::inRange(0, 5);
    for (int i = 0; i < shapes; ++i) {
        const auto x = *rc::gen::inRange(0, PictureSide);
        const auto y = *rc::gen::inRange(0, PictureSide);
        const auto w = *rc::gen::inRange(1, PictureSide + 1);
        const auto h = *rc::gen::inRange(1, PictureSide + 1);
        const auto colour = *rc::gen::inRange<unsigned>(0, 0x1000000);
        painter.fillRect(x, y, w, h, QColor(QRgb(colour)));
    }
    return picture;
}

// The picture moved by one pixel, the row or column it uncovers repeated.
QImage MovedByAPixel(const QImage& picture, int dx, int dy) {
    QImage moved(picture.size(), picture.format());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            moved.setPixel(x, y,
                           picture.pixel(std::clamp(x - dx, 0, picture.width() - 1),
                                         std::clamp(y - dy, 0, picture.height() - 1)));
        }
    }
    return moved;
}

// Plain pictures with one small spot near a corner, as the property below
// found them: the coarse search matched them best with the spot moved off
// the picture, and a copy moved by a pixel came out as a closer view.
TEST(LookAlike, FindsASpotNearACornerAlikeWhenMovedByAPixel) {
    const struct {
        QRgb ground;
        QRect spot;
        QRgb colour;
        int dx;
    } cases[] = {
        {qRgb(0, 0, 0), {7, 0, 5, 7}, 0x000AC2, -1},   {qRgb(0, 0, 0), {2, 0, 9, 9}, 0x0095FA, -1},
        {qRgb(0, 0, 0), {8, 0, 4, 5}, 0x108FBF, -1},   {qRgb(0, 0, 255), {5, 1, 6, 5}, 0x000000, 1},
        {qRgb(0, 0, 255), {6, 3, 8, 4}, 0x000000, -1},
    };
    for (const auto& c : cases) {
        QImage picture(PictureSide, PictureSide, QImage::Format_RGB32);
        picture.fill(c.ground);
        QPainter(&picture).fillRect(c.spot, QColor(c.colour));
        const double distance = LookDistance(picture, MovedByAPixel(picture, c.dx, 0));
        EXPECT_LT(distance, LookAlikeBelow) << "spot at " << c.spot.x() << "," << c.spot.y();
    }
}

RC_GTEST_PROP(LookAlike, FindsEveryPictureAlikeToItselfAndMovedByAPixel, ()) {
    const QImage picture = AnyPicture();
    const PictureLook look(picture);
    const double itself = LookDistance(look, look);
    RC_ASSERT(!std::isnan(itself));
    RC_ASSERT(itself < 0.001);
    const auto direction = *rc::gen::inRange(0, 4);
    const int dx[] = {1, -1, 0, 0};
    const int dy[] = {0, 0, 1, -1};
    const double moved =
        LookDistance(look, PictureLook(MovedByAPixel(picture, dx[direction], dy[direction])));
    RC_ASSERT(moved < LookAlikeBelow);
}

} // namespace
} // namespace tandolo
