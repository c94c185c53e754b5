// The intake without a window: photos taken in the order given whatever order
// they are converted in, a photo like another place refused while the places
// still open do not count, a picture the keeper could not keep left out of
// the edits, and a refused photo's place left as it was or given to the next
// photo until every place is filled. Driven in the background (Start) as the
// window does and in turn (Run) as the command line does, taking each photo
// while later ones are still read where they lie apart from the pictures
// written; all must agree.
#include "maker/intake/PhotoIntake.h"

#include "maker/picture/PhotoConversion.h"
#include "maker/wording/Messages.h"
#include "picturefiles/PictureWriter.h"
#include "support/RealisticPhotos.h"
#include "support/TempFolder.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <map>

namespace tandolo {
namespace {

using test::AMomentLater;
using test::ChildInRoom;

enum class Driver { Start, Run, RunApart };

class PhotoIntakeTest : public test::TempFolderTest, public ::testing::WithParamInterface<Driver> {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        own_ = Path(QStringLiteral("eigene"));
    }

    // The picture the maker makes of a snapshot.
    static QImage PictureOf(const test::Snapshot& shot) {
        const QImage picture = CutPicture(test::Photograph(shot), PhotoCrop{});
        EXPECT_FALSE(picture.isNull());
        return picture;
    }

    // Converts by name, from the pictures given, the first one slowly, so
    // that in the background the later ones finish first.
    PhotoConverter Converter() const {
        return [pictures = pictures_](const QString& photo) {
            if (photo == pictures.begin()->first) {
                QThread::msleep(300);
            }
            const auto found = pictures.find(photo);
            return found == pictures.end() ? ConvertedPhoto{}
                                           : ConvertedPhoto{found->second, QString()};
        };
    }

    // Takes the photos onto the places with the driver under test and
    // gives the order in which they were taken.
    std::vector<int> Take(PhotoIntake& intake, const QStringList& photos,
                          const std::vector<int>& places) {
        std::vector<int> order;
        QObject::connect(&intake, &PhotoIntake::PhotoTaken,
                         [&order](int index) { order.push_back(index); });
        QSignalSpy finished(&intake, &PhotoIntake::Finished);
        if (GetParam() == Driver::Start) {
            intake.Start(photos, places);
            EXPECT_TRUE(finished.wait(30000));
        } else {
            intake.SetPhotosApart(GetParam() == Driver::RunApart);
            intake.Run(photos, places);
            EXPECT_EQ(finished.count(), 1);
        }
        return order;
    }

    QString own_;
    std::map<QString, QImage> pictures_;
};

TEST_P(PhotoIntakeTest, TakesInOrderAndRefusesALookAlikeButNotOfAPlaceAboutToChange) {
    ASSERT_EQ(WritePicture(PictureOf(ChildInRoom(9)), own_, 5), QString());
    pictures_ = {
        {QStringLiteral("a-kueche.jpg"), PictureOf(ChildInRoom(3))},
        {QStringLiteral("b-kueche-danach.jpg"), PictureOf(AMomentLater(ChildInRoom(3)))},
        {QStringLiteral("c-flur-nochmal.jpg"), PictureOf(AMomentLater(ChildInRoom(9)))},
        {QStringLiteral("d-garten.jpg"), PictureOf(ChildInRoom(7))},
    };
    PlaceEdits edits(own_, QStringLiteral(TANDOLO_TEST_PICTURES_DIR));
    FairBoard board;
    PhotoIntake intake(edits, board, Converter());
    intake.SetRule(IntakeRule::OnePlacePerPhoto);
    const QStringList photos = {"a-kueche.jpg", "b-kueche-danach.jpg", "c-flur-nochmal.jpg",
                                "d-garten.jpg"};

    // Place 5 is about to get the garden, so the hall may come to place 3.
    const std::vector<int> order = Take(intake, photos, {1, 2, 3, 5});

    EXPECT_EQ(order, std::vector<int>({0, 1, 2, 3}));
    const std::vector<IntakeState> states = {IntakeState::Taken, IntakeState::Refused,
                                             IntakeState::Taken, IntakeState::Taken};
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(intake.Results()[i].state, states[i]) << i;
    }
    EXPECT_EQ(intake.Problems(), QStringList({LooksLikeText(photos[1], 1)}));
    EXPECT_EQ(intake.TakenCount(), 3);
    EXPECT_EQ(edits.Change(2), PlaceChange::None);
    for (int place : {1, 3, 5}) {
        EXPECT_EQ(edits.Change(place), PlaceChange::NewPicture) << place;
    }
    EXPECT_EQ(edits.Source(3).photo, QFileInfo(photos[2]).absoluteFilePath());
    EXPECT_TRUE(board.LookAlikes().empty()) << "the board shows the edits at the end";
}

TEST_P(PhotoIntakeTest, APictureNotKeptStaysOutOfTheEditsAndOffTheBoard) {
    pictures_ = {
        {QStringLiteral("a-kueche.jpg"), PictureOf(ChildInRoom(3))},
        {QStringLiteral("b-kueche-danach.jpg"), PictureOf(AMomentLater(ChildInRoom(3)))},
    };
    PlaceEdits edits(own_, QStringLiteral(TANDOLO_TEST_PICTURES_DIR));
    FairBoard board;
    PhotoIntake intake(edits, board, Converter());
    intake.SetRule(IntakeRule::OnePlacePerPhoto);
    intake.SetKeeper([](int place, const QImage&) {
        return place == 1 ? QStringLiteral("Nicht geschrieben.") : QString();
    });

    Take(intake, {"a-kueche.jpg", "b-kueche-danach.jpg"}, {1, 2});

    EXPECT_EQ(intake.Results()[0].state, IntakeState::Refused);
    EXPECT_EQ(intake.Results()[1].state, IntakeState::Taken) << "nothing like it was kept";
    EXPECT_EQ(intake.Problems(), QStringList({QStringLiteral("Nicht geschrieben.")}));
    EXPECT_EQ(edits.Change(1), PlaceChange::None);
    EXPECT_EQ(edits.Change(2), PlaceChange::NewPicture);
}

TEST_P(PhotoIntakeTest, APhotoThatGaveNeitherPictureNorReasonIsRefusedByName) {
    PlaceEdits edits(own_, QStringLiteral(TANDOLO_TEST_PICTURES_DIR));
    FairBoard board;
    pictures_ = {{QStringLiteral("a.jpg"), PictureOf(ChildInRoom(3))}};
    PhotoIntake intake(edits, board, Converter());

    Take(intake, {"a.jpg", "leer.jpg"}, {1, 2});

    EXPECT_EQ(intake.Results()[1].state, IntakeState::Refused);
    EXPECT_EQ(intake.Problems(), QStringList({NoPictureText(QStringLiteral("leer.jpg"))}));
    EXPECT_EQ(intake.Problems().front(), QStringLiteral("„leer.jpg“ gab kein Bild."));
    EXPECT_EQ(intake.OpenPlaces(), std::vector<int>({2})) << "no photo was left for it";
    EXPECT_EQ(edits.Change(2), PlaceChange::None);
}

TEST_P(PhotoIntakeTest, ARefusedPhotoLeavesItsPlaceToTheNextUntilEveryPlaceIsFilled) {
    pictures_ = {
        {QStringLiteral("a-kueche.jpg"), PictureOf(ChildInRoom(3))},
        {QStringLiteral("b-kueche-danach.jpg"), PictureOf(AMomentLater(ChildInRoom(3)))},
        {QStringLiteral("d-garten.jpg"), PictureOf(ChildInRoom(7))},
        {QStringLiteral("e-flur.jpg"), PictureOf(ChildInRoom(9))},
        {QStringLiteral("f-noch-eins.jpg"), PictureOf(ChildInRoom(5))},
    };
    PlaceEdits edits(own_, QStringLiteral(TANDOLO_TEST_PICTURES_DIR));
    FairBoard board;
    PhotoIntake intake(edits, board, Converter());
    const QStringList photos = {"a-kueche.jpg", "b-kueche-danach.jpg", "leer.jpg",
                                "d-garten.jpg", "e-flur.jpg",          "f-noch-eins.jpg"};

    Take(intake, photos, {1, 2, 3});

    const std::vector<std::pair<IntakeState, int>> results = {
        {IntakeState::Taken, 1}, {IntakeState::Refused, 2}, {IntakeState::Refused, 2},
        {IntakeState::Taken, 2}, {IntakeState::Taken, 3},   {IntakeState::LeftOver, NoStartPlace},
    };
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(intake.Results()[i].state, results[i].first) << i;
        EXPECT_EQ(intake.Results()[i].place, results[i].second) << i;
    }
    EXPECT_EQ(intake.LeftOver(), 1);
    EXPECT_TRUE(intake.OpenPlaces().empty());
    EXPECT_EQ(intake.Problems(), QStringList({LooksLikeText(photos[1], 1),
                                              NoPictureText(QStringLiteral("leer.jpg"))}));
    EXPECT_EQ(edits.Source(2).photo, QFileInfo(photos[3]).absoluteFilePath());
    EXPECT_EQ(edits.Source(3).photo, QFileInfo(photos[4]).absoluteFilePath());
}

// A new crop of a place's photo is taken by the rule new photos are: one
// that would look like another place is refused and the place keeps its
// crop; another is one step of the edits, which undo takes back.
TEST_P(PhotoIntakeTest, TakesANewCropByTheRuleOfNewPhotos) {
    pictures_ = {
        {QStringLiteral("a-kueche.jpg"), PictureOf(ChildInRoom(3))},
        {QStringLiteral("b-garten.jpg"), PictureOf(ChildInRoom(7))},
    };
    PlaceEdits edits(own_, QStringLiteral(TANDOLO_TEST_PICTURES_DIR));
    FairBoard board;
    PhotoIntake intake(edits, board, Converter());
    Take(intake, {"a-kueche.jpg", "b-garten.jpg"}, {1, 2});
    ASSERT_EQ(intake.TakenCount(), 2);
    const PhotoSource garden = edits.Source(2);
    const PhotoCrop closer{1, QRectF(0.2, 0.2, 0.5, 0.5)};

    EXPECT_EQ(intake.TakeCrop(2, PictureOf(AMomentLater(ChildInRoom(3))), closer),
              LooksLikeText(garden.photo, 1));
    EXPECT_EQ(edits.Source(2).crop, garden.crop) << "the refused crop is not taken";

    EXPECT_EQ(intake.TakeCrop(2, PictureOf(AMomentLater(ChildInRoom(7))), closer), QString());
    EXPECT_EQ(edits.Source(2).crop, closer);
    EXPECT_EQ(edits.Source(2).photo, garden.photo);
    EXPECT_EQ(edits.Undo(), std::vector<int>({2}));
    EXPECT_EQ(edits.Source(2).crop, garden.crop);
}

INSTANTIATE_TEST_SUITE_P(Drivers, PhotoIntakeTest,
                         ::testing::Values(Driver::Start, Driver::Run, Driver::RunApart),
                         [](const ::testing::TestParamInfo<Driver>& driver) {
                             switch (driver.param) {
                             case Driver::Start:
                                 return "InTheBackground";
                             case Driver::Run:
                                 return "InTurn";
                             case Driver::RunApart:
                                 return "InTurnWhileReading";
                             }
                             return "";
                         });

} // namespace
} // namespace tandolo
