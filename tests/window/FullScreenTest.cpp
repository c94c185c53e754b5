// The scale the board is drawn at for a size of window, when the window goes
// full screen by itself, and the keys that switch full screen.
#include "window/BoardScale.h"
#include "window/FieldGrid.h"
#include "window/FormTestFixture.h"
#include "window/PictureField.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <ostream>

namespace tandolo {
namespace {

struct ScaleCase {
    const char* name;
    QSize area;
    double factor;
    QPoint offset;
};

void PrintTo(const ScaleCase& row, std::ostream* out) {
    *out << row.name;
}

class BoardScales : public ::testing::TestWithParam<ScaleCase> {};

// Whole factors from 2 up keep pictures crisp; below 2 the board takes all
// the room there is, and it is centred on the face.
TEST_P(BoardScales, AreTheLargestThatFitCentred) {
    const ScaleCase& row = GetParam();
    const BoardScale scale = FitBoard(row.area);
    EXPECT_NEAR(scale.factor, row.factor, 1e-4);
    EXPECT_EQ(scale.offset, row.offset);
    EXPECT_EQ(scale.IsWhole(), row.factor == std::floor(row.factor));
    const QRect board = scale.Map(QRect(QPoint(), BoardSize));
    EXPECT_TRUE(QRect(QPoint(), row.area).contains(board));
    // Centred: the margins differ by a pixel at most.
    EXPECT_LE(std::abs(board.left() - (row.area.width() - board.right() - 1)), 1);
    EXPECT_LE(std::abs(board.top() - (row.area.height() - board.bottom() - 1)), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, BoardScales,
    ::testing::Values(ScaleCase{"OwnSize", {719, 438}, 1.0, {0, 0}},
                      ScaleCase{"Display800x480", {800, 480}, 480.0 / 438, {6, 0}},
                      ScaleCase{"Display1024x600", {1024, 600}, 600.0 / 438, {19, 0}},
                      ScaleCase{"Display1280x720", {1280, 720}, 720.0 / 438, {49, 0}},
                      ScaleCase{"Display1920x1080Crisp", {1920, 1080}, 2.0, {241, 102}},
                      ScaleCase{"Display3840x2160Crisp", {3840, 2160}, 4.0, {482, 204}},
                      ScaleCase{"JustUnderTwice", {1437, 876}, 1437.0 / 719, {0, 0}},
                      ScaleCase{"Wider", {900, 438}, 1.0, {90, 0}},
                      ScaleCase{"Smaller", {360, 300}, 360.0 / 719, {0, 40}}),
    [](const ::testing::TestParamInfo<ScaleCase>& row) { return std::string(row.param.name); });

struct FitCase {
    const char* name;
    QSize available;
    bool fits;
};

void PrintTo(const FitCase& row, std::ostream* out) {
    *out << row.name;
}

class WindowFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitting, LeavesRoomForFrameAndPanel) {
    EXPECT_EQ(WindowFits(GetParam().available), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFitting,
                         ::testing::Values(FitCase{"Display800x480", {800, 480}, false},
                                           FitCase{"Display800x480WithPanel", {800, 444}, false},
                                           FitCase{"Display1024x600WithPanel", {1024, 568}, true},
                                           FitCase{"JustEnough", {735, 518}, true},
                                           FitCase{"OnePixelTooNarrow", {734, 518}, false},
                                           FitCase{"OnePixelTooLow", {735, 517}, false}),
                         [](const ::testing::TestParamInfo<FitCase>& row) {
                             return std::string(row.param.name);
                         });

using FullScreen = test::ShownFormFixture;

void Press(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
    QCoreApplication::processEvents();
}

// F11 switches full screen on and off from whatever has the focus; Escape
// leaves it and does nothing else.
TEST_F(FullScreen, F11SwitchesItAndEscapeLeavesIt) {
    const QSize screen = form_->screen()->geometry().size();
    const GameState& state = form_->GameLogic().State();
    Press(Qt::Key_Escape);
    EXPECT_FALSE(form_->isFullScreen());
    EXPECT_EQ(form_->size(), BoardSize);

    Press(Qt::Key_F11);
    ASSERT_TRUE(form_->isFullScreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->size() == screen; }));
    EXPECT_EQ(form_->Scale(), FitBoard(screen));
    // The mouse finds the fields at their scaled places.
    const QRect field = form_->Picture(20)->geometry();
    EXPECT_EQ(field, form_->Scale().Map(FieldRect(20)));
    QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, field.center());
    EXPECT_EQ(state.FirstIndex, 20);
    Press(Qt::Key_F11);
    EXPECT_FALSE(form_->isFullScreen());

    Press(Qt::Key_F11);
    ASSERT_TRUE(form_->isFullScreen());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(form_->isFullScreen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->size() == BoardSize; }));
    EXPECT_EQ(form_->Scale(), BoardScale{});
    EXPECT_EQ(state.FirstIndex, 20) << "Escape did more than leave full screen";
    EXPECT_TRUE(form_->isVisible());
}

} // namespace
} // namespace tandolo
