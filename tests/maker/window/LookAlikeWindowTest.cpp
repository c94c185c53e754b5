// The window keeps the board fair: a photo that looks like another place is
// refused and named, look-alikes already in the folder are marked on both
// places, and saving says so; failures to save are told in the words the
// command line uses.
#include "maker/picture/PhotoConversion.h"
#include "maker/window/MakerWindow.h"
#include "maker/window/MakerWindowFixture.h"
#include "maker/wording/Messages.h"
#include "picturefiles/PictureWriter.h"
#include "support/FileSizeLimit.h"
#include "support/OrdinaryUser.h"
#include "support/PhotoFiles.h"
#include "support/RealisticPhotos.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace tandolo {
namespace {

using test::AMomentLater;
using test::ChildInRoom;

class FairBoardWindow : public test::MakerWindowFixture {
protected:
    QString Snap(const QString& name, const test::Snapshot& shot) const {
        const QString path = Path(name);
        test::WriteSnapshot(path, shot);
        return path;
    }

    // The picture the maker makes of a snapshot, saved at a place by hand.
    void PutByHand(int place, const test::Snapshot& shot) const {
        const ConvertedPhoto photo = ConvertPhoto(Snap(QStringLiteral("hand.jpg"), shot));
        ASSERT_EQ(photo.problem, QString());
        ASSERT_EQ(WritePicture(photo.picture, own_, place), QString());
    }

    std::unique_ptr<MakerWindow> Open() const {
        return MakerWindowFixture::Open(QStringLiteral(TANDOLO_TEST_PICTURES_DIR));
    }
};

TEST_F(FairBoardWindow, APhotoThatLooksLikeAnotherPlaceIsRefusedAndNamed) {
    PutByHand(0, ChildInRoom(9));
    auto window = Open();
    ASSERT_TRUE(AddAndWait(
        *window, {Snap(QStringLiteral("kueche.jpg"), ChildInRoom(3)),
                  Snap(QStringLiteral("kueche-gleich-danach.jpg"), AMomentLater(ChildInRoom(3))),
                  Snap(QStringLiteral("flur-nochmal.jpg"), AMomentLater(ChildInRoom(9))),
                  Snap(QStringLiteral("garten.jpg"), ChildInRoom(7))}));

    // A photo refused leaves its place to the next one.
    const std::vector<TileState> states = {TileState::Own, TileState::New, TileState::New,
                                           TileState::Shipped, TileState::Shipped};
    for (int place = 0; place < 5; ++place) {
        EXPECT_EQ(window->Tile(place)->State(), states[static_cast<std::size_t>(place)]) << place;
        EXPECT_FALSE(window->Tile(place)->LooksAlike()) << place;
    }
    EXPECT_EQ(window->ProblemsText(),
              QStringLiteral("„kueche-gleich-danach.jpg“ sieht aus wie das Bild auf Platz a.\n"
                             "„flur-nochmal.jpg“ sieht aus wie die Rückseite."));
    EXPECT_TRUE(window->StatusText().startsWith(QStringLiteral("2 Fotos umgewandelt")))
        << window->StatusText().toStdString();
    ASSERT_TRUE(window->Save());
    EXPECT_EQ(OwnFiles(), QStringList({"Picture0.bmp", "Picturea.bmp", "Pictureb.bmp"}));
}

TEST_F(FairBoardWindow, LookAlikesInTheFolderAreMarkedOnBothPlacesAndSavingSaysSo) {
    PutByHand(2, ChildInRoom(3));
    PutByHand(5, AMomentLater(ChildInRoom(3)));
    PutByHand(7, ChildInRoom(7));
    auto window = Open();
    for (int place = 0; place < PlaceCount; ++place) {
        EXPECT_EQ(window->Tile(place)->LooksAlike(), place == 2 || place == 5) << place;
    }
    EXPECT_EQ(window->Tile(2)->toolTip(), QStringLiteral("b: eigenes Bild, sieht aus wie Platz e"));
    EXPECT_EQ(window->ProblemsText(), PlacesLookAlikeText(2, 5));
    EXPECT_EQ(window->StatusText(),
              QStringLiteral("Nicht alle Bilder lassen sich unterscheiden, siehe unten."));

    ASSERT_TRUE(AddAndWait(*window, {Snap(QStringLiteral("garten.jpg"), ChildInRoom(11))}));
    ASSERT_TRUE(window->Save());
    EXPECT_EQ(window->StatusText(),
              QStringLiteral("Gespeichert in %1. Nicht alle Bilder lassen sich unterscheiden, "
                             "siehe unten.")
                  .arg(QDir::toNativeSeparators(own_)));
    EXPECT_EQ(window->ProblemsText(), PlacesLookAlikeText(2, 5));

    // Taking one of them away makes the board fair again.
    window->RemovePlace(5);
    EXPECT_FALSE(window->Tile(2)->LooksAlike());
    EXPECT_FALSE(window->Tile(5)->LooksAlike());
    EXPECT_EQ(window->ProblemsText(), QString());
}

struct SaveFailure {
    const char* name;
    // Holds the failure while it lives.
    std::shared_ptr<void> (*during)();
    QString (*why)(const QString& ownFolder);
    int lines; // a reason of the folder's is said once for all pictures
};

class FailedSave : public FairBoardWindow, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(FailedSave, SaysWhyInTheWordsOfTheCommandLine) {
    const SaveFailure& c = GetParam();
    // Open to everyone, the own-pictures folder read-only for the user nobody.
    for (const QString& folder : {temp_.path(), Path(QStringLiteral("Bilder"))}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }
    ASSERT_TRUE(QDir().mkpath(own_));
    ASSERT_EQ(::chmod(QFile::encodeName(own_).constData(), 0555), 0);
    auto window = Open();
    ASSERT_TRUE(AddAndWait(*window, {Snap(QStringLiteral("kueche.jpg"), ChildInRoom(3)),
                                     Snap(QStringLiteral("bad.jpg"), ChildInRoom(4))}));
    bool saved = true;
    {
        const auto guard = c.during();
        saved = window->Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(window->ProblemsText().endsWith(c.why(own_)))
        << window->ProblemsText().toStdString();
    EXPECT_EQ(window->ProblemsText().split(u'\n').size(), c.lines);
    EXPECT_EQ(window->Tile(1)->State(), TileState::New) << "still to be saved";
    ::chmod(QFile::encodeName(own_).constData(), 0755);
    EXPECT_EQ(OwnFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    FairBoardWindow, FailedSave,
    ::testing::Values(
        SaveFailure{
            "DiskFull",
            [] { return std::shared_ptr<void>(std::make_shared<test::FileSizeLimit>(1000)); },
            [](const QString&) {
                return QStringLiteral("Auf dem Datenträger ist kein Platz mehr.");
            },
            2},
        SaveFailure{"NoWritePermission",
                    [] { return std::shared_ptr<void>(std::make_shared<test::AsOrdinaryUser>()); },
                    [](const QString& own) {
                        return QStringLiteral("Für den Ordner „%1“ fehlt das Schreibrecht.")
                            .arg(QDir::toNativeSeparators(own));
                    },
                    1}),
    [](const ::testing::TestParamInfo<SaveFailure>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tandolo
