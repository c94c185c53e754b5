// The picture maker's window on the offscreen platform: where chosen photos
// go, clearing a place, what saving writes, the conversion in the background
// and the messages for photos that cannot be used.
#include "maker/MakerWindow.h"

#include "maker/PhotoConversion.h"
#include "picturefiles/PictureLoader.h"
#include "picturefiles/PictureWriter.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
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

QImage Solid(const QColor& colour, QSize size = {80, 80}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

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

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class MakerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        PreparePhotoDecoding();
        shipped_ = temp_.filePath(QStringLiteral("shipped"));
        own_ = temp_.filePath(QStringLiteral("Bilder/Tandolo"));
        photos_ = temp_.filePath(QStringLiteral("photos"));
        ASSERT_TRUE(QDir().mkpath(photos_));
        for (int place = 0; place < PlaceCount; ++place) {
            ASSERT_EQ(WritePicture(Solid(ShippedColour(place)), shipped_, place), QString());
        }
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
        auto window = std::make_unique<MakerWindow>(own_, shipped_, std::move(convert));
        window->show();
        return window;
    }

    // Adds the photos and waits until the window has taken all of them in.
    static bool AddAndWait(MakerWindow& window, const QStringList& photos) {
        window.AddPhotos(photos);
        return WaitFor([&] { return !window.Converting(); });
    }

    QStringList OwnFiles() const {
        return QDir(own_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir temp_;
    QString shipped_;
    QString own_;
    QString photos_;
};

TEST_F(MakerWindowTest, PhotosFillTheFreePlacesOrThoseFromTheClickedOne) {
    struct Case {
        const char* name;
        int clicked; // NoStartPlace: none
        std::vector<int> filled;
    };
    const std::vector<Case> cases = {
        {"no place clicked: the free motif places", NoStartPlace, {2, 4}},
        {"the back picture clicked", 0, {0, 1}},
        {"a place with an own picture clicked", 3, {3, 4}},
    };
    WriteOwn(1);
    WriteOwn(3);
    const QColor first(200, 30, 40);
    const QColor second(20, 160, 60);
    const QStringList photos = {Photo(QStringLiteral("eins.png"), first),
                                Photo(QStringLiteral("zwei.png"), second)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    }
    EXPECT_EQ(OwnFiles(), QStringList({"Picturea.bmp", "Picturec.bmp"})) << "nothing saved";
}

TEST_F(MakerWindowTest, RemovingPutsTheShippedPictureBack) {
    WriteOwn(2);
    WriteOwn(5);
    auto window = Open();
    ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("foto.png"), Qt::yellow)}));
    ASSERT_EQ(window->Tile(1)->State(), TileState::New);

    // A place showing the shipped picture has nothing to remove.
    QTest::mouseClick(window->Tile(7), Qt::LeftButton);
    EXPECT_FALSE(window->RemoveButton()->isEnabled());

    for (int place : {2, 1}) {
        QTest::mouseClick(window->Tile(place), Qt::LeftButton);
        ASSERT_TRUE(window->RemoveButton()->isEnabled()) << place;
        QTest::mouseClick(window->RemoveButton(), Qt::LeftButton);
        EXPECT_TRUE(Near(Centre(window->Tile(place)->Picture()), ShippedColour(place), 0));
        EXPECT_FALSE(window->Tile(place)->isChecked());
    }
    EXPECT_EQ(window->Tile(2)->State(), TileState::Removed);
    EXPECT_EQ(window->Tile(1)->State(), TileState::Shipped) << "an unsaved photo just goes";
    EXPECT_EQ(OwnFiles(), QStringList({"Pictureb.bmp", "Picturee.bmp"})) << "not before saving";

    ASSERT_TRUE(window->Save());
    EXPECT_EQ(OwnFiles(), QStringList({"Picturee.bmp"}));
    EXPECT_EQ(window->Tile(2)->State(), TileState::Shipped);
    EXPECT_EQ(window->Tile(5)->State(), TileState::Own);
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
    ASSERT_TRUE(WaitFor([&] {
        return std::find(painted.values.begin(), painted.values.end(), 1) != painted.values.end();
    })) << "the bar was never painted showing the first photo done";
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
    ASSERT_TRUE(WaitFor([&] { return !window->Converting(); }));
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
    // From x on there are three places for four photos.
    QTest::mouseClick(window->Tile(24), Qt::LeftButton);
    ASSERT_TRUE(
        AddAndWait(*window, {jpeg, broken.fileName(), Photo(QStringLiteral("gut.png"), orange),
                             Photo(QStringLiteral("zuviel.png"), Qt::black)}));

    EXPECT_EQ(window->Tile(24)->State(), TileState::New);
    EXPECT_TRUE(Near(Centre(window->Tile(24)->Picture()), green));
    EXPECT_EQ(window->Tile(25)->State(), TileState::Shipped);
    EXPECT_TRUE(Near(Centre(window->Tile(25)->Picture()), ShippedColour(25), 0));
    EXPECT_EQ(window->Tile(26)->State(), TileState::New);
    EXPECT_TRUE(Near(Centre(window->Tile(26)->Picture()), orange, 0));

    const QString problems = window->ProblemsText();
    EXPECT_TRUE(problems.contains(QStringLiteral("kaputt.jpg"))) << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("„zuviel.png“"))) << problems.toStdString();
    EXPECT_FALSE(problems.contains(QStringLiteral("gut."))) << problems.toStdString();
    EXPECT_TRUE(window->findChild<QPlainTextEdit*>()->isVisible());
    EXPECT_TRUE(window->StatusText().startsWith(QStringLiteral("2 Fotos umgewandelt")))
        << window->StatusText().toStdString();

    // The next batch starts with a clean list.
    ASSERT_TRUE(AddAndWait(*window, {Photo(QStringLiteral("noch.png"), Qt::white)}));
    EXPECT_EQ(window->ProblemsText(), QString());
    EXPECT_EQ(window->Tile(1)->State(), TileState::New);
}

// Answers the next message box with the button of that text.
void AnswerMessageBox(const QString& button) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        for (QPushButton* candidate : box->findChildren<QPushButton*>()) {
            if (candidate->text() == button) {
                timer->stop();
                timer->deleteLater();
                candidate->click();
                return;
            }
        }
    });
    timer->start(10);
}

TEST_F(MakerWindowTest, ClosingWithUnsavedPhotosAsksFirst) {
    struct Case {
        QString answer;
        bool closed;
        QStringList files;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Abbrechen"), false, {}},
        {QStringLiteral("Ohne Speichern schließen"), true, {}},
        {QStringLiteral("Speichern"), true, {QStringLiteral("Picturea.bmp")}},
    };
    const PhotoConverter instant = [](const QString&) {
        return ConvertedPhoto{Solid(Qt::cyan), QString()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        auto window = Open(instant);
        ASSERT_TRUE(AddAndWait(*window, {QStringLiteral("foto.jpg")}));
        AnswerMessageBox(c.answer);
        EXPECT_EQ(window->close(), c.closed);
        EXPECT_EQ(window->isVisible(), !c.closed);
        EXPECT_EQ(OwnFiles(), c.files);
    }
    // Nothing changed: no question.
    auto window = Open(instant);
    EXPECT_TRUE(window->close());
}

} // namespace
} // namespace tandolo
