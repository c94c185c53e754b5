// The picture maker on a real X display with little room: a 1024 x 600
// screen, or 1920 x 1080 at scale factor 2. Every place with its picture and
// both its words, every control and the crop editor must be whole on the
// screen, judged from the widgets' geometry and from the screen's pixels.
// Run through on_screen.py, which gives it the display.
#include "maker/crop/CropEditor.h"
#include "maker/crop/CropView.h"
#include "maker/picker/PhotoPicker.h"
#include "maker/picture/PhotoConversion.h"
#include "maker/window/MakerWindow.h"
#include "names/NamePlaces.h"
#include "names/NameWriter.h"
#include "picturefiles/PictureWriter.h"
#include "support/PhotoFiles.h"
#include "support/SolidPicture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>

namespace tandolo {
namespace {

using test::Solid;

QColor PlaceColour(int place, int saturation) {
    return QColor::fromHsv(place * 13, saturation, 150);
}

// Clearly not the window's background: text, a picture, a frame.
bool Ink(QRgb pixel, QRgb background) {
    return test::ColourDistance(pixel, background) > 80;
}

// Rows of the rectangle of the image with ink on them.
int InkRows(const QImage& image, const QRect& rect, QRgb background) {
    int rows = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (Ink(image.pixel(x, y), background)) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// How many rows of pixels the word's ink takes when drawn alone in the font.
int WordHeight(const QString& word, const QFont& font, qreal ratio) {
    const QSize size(QFontMetrics(font).horizontalAdvance(word) + 8,
                     3 * QFontMetrics(font).height());
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(), size), Qt::AlignCenter, word);
    painter.end();
    return InkRows(image, image.rect(), qRgb(255, 255, 255));
}

// The widget shows whole: nothing of the window or another widget covers or
// cuts it, and it lies on the screen's free area.
::testing::AssertionResult Whole(const QWidget* widget) {
    const QRect onScreen(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QRect free = widget->screen()->availableGeometry();
    qint64 visibleArea = 0;
    for (const QRect& part : widget->visibleRegion()) {
        visibleArea += qint64{part.width()} * part.height();
    }
    if (!widget->isVisible() || widget->visibleRegion().boundingRect() != widget->rect() ||
        visibleArea != qint64{widget->width()} * widget->height() || !free.contains(onScreen)) {
        return ::testing::AssertionFailure()
               << widget->metaObject()->className() << " \"" << widget->objectName().toStdString()
               << "\" at " << onScreen.x() << "," << onScreen.y() << " " << onScreen.width()
               << " x " << onScreen.height() << ", visible part "
               << widget->visibleRegion().boundingRect().width() << " x "
               << widget->visibleRegion().boundingRect().height();
    }
    return ::testing::AssertionSuccess();
}

void Settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(20);
    }
}

TEST(MakerOnScreen, EveryPlaceItsWordsAndEveryControlAreWhole) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        GTEST_SKIP() << "needs a real display; run through on_screen.py";
    }
    PreparePhotoDecoding();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString shipped = temp.filePath(QStringLiteral("shipped"));
    const QString own = temp.filePath(QStringLiteral("Tandolo"));
    for (int place = 0; place < PlaceCount; ++place) {
        ASSERT_EQ(WritePicture(Solid(PlaceColour(place, 90)), shipped, place), QString());
    }
    for (int place : {3, 5, 26}) {
        ASSERT_EQ(WritePicture(Solid(PlaceColour(place, 255)), own, place), QString());
    }
    // A place with a spoken name shows its mark.
    ASSERT_EQ(
        WriteNameFile(QFile::encodeName(QDir(own).filePath(QString::fromStdString(NameFileName(3))))
                          .toStdString(),
                      std::vector<std::int16_t>(24000, 3000)),
        0);
    // Each of one colour, so that a picture is told on the screen by it.
    QStringList photos;
    for (const QRgb colour : {qRgb(250, 140, 20), qRgb(20, 120, 160)}) {
        photos << temp.filePath(QStringLiteral("foto%1.png").arg(photos.size()));
        QImage photo(900, 600, QImage::Format_RGB32);
        photo.fill(colour);
        ASSERT_TRUE(photo.save(photos.back()));
    }

    MakerWindow window(own, shipped);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Every word a place can have but "in Arbeit …", and a problem below.
    window.AddPhotos(photos + QStringList{temp.filePath(QStringLiteral("weg.jpg"))});
    QElapsedTimer timer;
    timer.start();
    while (window.Converting() && timer.elapsed() < 30000) {
        QTest::qWait(20);
    }
    ASSERT_FALSE(window.Converting());
    window.RemovePlace(5);
    ASSERT_FALSE(window.ProblemsText().isEmpty());
    // The name controls work on the chosen place.
    window.Tile(3)->setChecked(true);
    ASSERT_TRUE(window.Tile(3)->Named());
    window.ChooseButton()->setFocus();
    // The window manager's frame and the window's second fit come late.
    Settle(600);

    QScreen* screen = window.screen();
    const QRect free = screen->availableGeometry();
    EXPECT_TRUE(free.contains(window.frameGeometry()))
        << window.frameGeometry().width() << " x " << window.frameGeometry().height() << " on "
        << free.width() << " x " << free.height();
    EXPECT_FALSE(window.PlacesArea()->verticalScrollBar()->isVisible())
        << "the places do not fit without scrolling";
    for (QWidget* control : std::initializer_list<QWidget*>{
             window.ChooseButton(), window.CropButton(), window.RemoveButton(), window.UndoButton(),
             window.SaveButton(), window.PlayButton(), window.CardsButton(),
             window.Names()->RecordButton(), window.Names()->Meter(),
             window.Names()->ListenButton(), window.Names()->MemoButton(),
             window.Names()->RemoveButton(), window.findChild<QPlainTextEdit*>()->viewport()}) {
        EXPECT_TRUE(Whole(control));
    }

    // Painted and sent to the X server before the screen is read back.
    window.repaint();
    const QImage shot = screen->grabWindow(0).toImage();
    // For a look at the window by eye.
    if (const QString keep = qEnvironmentVariable("TANDOLO_TEST_SCREENSHOT"); !keep.isEmpty()) {
        EXPECT_TRUE(shot.save(keep));
    }
    const qreal ratio = shot.devicePixelRatio();
    ASSERT_EQ(shot.width(), qRound(screen->geometry().width() * ratio));
    const QRgb background = window.palette().color(QPalette::Window).rgb();
    std::set<QString> words;
    for (int place = 0; place < PlaceCount; ++place) {
        SCOPED_TRACE(place);
        const PlaceTile* tile = window.Tile(place);
        ASSERT_TRUE(Whole(tile));
        ASSERT_FALSE(tile->LooksAlike()) << "its word would be another";
        EXPECT_EQ(tile->size(), tile->sizeHint()) << "squeezed by the layout";

        // On the screen: the picture whole down the tile's middle, then the
        // two lines of words, each as high as the word drawn alone.
        const QRect device(
            (QPointF(tile->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft()) * ratio)
                .toPoint(),
            tile->size() * ratio);
        const int middle = device.center().x();
        const QRgb colour = tile->Picture().pixel(40, 40);
        int pictureRows = 0;
        int pictureBottom = device.top();
        for (int y = device.top(); y <= device.bottom(); ++y) {
            if (test::ColourDistance(shot.pixel(middle, y), colour) <= 2) {
                ++pictureRows;
                pictureBottom = y;
            }
        }
        EXPECT_EQ(pictureRows, qRound(80 * ratio));
        const QRect below(device.left(), pictureBottom + 1, device.width(),
                          device.bottom() - pictureBottom);
        QFont bold = tile->font();
        bold.setBold(true);
        const int wanted = WordHeight(tile->text(), bold, ratio) +
                           WordHeight(tile->StateText(), tile->font(), ratio);
        EXPECT_GE(InkRows(shot, below, background), wanted - qRound(ratio))
            << "words under the picture cut: \"" << tile->text().toStdString() << "\", \""
            << tile->StateText().toStdString() << "\"";
        words.insert(tile->StateText());
    }
    EXPECT_EQ(words,
              std::set<QString>({QStringLiteral("mitgeliefert"), QStringLiteral("eigenes Bild"),
                                 QStringLiteral("neu"), QStringLiteral("wird entfernt")}));

    // The crop editor too.
    window.CropPlace(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Editor() != nullptr; }, 30000));
    CropEditor* editor = window.Editor();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    Settle(600);
    EXPECT_TRUE(free.contains(editor->frameGeometry()))
        << editor->frameGeometry().width() << " x " << editor->frameGeometry().height();
    for (QWidget* control : std::initializer_list<QWidget*>{
             editor->View(), editor->TurnLeftButton(), editor->TurnRightButton(),
             editor->CentreButton(), editor->AcceptButton(), editor->CancelButton()}) {
        EXPECT_TRUE(Whole(control));
    }
    EXPECT_GE(editor->View()->width(), editor->View()->minimumSizeHint().width());
    EXPECT_GE(editor->View()->height(), editor->View()->minimumSizeHint().height());
    editor->reject();

    // And the photo picker, which asks for more room than a small screen has.
    QTest::mouseClick(window.ChooseButton(), Qt::LeftButton);
    PhotoPicker* picker = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            picker = window.findChild<PhotoPicker*>();
            return picker != nullptr && picker->isVisible();
        },
        10000));
    Settle(600);
    EXPECT_TRUE(free.contains(picker->frameGeometry()))
        << picker->frameGeometry().width() << " x " << picker->frameGeometry().height();
    for (QWidget* button : picker->findChildren<QPushButton*>()) {
        EXPECT_TRUE(Whole(button));
    }
    picker->reject();
}

// A tiling window manager gives the window the room it has, half a screen
// or a phone's, whatever the window asks for: everything must be reached by
// scrolling, nothing cut off. On X the window is given the whole free area;
// in sway it is tiled beside another window, as beside a file manager, and
// gets half the output's width.
TEST(MakerOnNarrowScreen, EveryPlaceAndControlIsReachedByScrolling) {
    const QString platform = QGuiApplication::platformName();
    if (platform != QStringLiteral("xcb") && platform != QStringLiteral("wayland")) {
        GTEST_SKIP() << "needs a real display; run through on_screen.py";
    }
    const bool tiled = platform == QStringLiteral("wayland");
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString shipped = temp.filePath(QStringLiteral("shipped"));
    for (int place = 0; place < PlaceCount; ++place) {
        ASSERT_EQ(WritePicture(Solid(PlaceColour(place, 90)), shipped, place), QString());
    }
    QWidget neighbour;
    if (tiled) {
        neighbour.setWindowTitle(QStringLiteral("Dateimanager"));
        neighbour.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&neighbour));
    }
    MakerWindow window(temp.filePath(QStringLiteral("Tandolo")), shipped);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Settle(400);
    const QRect free = window.screen()->availableGeometry();
    if (!tiled) {
        window.setGeometry(free);
    }
    Settle(400);
    // Larger than its tile, the compositor would cut the window off where
    // nothing scrolls to.
    const QSize room = tiled ? QSize(free.width() / 2, free.height()) : free.size();
    ASSERT_LE(window.width(), room.width());
    ASSERT_LE(window.height(), room.height());
    if (tiled) {
        EXPECT_EQ(neighbour.width() + window.width(), free.width()) << "not tiled side by side";
    }

    QScrollArea* content = window.ContentArea();
    std::vector<QWidget*> wanted = {
        window.ChooseButton(), window.CropButton(), window.RemoveButton(), window.UndoButton(),
        window.RedoButton(),   window.SaveButton(), window.PlayButton()};
    for (int place = 0; place < PlaceCount; ++place) {
        wanted.push_back(window.Tile(place));
    }
    for (QWidget* widget : wanted) {
        SCOPED_TRACE(widget->accessibleName().isEmpty() ? widget->objectName().toStdString()
                                                        : widget->accessibleName().toStdString());
        window.PlacesArea()->ensureWidgetVisible(widget, 0, 0);
        content->ensureWidgetVisible(widget, 0, 0);
        Settle(40);
        EXPECT_TRUE(Whole(widget));
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << "squeezed";
    }
}

} // namespace
} // namespace tandolo
