// The picture maker's window on the offscreen platform: where chosen photos
// go, by the file dialog or dropped, clearing a place, cutting a photo anew,
// taking changes back, what saving writes, the conversion in the background
// and the messages for photos that cannot be used.
#include "maker/window/MakerWindow.h"

#include "maker/crop/CropView.h"
#include "maker/picker/PhotoFolderSetting.h"
#include "maker/picker/PhotoPicker.h"
#include "maker/picture/PhotoConversion.h"
#include "maker/places/PictureSources.h"
#include "maker/reader/PhotoReaderProcess.h"
#include "maker/window/MakerWindowFixture.h"
#include "picturefiles/PictureLoader.h"
#include "picturefiles/PictureWriter.h"
#include "support/PhotoFiles.h"
#include "support/RealisticPhotos.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <array>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace tandolo {
namespace {

using test::Solid;

QColor ShippedColour(int place) {
    return QColor::fromHsv(place * 13, 90, 150);
}

QColor OwnColour(int place) {
    return QColor::fromHsv(place * 13, 255, 90);
}

bool Near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor Centre(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class MakerWindowTest : public test::MakerWindowFixture {
protected:
    void SetUp() override {
        MakerWindowFixture::SetUp();
        shipped_ = WriteShipped(ShippedColour);
        photos_ = MakeFolder(QStringLiteral("photos"));
    }

    void WriteOwn(int place) {
        ASSERT_EQ(WritePicture(Solid(OwnColour(place)), own_, place), QString());
    }

    QString Photo(const QString& name, const QColor& colour, QSize size = {640, 480}) {
        const QString path = QDir(photos_).filePath(name);
        EXPECT_TRUE(Solid(colour, size).save(path));
        return path;
    }

    std::unique_ptr<MakerWindow> Open(PhotoConverter convert = ConvertPhoto) {
        return MakerWindowFixture::Open(shipped_, std::move(convert));
    }

    QString shipped_;
    QString photos_;
};

struct FillCase {
    const char* name;
    int clicked; // NoStartPlace: none
    std::vector<int> filled;
};

class ChosenPhotos : public MakerWindowTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ChosenPhotos, FillTheFreePlacesOrThoseFromTheClickedOne) {
    const FillCase& c = GetParam();
    WriteOwn(1);
    WriteOwn(3);
    const QColor first(200, 30, 40);
    const QColor second(20, 160, 60);
    const QStringList photos = {Photo(QStringLiteral("eins.png"), first),
                                Photo(QStringLiteral("zwei.png"), second)};
    auto window = Open();
    if (c.clicked != NoStartPlace) {
        QTest::mouseClick(window->Tile(c.clicked), Qt::LeftButton);
        ASSERT_TRUE(window->Tile(c.clicked)->isChecked());
    }
    ASSERT_TRUE(AddAndWait(*window, photos));
    EXPECT_TRUE(Near(Centre(window->Tile(c.filled[0])->Picture()), first));
    EXPECT_TRUE(Near(Centre(window->Tile(c.filled[1])->Picture()), second));
    for (int place = 0; place < PlaceCount; ++place) {
        PlaceTile* tile = window->Tile(place);
        EXPECT_FALSE(tile->isChecked()) << "place " << place;
        if (place == c.filled[0] || place == c.filled[1]) {
            EXPECT_EQ(tile->State(), TileState::New) << "place " << place;
        } else if (place == 1 || place == 3) {
            EXPECT_EQ(tile->State(), TileState::Own) << "place " << place;
            EXPECT_TRUE(Near(Centre(tile->Picture()), OwnColour(place), 0)) << place;
        } else {
            EXPECT_EQ(tile->State(), TileState::Shipped) << "place " << place;
            EXPECT_TRUE(Near(Centre(tile->Picture()), ShippedColour(place), 0)) << place;
        }
    }
    EXPECT_TRUE(window->SaveButton()->isEnabled());
    EXPECT_TRUE(window->ProblemsText().isEmpty()) << window->ProblemsText().toStdString();
    EXPECT_EQ(OwnFiles(), QStringList({"Picturea.bmp", "Picturec.bmp"})) << "nothing saved";
}

INSTANTIATE_TEST_SUITE_P(
    MakerWindow, ChosenPhotos,
    ::testing::Values(FillCase{"FreeMotifPlacesWithoutAClick", NoStartPlace, {2, 4}},
                      FillCase{"BackPictureClicked", 0, {0, 1}},
                      FillCase{"PlaceWithAnOwnPictureClicked", 3, {3, 4}}),
    [](const ::testing::TestParamInfo<FillCase>& row) { return std::string(row.param.name); });

TEST_F(MakerWindowTest, RemovingBringsBackWhatThePlaceHadOrTheShippedPicture) {
    WriteOwn(2);
    WriteOwn(5);
    const QByteArray eBefore = test::ReadFile(QDir(own_).filePath(QStringLiteral("Picturee.bmp")));
    auto window = Open();
    ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("foto.png"), Qt::yellow)}));
    ASSERT_EQ(window->Tile(1)->State(), TileState::New);
    QTest::mouseClick(window->Tile(5), Qt::LeftButton);
    ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("noch.png"), Qt::cyan)}));
    ASSERT_EQ(window->Tile(5)->State(), TileState::New);

    // A place showing the shipped picture has nothing to remove.
    QTest::mouseClick(window->Tile(7), Qt::LeftButton);
    EXPECT_FALSE(window->RemoveButton()->isEnabled());

    const struct {
        int place;
        TileState state;
        QColor colour;
    } removals[] = {
        {2, TileState::Removed, ShippedColour(2)}, // an own picture goes when saved
        {1, TileState::Shipped, ShippedColour(1)}, // an unsaved photo just goes
        {5, TileState::Own, OwnColour(5)},         // and brings back the own picture
    };
    for (const auto& r : removals) {
        SCOPED_TRACE(r.place);
        QTest::mouseClick(window->Tile(r.place), Qt::LeftButton);
        ASSERT_TRUE(window->RemoveButton()->isEnabled());
        QTest::mouseClick(window->RemoveButton(), Qt::LeftButton);
        EXPECT_EQ(window->Tile(r.place)->State(), r.state);
        EXPECT_TRUE(Near(Centre(window->Tile(r.place)->Picture()), r.colour, 0));
        EXPECT_FALSE(window->Tile(r.place)->isChecked());
    }
    EXPECT_EQ(OwnFiles(), QStringList({"Pictureb.bmp", "Picturee.bmp"})) << "not before saving";

    ASSERT_TRUE(window->Save());
    EXPECT_EQ(OwnFiles(), QStringList({"Picturee.bmp"}));
    EXPECT_EQ(test::ReadFile(QDir(own_).filePath(QStringLiteral("Picturee.bmp"))), eBefore);
    EXPECT_EQ(window->Tile(2)->State(), TileState::Shipped);
    EXPECT_EQ(window->Tile(5)->State(), TileState::Own);
}

using test::DragResult;
using test::DropOn;
using test::TileCentre;

struct DropCase {
    const char* name;
    int droppedOn; // NoStartPlace: beside the places
    int clicked;   // NoStartPlace: none
    std::vector<int> filled;
};

class DroppedPhotos : public MakerWindowTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedPhotos, FillTheFreePlacesOrThoseFromThePlaceTheyFallOn) {
    const DropCase& c = GetParam();
    WriteOwn(1);
    WriteOwn(3);
    const QColor first(200, 30, 40);
    const QColor second(20, 160, 60);
    const QList<QUrl> urls = {
        QUrl::fromLocalFile(Photo(QStringLiteral("eins.png"), first)),
        QUrl(QStringLiteral("https://example.org/fotos/fern.jpg")),
        QUrl::fromLocalFile(Photo(QStringLiteral("zwei.png"), second)),
    };
    auto window = Open();
    if (c.clicked != NoStartPlace) {
        QTest::mouseClick(window->Tile(c.clicked), Qt::LeftButton);
    }
    const QPoint at = c.droppedOn == NoStartPlace ? QPoint(2, 2) : TileCentre(*window, c.droppedOn);
    const DragResult drag = DropOn(*window, at, urls);
    EXPECT_TRUE(drag.entered);
    EXPECT_TRUE(drag.copying);
    EXPECT_EQ(drag.marked, c.droppedOn);
    EXPECT_TRUE(drag.dropped);
    ASSERT_TRUE(WaitUntilConverted(*window));
    for (std::size_t i = 0; i < c.filled.size(); ++i) {
        const PlaceTile* tile = window->Tile(c.filled[i]);
        EXPECT_EQ(tile->State(), TileState::New) << c.filled[i];
        EXPECT_TRUE(Near(Centre(tile->Picture()), i == 0 ? first : second)) << c.filled[i];
    }
    for (int place = 0; place < PlaceCount; ++place) {
        EXPECT_FALSE(window->Tile(place)->DropTarget()) << place;
        if (std::find(c.filled.begin(), c.filled.end(), place) == c.filled.end()) {
            EXPECT_NE(window->Tile(place)->State(), TileState::New) << place;
        }
    }
    EXPECT_TRUE(window->ProblemsText().contains(QStringLiteral("„fern.jpg“")))
        << window->ProblemsText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    MakerWindow, DroppedPhotos,
    ::testing::Values(DropCase{"BesideThePlaces", NoStartPlace, NoStartPlace, {2, 4}},
                      DropCase{"OnAPlaceWithAnOwnPicture", 3, NoStartPlace, {3, 4}},
                      DropCase{"OnTheBackPictureAnotherPlaceClicked", 0, 7, {0, 1}},
                      DropCase{"BesideThePlacesOneClicked", NoStartPlace, 7, {7, 8}}),
    [](const ::testing::TestParamInfo<DropCase>& row) { return std::string(row.param.name); });

TEST_F(MakerWindowTest, ADropGetsTheChecksOfChosenPhotosAndNothingElseIsTaken) {
    const QString photo = Photo(QStringLiteral("gut.png"), Qt::red);
    auto window = Open();
    const QPoint onA = TileCentre(*window, 1);

    // A web link alone is taken, to say what to do with it.
    EXPECT_TRUE(DropOn(*window, onA, {QUrl(QStringLiteral("https://example.org/a.jpg"))}).dropped);
    EXPECT_EQ(window->ProblemsText(),
              "„a.jpg“ liegt nicht auf diesem Rechner; bitte erst herunterladen.");
    EXPECT_FALSE(window->Converting());
    // Nothing, and a drag that would move the photos away.
    EXPECT_FALSE(DropOn(*window, onA, {}).entered);
    EXPECT_FALSE(DropOn(*window, onA, {QUrl::fromLocalFile(photo)}, Qt::MoveAction).entered);
    QMimeData text;
    text.setText(photo);
    QDragEnterEvent enter(onA, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    // A folder without photos and a broken photo: named as the picker's
    // would be.
    const QString folder = QDir(photos_).filePath(QStringLiteral("Urlaub"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString broken = QDir(photos_).filePath(QStringLiteral("kaputt.jpg"));
    test::WriteFile(broken, "kein Foto");
    EXPECT_TRUE(
        DropOn(*window, onA, {QUrl::fromLocalFile(folder), QUrl::fromLocalFile(broken)}).dropped);
    ASSERT_TRUE(WaitUntilConverted(*window));
    EXPECT_EQ(
        window->ProblemsText().split(u'\n'),
        QStringList({"Im Ordner „" + QDir::toNativeSeparators(folder) + "“ liegen keine Fotos.",
                     QStringLiteral("„kaputt.jpg“ ist kein lesbares Bild.")}));
    EXPECT_EQ(window->Tile(1)->State(), TileState::Shipped);
    EXPECT_FALSE(window->SaveButton()->isEnabled());
    // One window at a time works on the folder.
    window.reset();

    // Nothing is taken while photos are being converted.
    QSemaphore go;
    auto busy = Open([&go](const QString&) {
        go.tryAcquire(1, 5000);
        return ConvertedPhoto{Solid(Qt::magenta), QString()};
    });
    const std::unique_ptr<QSemaphore, void (*)(QSemaphore*)> release(
        &go, [](QSemaphore* s) { s->release(100); });
    busy->AddPhotos({QStringLiteral("1.jpg")});
    ASSERT_TRUE(busy->Converting());
    EXPECT_FALSE(DropOn(*busy, TileCentre(*busy, 5), {QUrl::fromLocalFile(photo)}).entered);
    go.release(1);
    ASSERT_TRUE(WaitUntilConverted(*busy));
    EXPECT_EQ(busy->Tile(5)->State(), TileState::Shipped);
}

TEST_F(MakerWindowTest, EveryChangeCanBeTakenBackUntilSaving) {
    WriteOwn(2);
    const QColor red(220, 20, 20);
    const QColor green(20, 170, 40);
    const QColor blue(20, 40, 210);
    auto window = Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_FALSE(window->UndoButton()->isEnabled());

    struct Shown {
        TileState state;
        QColor colour;
    };
    // Places a, b and c after each change.
    using Places = std::array<Shown, 3>;
    const Shown shippedA{TileState::Shipped, ShippedColour(1)};
    const Shown ownB{TileState::Own, OwnColour(2)};
    const Shown shippedC{TileState::Shipped, ShippedColour(3)};
    std::vector<Places> seen;
    const auto see = [&] {
        Places places{};
        for (int place = 1; place <= 3; ++place) {
            places[static_cast<std::size_t>(place - 1)] = {window->Tile(place)->State(),
                                                           Centre(window->Tile(place)->Picture())};
        }
        seen.push_back(places);
    };
    const auto remove = [&](int place) {
        QTest::mouseClick(window->Tile(place), Qt::LeftButton);
        QTest::mouseClick(window->RemoveButton(), Qt::LeftButton);
    };
    see();
    // Two photos at once, on the free places a and c: one step.
    ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("rot.png"), red),
                                     Photo(QStringLiteral("gruen.png"), green)}));
    see();
    QTest::mouseClick(window->Tile(2), Qt::LeftButton);
    ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("blau.png"), blue)}));
    see();
    remove(3);
    see();
    remove(2); // the new photo goes, the own picture comes back
    see();
    remove(2); // the own picture is to go
    see();
    const std::vector<Places> expected = {
        {shippedA, ownB, shippedC},
        {Shown{TileState::New, red}, ownB, Shown{TileState::New, green}},
        {Shown{TileState::New, red}, Shown{TileState::New, blue}, Shown{TileState::New, green}},
        {Shown{TileState::New, red}, Shown{TileState::New, blue}, shippedC},
        {Shown{TileState::New, red}, ownB, shippedC},
        {Shown{TileState::New, red}, Shown{TileState::Removed, ShippedColour(2)}, shippedC},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (std::size_t place = 0; place < 3; ++place) {
            EXPECT_EQ(seen[i][place].state, expected[i][place].state) << i << ": " << place + 1;
            EXPECT_TRUE(Near(seen[i][place].colour, expected[i][place].colour))
                << i << ": " << place + 1;
        }
    }

    // Back through every step, once with the button, then with Ctrl+Z.
    for (std::size_t i = expected.size() - 1; i > 0; --i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(window->UndoButton()->isEnabled());
        if (i == expected.size() - 1) {
            QTest::mouseClick(window->UndoButton(), Qt::LeftButton);
        } else {
            QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        }
        for (int place = 1; place <= 3; ++place) {
            const Shown& want = expected[i - 1][static_cast<std::size_t>(place - 1)];
            EXPECT_EQ(window->Tile(place)->State(), want.state) << place;
            EXPECT_TRUE(Near(Centre(window->Tile(place)->Picture()), want.colour)) << place;
        }
    }
    EXPECT_FALSE(window->UndoButton()->isEnabled());
    EXPECT_FALSE(window->SaveButton()->isEnabled()) << "nothing left to save";
    EXPECT_TRUE(window->StatusText().contains(QStringLiteral("„a“ und „c“")))
        << window->StatusText().toStdString();

    const auto expectPlaces = [&](const Places& want) {
        for (int place = 1; place <= 3; ++place) {
            const Shown& shown = want[static_cast<std::size_t>(place - 1)];
            EXPECT_EQ(window->Tile(place)->State(), shown.state) << place;
            EXPECT_TRUE(Near(Centre(window->Tile(place)->Picture()), shown.colour)) << place;
        }
    };
    // Forward again through every step: the button, Ctrl+Shift+Z and Ctrl+Y.
    for (std::size_t i = 1; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(window->RedoButton()->isEnabled());
        if (i == 1) {
            QTest::mouseClick(window->RedoButton(), Qt::LeftButton);
        } else if (i % 2 == 0) {
            QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
        }
        expectPlaces(expected[i]);
    }
    EXPECT_FALSE(window->RedoButton()->isEnabled());
    EXPECT_TRUE(window->StatusText().startsWith(QStringLiteral("Wiederhergestellt: ")))
        << window->StatusText().toStdString();
    // One step back, then a change of the parent's own: what was taken back
    // stays so.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(window->RedoButton()->isEnabled());
    remove(1);
    EXPECT_FALSE(window->RedoButton()->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    expectPlaces({shippedA, ownB, shippedC});
    while (window->UndoButton()->isEnabled()) {
        QTest::mouseClick(window->UndoButton(), Qt::LeftButton);
    }
    expectPlaces(expected.front());

    // What is saved stays.
    ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("rot.png"), red)}));
    ASSERT_TRUE(window->Save());
    EXPECT_FALSE(window->UndoButton()->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->Tile(1)->State(), TileState::Own);
    EXPECT_EQ(OwnFiles(), QStringList({"Picturea.bmp", "Pictureb.bmp"}));
}

TEST_F(MakerWindowTest, ANewPhotoIsCutAgainAndThePlaceFollowsAtOnce) {
    const QString photo = QDir(photos_).filePath(QStringLiteral("szene.png"));
    ASSERT_TRUE(test::Scene({1200, 800}).save(photo));
    auto window = Open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(AddAndWait(*window, {photo}));
    ASSERT_TRUE(test::ShowsScene(window->Tile(1)->Picture()));
    EXPECT_FALSE(window->CropButton()->isEnabled()) << "no place clicked";

    const auto doubleClick = [&](int place) {
        QTest::mouseClick(window->Tile(place), Qt::LeftButton);
        QTest::mouseDClick(window->Tile(place), Qt::LeftButton);
        QTest::mouseRelease(window->Tile(place), Qt::LeftButton);
    };
    // Only a new photo can be cut again.
    doubleClick(2);
    EXPECT_EQ(window->Editor(), nullptr);
    doubleClick(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() != nullptr; }, 30000));
    CropEditor* editor = window->Editor();
    EXPECT_TRUE(window->Tile(1)->isChecked()) << "the double click left the place chosen";
    EXPECT_FALSE(window->UndoButton()->isEnabled());
    EXPECT_FALSE(window->ChooseButton()->isEnabled());

    // Smaller, into the red quadrant, and turned: the place shows each step.
    const auto cutRed = [](CropEditor* e) {
        const auto keys = [e](Qt::Key key, int times, Qt::KeyboardModifiers modifiers) {
            for (int i = 0; i < times; ++i) {
                QTest::keyClick(e->View(), key, modifiers);
            }
        };
        keys(Qt::Key_Plus, 13, Qt::NoModifier);
        keys(Qt::Key_Left, 2, Qt::ShiftModifier);
        keys(Qt::Key_Left, 2, Qt::NoModifier);
        keys(Qt::Key_Up, 2, Qt::ShiftModifier);
        keys(Qt::Key_Up, 2, Qt::NoModifier);
        keys(Qt::Key_R, 1, Qt::NoModifier);
    };
    cutRed(editor);
    EXPECT_TRUE(test::ShowsOnly(window->Tile(1)->Picture(), qRgb(230, 20, 20)));
    EXPECT_TRUE(test::ShowsScene(window->Edits().Shown(1))) << "nothing changed yet";

    QTest::keyClick(editor->View(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() == nullptr; }, 30000));
    EXPECT_TRUE(test::ShowsScene(window->Tile(1)->Picture()));
    EXPECT_EQ(window->Edits().Source(1).crop, PhotoCrop{});

    ASSERT_TRUE(window->CropButton()->isEnabled());
    QTest::mouseClick(window->CropButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() != nullptr; }, 30000));
    cutRed(window->Editor());
    QTest::keyClick(window->Editor()->View(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() == nullptr; }, 30000));
    EXPECT_TRUE(test::ShowsOnly(window->Tile(1)->Picture(), qRgb(230, 20, 20)));
    EXPECT_EQ(window->Tile(1)->State(), TileState::New);
    const PhotoCrop chosen = window->Edits().Source(1).crop;
    EXPECT_EQ(chosen.quarterTurns, 1);
    EXPECT_FALSE(chosen.square.isEmpty());

    // Opened again, it goes on from the square chosen.
    QTest::mouseClick(window->CropButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() != nullptr; }, 30000));
    EXPECT_EQ(window->Editor()->Crop(), chosen);
    QTest::keyClick(window->Editor()->View(), Qt::Key_R);
    QTest::keyClick(window->Editor()->View(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() == nullptr; }, 30000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << "the keyboard came back";

    // The new crop is one step back; the photo itself the next.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(test::ShowsScene(window->Tile(1)->Picture()));
    EXPECT_EQ(window->Edits().Source(1).crop, PhotoCrop{});
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->Tile(1)->State(), TileState::Shipped);

    // A photo gone since it was converted cannot be cut again, and says so.
    ASSERT_TRUE(AddAndWait(*window, {photo}));
    ASSERT_TRUE(QFile::remove(photo));
    window->CropPlace(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ReadingForCrop(); }, 30000));
    EXPECT_EQ(window->Editor(), nullptr);
    EXPECT_TRUE(window->StatusText().contains(QStringLiteral("ist nicht mehr da")))
        << window->StatusText().toStdString();
    EXPECT_TRUE(test::ShowsScene(window->Tile(1)->Picture()));

    // The window may go while the editor is open.
    ASSERT_TRUE(test::Scene({1200, 800}).save(photo));
    window->CropPlace(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() != nullptr; }, 30000));
    window.reset();
}

// The photo to crop is read off the window's thread: while its reader hangs
// the window shows that it is busy, keeps answering and takes no edit; then
// it says that the photo could not be read.
TEST_F(MakerWindowTest, TheWindowAnswersWhileThePhotoToCropIsRead) {
    using namespace std::chrono_literals;
    qputenv("TANDOLO_FOTOLESER", TANDOLO_TEST_FAULTY_READER);
    SetPhotoReaderDeadline(3s);
    const QString photo = QDir(photos_).filePath(QStringLiteral("langsam.jpg"));
    test::WriteFile(photo, "gut\n");
    auto window = Open();
    ASSERT_TRUE(AddAndWait(*window, {photo}));
    test::WriteFile(photo, "haengen\n");

    window->CropPlace(1);
    EXPECT_TRUE(window->ReadingForCrop());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(window->StatusText().endsWith(QStringLiteral(" wird gelesen …")))
        << window->StatusText().toStdString();
    EXPECT_FALSE(window->ChooseButton()->isEnabled());
    EXPECT_FALSE(window->UndoButton()->isEnabled());
    bool ticked = false;
    QTimer::singleShot(50, window.get(), [&ticked] { ticked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 2000)) << "the window's thread was held up";
    EXPECT_TRUE(window->ReadingForCrop());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ReadingForCrop(); }, 30000));
    EXPECT_EQ(window->Editor(), nullptr);
    EXPECT_EQ(window->ProblemsText(), QStringLiteral("„langsam.jpg“ ließ sich nicht lesen."));
    EXPECT_TRUE(window->ChooseButton()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    qunsetenv("TANDOLO_FOTOLESER");
    SetPhotoReaderDeadline(60s);
}

// A crop is a new picture for its place: one that looks like another place's
// picture is refused as a photo would be.
TEST_F(MakerWindowTest, ACropThatLooksLikeAnotherPlaceIsRefused) {
    const QImage scene = test::Scene({800, 800});
    const QString first = QDir(photos_).filePath(QStringLiteral("erstes.png"));
    ASSERT_TRUE(scene.save(first));
    // The same scene in the upper left quarter of a photo of stripes.
    QImage wide(1600, 1600, QImage::Format_RGB32);
    for (int y = 0; y < wide.height(); ++y) {
        for (int x = 0; x < wide.width(); ++x) {
            wide.setPixel(x, y,
                          (x / 40 + y / 120) % 2 == 0 ? qRgb(10, 10, 10) : qRgb(250, 250, 250));
        }
    }
    QPainter(&wide).drawImage(0, 0, scene);
    const QString second = QDir(photos_).filePath(QStringLiteral("zweites.png"));
    ASSERT_TRUE(wide.save(second));

    auto window = Open();
    ASSERT_TRUE(AddAndWait(*window, {first, second}));
    ASSERT_EQ(window->ProblemsText(), QString());
    ASSERT_EQ(window->Tile(2)->State(), TileState::New);
    const QImage before = window->Tile(2)->Picture();

    window->CropPlace(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() != nullptr; }, 30000));
    window->Editor()->View()->SetCrop(PhotoCrop{0, QRectF(0, 0, 0.5, 0.5)});
    EXPECT_TRUE(test::ShowsScene(window->Tile(2)->Picture())) << "the place follows";
    QTest::keyClick(window->Editor()->View(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() == nullptr; }, 30000));

    EXPECT_EQ(window->Tile(2)->Picture(), before);
    EXPECT_EQ(window->Edits().Source(2).crop, PhotoCrop{});
    EXPECT_EQ(window->ProblemsText(),
              QStringLiteral("„zweites.png“ sieht aus wie das Bild auf Platz a."));
    EXPECT_FALSE(window->Tile(1)->LooksAlike());
    EXPECT_FALSE(window->Tile(2)->LooksAlike());
}

TEST_F(MakerWindowTest, SavingCreatesTheFolderAndWritesOnlyChangedPlaces) {
    ASSERT_FALSE(QFileInfo::exists(own_));
    const QColor red(220, 20, 20);
    {
        auto window = Open();
        ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("rot.png"), red)}));
        QTest::mouseClick(window->SaveButton(), Qt::LeftButton);
        EXPECT_EQ(window->ProblemsText(), QString());
        EXPECT_FALSE(window->SaveButton()->isEnabled());
        EXPECT_EQ(window->Tile(1)->State(), TileState::Own);
    }
    ASSERT_EQ(OwnFiles(), QStringList({"Picturea.bmp"}));
    const BitmapFile saved = ReadBitmapFile(QDir(own_).filePath(QStringLiteral("Picturea.bmp")));
    ASSERT_FALSE(saved.image.isNull()) << saved.problem.toStdString();
    EXPECT_EQ(saved.image.size(), QSize(80, 80));
    EXPECT_TRUE(Near(Centre(saved.image), red, 0));

    // A second session: the saved picture and one put there by hand stay
    // as they are, byte for byte, while a new photo takes the next place.
    WriteOwn(26);
    const auto contents = [this](const char* name) {
        QFile file(QDir(own_).filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray aBefore = contents("Picturea.bmp");
    const QByteArray zBefore = contents("Picturez.bmp");
    const QDateTime aTime =
        QFileInfo(QDir(own_).filePath(QStringLiteral("Picturea.bmp"))).lastModified();
    const QColor blue(20, 40, 210);
    {
        auto window = Open();
        EXPECT_EQ(window->Tile(1)->State(), TileState::Own);
        EXPECT_TRUE(Near(Centre(window->Tile(1)->Picture()), red, 0));
        ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("blau.png"), blue)}));
        ASSERT_TRUE(window->Save());
    }
    EXPECT_EQ(OwnFiles(), QStringList({"Picturea.bmp", "Pictureb.bmp", "Picturez.bmp"}));
    EXPECT_EQ(contents("Picturea.bmp"), aBefore);
    EXPECT_EQ(contents("Picturez.bmp"), zBefore);
    EXPECT_EQ(QFileInfo(QDir(own_).filePath(QStringLiteral("Picturea.bmp"))).lastModified(), aTime);
    const BitmapFile b = ReadBitmapFile(QDir(own_).filePath(QStringLiteral("Pictureb.bmp")));
    EXPECT_TRUE(Near(Centre(b.image), blue, 0));
}

// Counts what the progress bar showed each time it was painted.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QProgressBar* bar) : bar_(bar) { bar->installEventFilter(this); }
    std::vector<int> values;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::Paint) {
            values.push_back(bar_->value());
        }
        return false;
    }

private:
    QProgressBar* bar_;
};

TEST_F(MakerWindowTest, ConversionRunsInTheBackgroundWhileTheWindowShowsProgress) {
    // Each conversion waits for the test's go for its photo, so the window
    // is seen while a photo is still being converted.
    const std::map<QString, QColor> colours = {
        {QStringLiteral("1.jpg"), Qt::magenta},
        {QStringLiteral("2.jpg"), Qt::cyan},
        {QStringLiteral("3.jpg"), Qt::yellow},
    };
    std::map<QString, QSemaphore> go;
    for (const auto& [photo, colour] : colours) {
        go[photo];
    }
    std::mutex mutex;
    std::set<QThread*> threads;
    const PhotoConverter blocking = [&](const QString& photo) {
        {
            const std::lock_guard lock(mutex);
            threads.insert(QThread::currentThread());
        }
        go.at(photo).tryAcquire(1, 5000);
        return ConvertedPhoto{Solid(colours.at(photo)), QString()};
    };
    auto window = Open(blocking);
    // Whatever happens, no conversion is left waiting when the window goes.
    struct ReleaseAll {
        std::map<QString, QSemaphore>& go;
        ~ReleaseAll() {
            for (auto& [photo, semaphore] : go) {
                semaphore.release(100);
            }
        }
    } release{go};

    window->AddPhotos({QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg")});
    ASSERT_TRUE(window->Converting()) << "AddPhotos waited for the conversion";
    EXPECT_TRUE(window->Progress()->isVisible());
    EXPECT_EQ(window->Progress()->maximum(), 3);
    EXPECT_FALSE(window->ChooseButton()->isEnabled());
    EXPECT_FALSE(window->SaveButton()->isEnabled());
    EXPECT_FALSE(window->PlayButton()->isEnabled());
    for (int place : {1, 2, 3}) {
        EXPECT_EQ(window->Tile(place)->State(), TileState::Converting);
    }

    PaintRecorder painted(window->Progress());
    go.at(QStringLiteral("1.jpg")).release(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::find(painted.values.begin(), painted.values.end(), 1) !=
                   painted.values.end();
        },
        30000))
        << "the bar was never painted showing the first photo done";
    EXPECT_TRUE(window->Converting());
    EXPECT_TRUE(window->StatusText().contains(QStringLiteral("1 von 3")))
        << window->StatusText().toStdString();
    int newPlaces = 0;
    for (int place : {1, 2, 3}) {
        newPlaces += window->Tile(place)->State() == TileState::New ? 1 : 0;
    }
    EXPECT_EQ(newPlaces, 1);

    go.at(QStringLiteral("2.jpg")).release(1);
    go.at(QStringLiteral("3.jpg")).release(1);
    ASSERT_TRUE(WaitUntilConverted(*window));
    EXPECT_FALSE(window->Progress()->isVisible());
    EXPECT_EQ(window->StatusText(),
              QStringLiteral("3 Fotos umgewandelt – noch nicht gespeichert."));
    for (int place : {1, 2, 3}) {
        EXPECT_EQ(window->Tile(place)->State(), TileState::New);
        EXPECT_EQ(Centre(window->Tile(place)->Picture()),
                  colours.at(QStringLiteral("%1.jpg").arg(place)));
    }
    EXPECT_TRUE(window->ChooseButton()->isEnabled());
    const std::lock_guard lock(mutex);
    EXPECT_FALSE(threads.contains(QThread::currentThread())) << "converted on the GUI thread";
}

TEST_F(MakerWindowTest, APhotoThatCannotBeUsedIsNamedAndTheOthersAreConverted) {
    QFile broken(QDir(photos_).filePath(QStringLiteral("kaputt.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("\xff\xd8\xff\xe0 this is no photo"));
    broken.close();
    const QColor green(30, 170, 40);
    const QColor orange(240, 140, 20);
    const QString jpeg = QDir(photos_).filePath(QStringLiteral("gut.jpg"));
    ASSERT_TRUE(Solid(green, {1600, 1200}).save(jpeg, "JPEG", 95));

    auto window = Open();
    // From x on there are three places for five photos: the broken one
    // leaves its place to the next, and one is left over.
    QTest::mouseClick(window->Tile(24), Qt::LeftButton);
    ASSERT_TRUE(
        AddAndWait(*window, {jpeg, broken.fileName(), Photo(QStringLiteral("gut.png"), orange),
                             Photo(QStringLiteral("schwarz.png"), Qt::black),
                             Photo(QStringLiteral("zuviel.png"), Qt::white)}));

    EXPECT_EQ(window->Tile(24)->State(), TileState::New);
    EXPECT_TRUE(Near(Centre(window->Tile(24)->Picture()), green));
    EXPECT_EQ(window->Tile(25)->State(), TileState::New);
    EXPECT_TRUE(Near(Centre(window->Tile(25)->Picture()), orange, 0));
    EXPECT_EQ(window->Tile(26)->State(), TileState::New);
    EXPECT_TRUE(Near(Centre(window->Tile(26)->Picture()), Qt::black, 0));

    EXPECT_EQ(window->ProblemsText().split(u'\n'),
              QStringList({QStringLiteral("„kaputt.jpg“ ist beschädigt oder unvollständig."),
                           LeftOverText(1)}));
    EXPECT_TRUE(window->findChild<QPlainTextEdit*>()->isVisible());
    EXPECT_TRUE(window->StatusText().startsWith(QStringLiteral("3 Fotos umgewandelt")))
        << window->StatusText().toStdString();

    // The next batch starts with a clean list.
    ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("noch.png"), Qt::white)}));
    EXPECT_EQ(window->ProblemsText(), QString());
    EXPECT_EQ(window->Tile(1)->State(), TileState::New);
}

using test::AnswerMessageBox;

struct CloseCase {
    const char* name;
    const char* answer;
    bool closed;
    QStringList files;
};

class ClosingWithUnsavedPhotos : public MakerWindowTest,
                                 public ::testing::WithParamInterface<CloseCase> {
protected:
    static ConvertedPhoto Instant(const QString&) { return {Solid(Qt::cyan), QString()}; }
};

TEST_P(ClosingWithUnsavedPhotos, AsksFirst) {
    const CloseCase& c = GetParam();
    auto window = Open(Instant);
    ASSERT_TRUE(AddAndWait(*window, {QStringLiteral("foto.jpg")}));
    AnswerMessageBox(QString::fromUtf8(c.answer));
    EXPECT_EQ(window->close(), c.closed);
    EXPECT_EQ(window->isVisible(), !c.closed);
    EXPECT_EQ(OwnFiles(), c.files);
}

INSTANTIATE_TEST_SUITE_P(
    MakerWindow, ClosingWithUnsavedPhotos,
    ::testing::Values(CloseCase{"Cancel", "Abbrechen", false, {}},
                      CloseCase{"Discard", "Ohne Speichern schließen", true, {}},
                      CloseCase{"Save", "Speichern", true, {QStringLiteral("Picturea.bmp")}}),
    [](const ::testing::TestParamInfo<CloseCase>& row) { return std::string(row.param.name); });

TEST_F(MakerWindowTest, ClosingWithNothingChangedAsksNothing) {
    auto window = Open();
    EXPECT_TRUE(window->close());
}

// A whole camera folder: the photos go on past the ones refused until every
// free place holds a photo, and the rest are counted in one line after the
// real problems.
TEST_F(MakerWindowTest, AFolderFillsEveryFreePlaceWithPhotosThatLookLikeNoOther) {
    WriteOwn(2);
    const QString camera = QDir(photos_).filePath(QStringLiteral("Kamera"));
    ASSERT_TRUE(QDir().mkpath(camera + QStringLiteral("/Urlaub")));
    const auto snap = [&camera](int number, const test::Snapshot& shot) {
        test::WriteSnapshot(
            QDir(camera).filePath(QStringLiteral("IMG_%1.jpg").arg(number, 3, 10, QChar(u'0'))),
            shot);
    };
    test::WriteFile(QDir(camera).filePath(QStringLiteral("IMG_000.jpg")), "kaputt");
    snap(1, test::ChildInRoom(1));
    snap(2, test::AMomentLater(test::ChildInRoom(1)));
    for (int room = 2; room <= 40; ++room) {
        snap(room + 1, test::ChildInRoom(room));
    }
    test::WriteSnapshot(camera + QStringLiteral("/Urlaub/strand.jpg"), test::ChildInRoom(41));
    const int photos = 42;

    auto window = Open();
    const DragResult drag = DropOn(*window, QPoint(2, 2), {QUrl::fromLocalFile(camera)});
    ASSERT_TRUE(drag.dropped);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Converting(); }, 120000));

    // Every motif place but the own b, and no two alike.
    for (int place = 1; place < PlaceCount; ++place) {
        EXPECT_EQ(window->Tile(place)->State(), place == 2 ? TileState::Own : TileState::New)
            << place;
    }
    EXPECT_EQ(window->Tile(0)->State(), TileState::Shipped);
    EXPECT_EQ(window->Edits().Source(1).photo,
              QDir(camera).filePath(QStringLiteral("IMG_001.jpg")));
    std::set<QString> used;
    for (int place = 1; place < PlaceCount; ++place) {
        if (place != 2) {
            used.insert(window->Edits().Source(place).photo);
            EXPECT_FALSE(window->Tile(place)->LooksAlike()) << place;
        }
    }
    EXPECT_EQ(used.size(), 25U);
    EXPECT_EQ(used.count(camera + QStringLiteral("/Urlaub/strand.jpg")), 0U);

    const QStringList problems = window->ProblemsText().split(u'\n');
    ASSERT_GE(problems.size(), 3);
    EXPECT_EQ(problems[0], "„IMG_000.jpg“ ist kein lesbares Bild.");
    EXPECT_EQ(problems[1], "„IMG_002.jpg“ sieht aus wie das Bild auf Platz a.");
    const auto refused = static_cast<int>(problems.size()) - 1;
    EXPECT_EQ(problems.back(), LeftOverText(photos - 25 - refused));
    // Undone as one step.
    QTest::mouseClick(window->UndoButton(), Qt::LeftButton);
    for (int place = 1; place < PlaceCount; ++place) {
        EXPECT_EQ(window->Tile(place)->State(), place == 2 ? TileState::Own : TileState::Shipped);
    }
}

// The photo and crop of each picture are kept beside the pictures, so a
// saved picture is cut again later while its photo is there; where it cannot
// be, the window says why.
class RememberedCrops : public MakerWindowTest {
protected:
    void SetUp() override {
        MakerWindowTest::SetUp();
        photo_ = QDir(photos_).filePath(QStringLiteral("szene.png"));
        ASSERT_TRUE(test::Scene({1200, 800}).save(photo_));
        auto window = Open();
        ASSERT_TRUE(AddAndWait(*window, {photo_}));
        window->CropPlace(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() != nullptr; }, 30000));
        for (int i = 0; i < 13; ++i) {
            QTest::keyClick(window->Editor()->View(), Qt::Key_Plus);
        }
        crop_ = window->Editor()->Crop();
        window->Editor()->accept();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() == nullptr; }, 30000));
        ASSERT_TRUE(window->Save());
    }

    QString photo_;
    PhotoCrop crop_;
};

TEST_F(RememberedCrops, ASavedPictureIsCutAgainFromItsPhotoAndCrop) {
    ASSERT_NE(crop_, PhotoCrop{});
    auto window = Open();
    ASSERT_EQ(window->Tile(1)->State(), TileState::Own);
    EXPECT_EQ(window->NotCroppableText(1), QString());
    QTest::mouseClick(window->Tile(1), Qt::LeftButton);
    ASSERT_TRUE(window->CropButton()->isEnabled());
    QTest::mouseClick(window->CropButton(), Qt::LeftButton);
    // Read as any photo to crop: off the window's thread, the window busy.
    EXPECT_TRUE(window->ReadingForCrop());
    EXPECT_FALSE(window->CropButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() != nullptr; }, 30000));
    CropEditor* editor = window->Editor();
    EXPECT_EQ(editor->Crop(), crop_) << "where the parent left it";
    QTest::keyClick(editor->View(), Qt::Key_R);
    editor->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Editor() == nullptr; }, 30000));
    EXPECT_EQ(window->Tile(1)->State(), TileState::New);
    ASSERT_TRUE(window->Save());
    window.reset();
    EXPECT_EQ(Open()->Edits().Source(1).crop.quarterTurns, 1);
}

struct CropGone {
    const char* name;
    std::function<void(const QString& photo, const QString& own)> change;
    const char* why;
};

class CropNoLonger : public RememberedCrops, public ::testing::WithParamInterface<CropGone> {};

TEST_P(CropNoLonger, SaysWhy) {
    GetParam().change(photo_, own_);
    auto window = Open();
    EXPECT_TRUE(window->NotCroppableText(1).contains(QString::fromUtf8(GetParam().why)))
        << window->NotCroppableText(1).toStdString();
    QTest::mouseClick(window->Tile(1), Qt::LeftButton);
    EXPECT_FALSE(window->CropButton()->isEnabled());
    EXPECT_EQ(window->CropButton()->toolTip(), window->NotCroppableText(1));
    window->CropPlace(1);
    EXPECT_FALSE(window->ReadingForCrop());
    EXPECT_EQ(window->Editor(), nullptr);
    EXPECT_EQ(window->StatusText(), window->NotCroppableText(1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CropNoLonger,
    ::testing::Values(CropGone{"PhotoDeleted",
                               [](const QString& photo, const QString&) { QFile::remove(photo); },
                               "ist nicht mehr da"},
                      CropGone{"PictureReplacedByHand",
                               [](const QString&, const QString& own) {
                                   ASSERT_EQ(WritePicture(Solid(Qt::darkCyan), own, 1), QString());
                               },
                               "ist nicht bekannt"},
                      CropGone{"PictureRemoved",
                               [](const QString&, const QString& own) {
                                   ASSERT_TRUE(QFile::remove(
                                       QDir(own).filePath(QStringLiteral("Picturea.bmp"))));
                               },
                               "zeigt das Bild des Spiels"}),
    [](const ::testing::TestParamInfo<CropGone>& cropGone) {
        return std::string(cropGone.param.name);
    });

// Two windows on one folder would overwrite each other's pictures: the
// second one shows the places, says why it changes nothing, and takes
// nothing.
TEST_F(MakerWindowTest, ASecondWindowOnTheFolderChangesNothing) {
    const QString photo = Photo(QStringLiteral("rot.png"), Qt::red);
    auto first = Open();
    auto second = Open();
    EXPECT_FALSE(first->ReadOnly());
    ASSERT_TRUE(second->ReadOnly());
    EXPECT_TRUE(second->StatusText().contains(QStringLiteral("schon in einem anderen Fenster")))
        << second->StatusText().toStdString();
    for (QPushButton* button :
         {second->ChooseButton(), second->CropButton(), second->RemoveButton(),
          second->UndoButton(), second->RedoButton(), second->SaveButton()}) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    }
    EXPECT_TRUE(second->PlayButton()->isEnabled());
    EXPECT_FALSE(DropOn(*second, TileCentre(*second, 1), {QUrl::fromLocalFile(photo)}).entered);
    second->AddPhotos({photo});
    EXPECT_FALSE(second->Converting());
    // Clicking a place keeps the one message.
    const QString message = second->StatusText();
    QTest::mouseClick(second->Tile(3), Qt::LeftButton);
    EXPECT_EQ(second->StatusText(), message);
    EXPECT_FALSE(second->Save());
    EXPECT_TRUE(second->close()) << "nothing to ask";

    // Once the first is closed, the folder is free again.
    ASSERT_TRUE(AddAndWait(*first, {photo}));
    AnswerMessageBox(QStringLiteral("Ohne Speichern schließen"));
    ASSERT_TRUE(first->close());
    first.reset();
    EXPECT_FALSE(Open()->ReadOnly());
}

TEST_F(MakerWindowTest, TheCloseQuestionNamesWhatIsUnsaved) {
    const struct {
        bool photo;
        bool removal;
        const char* asked;
    } cases[] = {
        {true, false, "Noch nicht gespeichert: 1 neues Bild."},
        {false, true, "Noch nicht gespeichert: 1 Bild, das entfernt wird."},
        {true, true, "Noch nicht gespeichert: 1 neues Bild und 1 Bild, das entfernt wird."},
    };
    WriteOwn(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        auto window = Open();
        if (c.photo) {
            ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("rot.png"), Qt::red)}));
        }
        if (c.removal) {
            window->RemovePlace(2);
        }
        QString asked;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&asked] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box != nullptr && asked.isEmpty()) {
                asked = box->text();
            }
        });
        look.start(10);
        AnswerMessageBox(QStringLiteral("Abbrechen"));
        EXPECT_FALSE(window->close());
        EXPECT_EQ(asked, QString::fromUtf8(c.asked));
    }
}

TEST_F(MakerWindowTest, PhotosChosenInThePickerFillThePlacesInTheOrderShown) {
    // The picker remembers the folder in settings of the test's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       Path(QStringLiteral("einstellungen")));
    const QColor first(200, 30, 40);
    const QColor second(20, 160, 60);
    Photo(QStringLiteral("b.png"), second);
    Photo(QStringLiteral("a.png"), first);
    auto window = Open();
    window->ChoosePhotos();
    auto* picker = window->findChild<PhotoPicker*>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());
    picker->SetFolder(photos_);
    picker->SelectAllPhotos();
    QTest::mouseClick(picker->TakeButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntilConverted(*window));
    EXPECT_TRUE(Near(Centre(window->Tile(1)->Picture()), first));
    EXPECT_TRUE(Near(Centre(window->Tile(2)->Picture()), second));
    EXPECT_EQ(PhotoFolderToStartIn(), photos_);
}

} // namespace
} // namespace tandolo
