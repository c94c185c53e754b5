// The crop editor driven as a parent drives it, by keyboard and by mouse,
// checked on the picture it makes from a scene whose quadrants have colours
// of their own: each move, size and turn shows in the picture's pixels.
#include "maker/crop/CropEditor.h"

#include "maker/crop/CropView.h"
#include "support/PhotoFiles.h"

#include <QApplication>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace tandolo {
namespace {

using test::Scene;

// Scene({1200, 800}): the centred square is x 200..1000 and the quadrants
// are 400 pixels wide; left and right of it the scene is magenta.
constexpr QSize SceneSize(1200, 800);
constexpr QRgb Red = qRgb(230, 20, 20);
constexpr QRgb Green = qRgb(20, 200, 20);
constexpr QRgb Blue = qRgb(20, 20, 230);
constexpr QRgb Yellow = qRgb(240, 220, 20);

class CropEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor_ = std::make_unique<CropEditor>(QStringLiteral("a"), Scene(SceneSize), PhotoCrop{});
        QObject::connect(editor_.get(), &CropEditor::PictureChanged,
                         [this](const QImage& picture) { emitted_ = picture; });
        editor_->resize(900, 600);
        editor_->show();
        editor_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor_.get()));
        view_ = editor_->View();
    }

    void Keys(Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(view_, key, modifiers);
        }
    }

    // Where a point of the turned photo is drawn.
    QPoint OnScreen(QPointF photo) const {
        const QRectF shown = view_->PhotoOnScreen();
        const double scale =
            shown.width() / TurnedSize(SceneSize, view_->Crop().quarterTurns).width();
        return (shown.topLeft() + photo * scale).toPoint();
    }

    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(view_, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(view_, from + (to - from) * step / 4);
        }
        QTest::mouseRelease(view_, Qt::LeftButton, Qt::NoModifier, to);
    }

    std::unique_ptr<CropEditor> editor_;
    CropView* view_ = nullptr;
    QImage emitted_;
};

TEST_F(CropEditorTest, KeysMoveResizeAndTurnTheSquareAndThePictureFollows) {
    EXPECT_TRUE(test::ShowsScene(editor_->Picture(), 0)) << "the largest centred square";
    EXPECT_EQ(editor_->Crop(), PhotoCrop{});
    EXPECT_TRUE(view_->hasFocus());

    // Zoomed in, a smaller square around the centre: still a quarter of each
    // quadrant.
    Keys(Qt::Key_Plus, 13);
    EXPECT_TRUE(test::ShowsScene(editor_->Picture(), 0));
    EXPECT_FALSE(editor_->Crop().square.isEmpty());
    // Into the red quadrant, by large and small steps.
    Keys(Qt::Key_Left, 2, Qt::ShiftModifier);
    Keys(Qt::Key_Left, 2);
    Keys(Qt::Key_Up, 2, Qt::ShiftModifier);
    Keys(Qt::Key_Up, 2);
    EXPECT_TRUE(test::ShowsOnly(editor_->Picture(), Red));
    EXPECT_EQ(emitted_, editor_->Picture()) << "the place is told each change";

    // The square turns with the photo, so it keeps to the same part.
    Keys(Qt::Key_R, 1);
    EXPECT_EQ(editor_->Crop().quarterTurns, 1);
    EXPECT_TRUE(test::ShowsOnly(editor_->Picture(), Red));
    // Far past the photo's right edge the square stops there, at the top of
    // the photo as it was; further down, in the green quadrant.
    Keys(Qt::Key_Right, 40, Qt::ShiftModifier);
    EXPECT_TRUE(test::ShowsOnly(editor_->Picture(), Red));
    Keys(Qt::Key_Down, 5, Qt::ShiftModifier);
    EXPECT_TRUE(test::ShowsOnly(editor_->Picture(), Green));

    QTest::mouseClick(editor_->CentreButton(), Qt::LeftButton);
    EXPECT_EQ(editor_->Crop(), (PhotoCrop{1, QRectF()}));
    EXPECT_TRUE(test::ShowsScene(editor_->Picture(), 1));
    Keys(Qt::Key_R, 2, Qt::ShiftModifier);
    EXPECT_TRUE(test::ShowsScene(editor_->Picture(), 3));
    QTest::mouseClick(editor_->TurnRightButton(), Qt::LeftButton);
    EXPECT_TRUE(test::ShowsScene(editor_->Picture(), 0));
    QTest::mouseClick(editor_->TurnLeftButton(), Qt::LeftButton);
    EXPECT_TRUE(test::ShowsScene(editor_->Picture(), 3));
    EXPECT_EQ(emitted_, editor_->Picture());
    // The buttons leave the keys with the photo.
    EXPECT_EQ(QApplication::focusWidget(), view_);
}

TEST_F(CropEditorTest, TheMouseDragsTheSquareAndItsCorner) {
    // The lower right corner dragged up and left: the upper left one stays,
    // so the square is the red quadrant's upper left part.
    const QRectF square = view_->SquareOnScreen();
    Drag(square.bottomRight().toPoint(), OnScreen({200 + 360, 360}));
    EXPECT_TRUE(test::ShowsOnly(editor_->Picture(), Red));
    EXPECT_NEAR(view_->SquareOnScreen().width(), OnScreen({360, 0}).x() - OnScreen({0, 0}).x(),
                2.0);

    // Dragged by its middle into the yellow quadrant.
    Drag(view_->SquareOnScreen().center().toPoint(), OnScreen({800, 600}));
    EXPECT_TRUE(test::ShowsOnly(editor_->Picture(), Yellow));

    // A click beside it brings it there: the blue quadrant.
    QTest::mouseClick(view_, Qt::LeftButton, Qt::NoModifier, OnScreen({400, 600}));
    EXPECT_TRUE(test::ShowsOnly(editor_->Picture(), Blue));

    // A corner dragged far out stops at the photo's edge, while the opposite
    // corner stays where it was.
    Drag(view_->SquareOnScreen().topRight().toPoint(), OnScreen({1300, -300}));
    EXPECT_EQ(CropSquare(editor_->Crop(), SceneSize), QRect(220, 0, 780, 780));

    // The wheel turned forward zooms in: a smaller square around its middle.
    const QPointF middle = view_->SquareOnScreen().center();
    QWheelEvent wheel(middle, view_->mapToGlobal(middle), QPoint(), QPoint(0, 120 * 5),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_, &wheel);
    EXPECT_LT(view_->SquareOnScreen().width(), OnScreen({800, 0}).x() - OnScreen({0, 0}).x());
    EXPECT_NEAR(view_->SquareOnScreen().center().x(), middle.x(), 1.5);
    EXPECT_EQ(emitted_, editor_->Picture());
}

// Fingers come as touches to the view, not as Qt's mouse from the first:
// one drags the square or a corner as the mouse does, two pinch it smaller or
// spread it larger and carry it along.
TEST_F(CropEditorTest, FingersDragTheSquareAndItsCornerAndTwoPinchIt) {
    static QPointingDevice* const screen =
        QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    QWindow* window = editor_->windowHandle();
    const auto at = [&](QPointF onView) { return view_->mapTo(editor_.get(), onView.toPoint()); };
    const auto slide = [&](QPointF from, QPointF to) {
        QTest::touchEvent(window, screen).press(0, at(from), window);
        for (int step = 1; step <= 4; ++step) {
            QTest::touchEvent(window, screen).move(0, at(from + (to - from) * step / 4), window);
        }
        QTest::touchEvent(window, screen).release(0, at(to), window);
    };

    // A finger a little beside the lower right corner still takes it.
    const QRectF square = view_->SquareOnScreen();
    slide(square.bottomRight() + QPointF(12, 12), OnScreen({200 + 360, 360}) + QPoint(12, 12));
    EXPECT_TRUE(test::ShowsOnly(editor_->Picture(), Red));
    slide(view_->SquareOnScreen().center(), OnScreen({800, 600}));
    EXPECT_TRUE(test::ShowsOnly(editor_->Picture(), Yellow));
    const QRect before = CropSquare(editor_->Crop(), SceneSize);

    // Two fingers spread to twice their distance: twice the side, the same
    // middle.
    const QPointF middle = view_->SquareOnScreen().center();
    QTest::touchEvent(window, screen)
        .press(0, at(middle - QPointF(30, 0)), window)
        .press(1, at(middle + QPointF(30, 0)), window);
    QTest::touchEvent(window, screen)
        .move(0, at(middle - QPointF(45, 0)), window)
        .move(1, at(middle + QPointF(45, 0)), window);
    QTest::touchEvent(window, screen)
        .move(0, at(middle - QPointF(60, 0)), window)
        .move(1, at(middle + QPointF(60, 0)), window);
    const QRect spread = CropSquare(editor_->Crop(), SceneSize);
    EXPECT_NEAR(spread.width(), 2 * before.width(), 8);
    EXPECT_NEAR(QRectF(spread).center().x(), QRectF(before).center().x(), 8);
    // Pinched to half the first distance and carried left: half the side.
    QTest::touchEvent(window, screen)
        .move(0, at(middle - QPointF(115, 0)), window)
        .move(1, at(middle - QPointF(85, 0)), window);
    QTest::touchEvent(window, screen)
        .release(0, at(middle - QPointF(115, 0)), window)
        .release(1, at(middle - QPointF(85, 0)), window);
    const QRect pinched = CropSquare(editor_->Crop(), SceneSize);
    EXPECT_NEAR(pinched.width(), before.width() / 2, 8);
    EXPECT_LT(pinched.center().x(), before.center().x() - 100);
    EXPECT_EQ(emitted_, editor_->Picture());
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    QDialog::DialogCode result;
};

class CropEditorKey : public CropEditorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CropEditorKey, EndsTheDialog) {
    const KeyCase& c = GetParam();
    CropEditor editor(QStringLiteral("b"), Scene(SceneSize), PhotoCrop{2, QRectF()});
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(test::ShowsScene(editor.Picture(), 2)) << "opens with the crop it was given";
    // After a turn by the button, the keys still reach the dialog.
    QTest::mouseClick(editor.TurnRightButton(), Qt::LeftButton);
    QTest::keyClick(editor.View(), c.key);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), c.result);
    EXPECT_EQ(editor.Crop().quarterTurns, 3);
}

INSTANTIATE_TEST_SUITE_P(
    CropEditor, CropEditorKey,
    ::testing::Values(KeyCase{"ReturnAccepts", Qt::Key_Return, QDialog::Accepted},
                      KeyCase{"EscapeCancels", Qt::Key_Escape, QDialog::Rejected}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tandolo
