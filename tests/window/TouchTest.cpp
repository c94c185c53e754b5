// Touch on the real window, through the platform window as a touch screen
// delivers it: which clicks the game gets from which fingers, at the
// window's own size and scaled to twice it.
#include "window/BoxWatcher.h"
#include "window/FieldGrid.h"
#include "window/FormTestFixture.h"
#include "window/PictureField.h"
#include "window/TouchTaps.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPointingDevice>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tandolo {
namespace {

using test::BoxWatcher;
using test::FormFixture;

QPointingDevice* TouchScreen() {
    static QPointingDevice* const device =
        QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

// A spot on the bare face below the board, where a hand rests.
constexpr QPoint FaceSpot{300, 432};

// The window, its fields' clicks recorded in order, and fingers put on it
// in board pixels, whatever the window's size.
class TouchFixture : public FormFixture {
protected:
    void Show(QSize size) {
        Form1& form = MakeForm();
        form.resize(size);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        window_ = form.windowHandle();
        for (int n = 1; n <= 32; ++n) {
            QObject::connect(form.Picture(n), &PictureField::clicked, &form,
                             [this, n] { clicks_.push_back(n); });
        }
        sequence_ = std::make_unique<QTest::QTouchEventSequence>(
            QTest::touchEvent(window_, TouchScreen(), false));
    }

    // A board point, in the window.
    QPoint At(QPoint board) const {
        const BoardScale& scale = form_->Scale();
        return scale.offset + QPointF(board * scale.factor).toPoint();
    }
    static QPoint Centre(int n) { return FieldRect(static_cast<std::int16_t>(n)).center(); }

    // Commits the fingers changed since the last one; the others rest.
    void Commit() {
        for (const int id : down_) {
            if (!changed_.contains(id)) {
                sequence_->stationary(id);
            }
        }
        changed_.clear();
        sequence_->commit();
    }
    void Press(int id, QPoint board) {
        sequence_->press(id, At(board), window_);
        down_.insert(id);
        changed_.insert(id);
    }
    void Move(int id, QPoint board) {
        sequence_->move(id, At(board), window_);
        changed_.insert(id);
    }
    void Release(int id, QPoint board) {
        sequence_->release(id, At(board), window_);
        down_.erase(id);
        changed_.insert(id);
    }
    void Tap(QPoint board) {
        Press(9, board);
        Commit();
        Release(9, board);
        Commit();
    }

    QWindow* window_ = nullptr;
    std::vector<int> clicks_;
    std::unique_ptr<QTest::QTouchEventSequence> sequence_;
    std::set<int> down_;
    std::set<int> changed_;
};

// A script of fingers: "p1:9" puts finger 1 on field 9, "m1:9+20" moves it
// 20 pixels right of the field's centre, "r1:9" lifts it, "face" is the bare
// face below the board, "w500" waits half a second, and steps joined by "&"
// come in one event.
struct TouchCase {
    const char* name;
    const char* script;
    std::vector<int> clicks;
};

void PrintTo(const TouchCase& row, std::ostream* out) {
    *out << row.name;
}

const TouchCase touchCases[] = {
    {"Tap", "p0:9 r0:9", {9}},
    {"SlideOf20Pixels", "p0:9-10 m0:9 m0:9+10 r0:9+10", {9}},
    {"SlideOf60Pixels", "p0:9-30 m0:9 m0:9+30 r0:9+30", {}},
    {"SlideOntoAnotherField", "p0:9 m0:10 r0:10", {}},
    {"OnTheFaceOnly", "p0:face r0:face", {}},
    {"PalmOnTheFaceWhileTwoTaps", "p0:face p1:9 r1:9 p2:20 r2:20 r0:face", {9, 20}},
    {"HandRestingOnAFieldWhileATap", "p0:1 p1:9 r1:9 w300 r0:1", {9, 1}},
    {"LongPress", "p0:9 w1500 r0:9", {9}},
    {"TwoFingersOnTwoFields", "p0:9 w100 p1:20 r0:9 w100 r1:20", {9, 20}},
    {"TwoFingersInTheOrderTheyEnd", "p0:9 p1:20 r1:20 w100 r0:9", {20, 9}},
    {"TwoFingersLiftedTogether", "p0:9 p1:20 r0:9&r1:20", {9, 20}},
    {"DoubleTap", "p0:9 r0:9 w80 p0:9 r0:9", {9, 9}},
};

struct WindowSize {
    const char* name;
    QSize size;
};

void PrintTo(const WindowSize& row, std::ostream* out) {
    *out << row.name;
}

class TouchCases : public TouchFixture,
                   public ::testing::WithParamInterface<std::tuple<TouchCase, WindowSize>> {
protected:
    QPoint Where(const std::string& spot) const {
        if (spot == "face") {
            return FaceSpot;
        }
        std::size_t used = 0;
        const int field = std::stoi(spot, &used);
        const int dx = used < spot.size() ? std::stoi(spot.substr(used)) : 0;
        return Centre(field) + QPoint(dx, 0);
    }

    void Play(const std::string& script) {
        std::istringstream steps(script);
        std::string step;
        while (steps >> step) {
            if (step[0] == 'w') {
                QTest::qWait(std::stoi(step.substr(1)));
                continue;
            }
            std::istringstream actions(step);
            std::string action;
            while (std::getline(actions, action, '&')) {
                const int id = std::stoi(action.substr(1));
                const QPoint at = Where(action.substr(action.find(':') + 1));
                switch (action[0]) {
                case 'p':
                    Press(id, at);
                    break;
                case 'm':
                    Move(id, at);
                    break;
                default:
                    Release(id, at);
                    break;
                }
            }
            Commit();
        }
    }
};

// Turns the game counts: each second click on another field is an attempt.
int Attempts(const std::vector<int>& clicks) {
    int attempts = 0;
    int first = 0;
    for (const int n : clicks) {
        if (first == 0) {
            first = n;
        } else if (n != first) {
            ++attempts;
            first = 0;
        }
    }
    return attempts;
}

TEST_P(TouchCases, GiveTheGameTheClicksOfTheirTaps) {
    const auto& [row, window] = GetParam();
    Show(window.size);
    ASSERT_FALSE(HasFatalFailure());
    Play(row.script);
    EXPECT_EQ(clicks_, row.clicks);
    EXPECT_EQ(form_->GameLogic().State().Attempts, Attempts(row.clicks));
}

INSTANTIATE_TEST_SUITE_P(Fingers, TouchCases,
                         ::testing::Combine(::testing::ValuesIn(touchCases),
                                            ::testing::Values(WindowSize{"OwnSize", {719, 438}},
                                                              WindowSize{"Doubled", {1438, 876}})),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "_" +
                                    std::get<1>(row.param).name;
                         });

// The rule itself, with contact sizes, which QTest's touch points cannot
// carry: a field is 84 pixels wide here.
struct ContactCase {
    const char* name;
    QSizeF atStart;
    QPointF slide;
    QSizeF atMove;
    bool taps;
};

void PrintTo(const ContactCase& row, std::ostream* out) {
    *out << row.name;
}

class Contacts : public ::testing::TestWithParam<ContactCase> {};

TEST_P(Contacts, TapOnlyWhenFingerSizedAndNotWandering) {
    const ContactCase& row = GetParam();
    TouchTaps taps;
    const QPointF start(50, 50);
    taps.Begin(1, 7, start, row.atStart, 84.0);
    taps.Move(1, start + row.slide, row.atMove);
    EXPECT_EQ(taps.End(1, 7, start + row.slide), row.taps ? 7 : 0);
    EXPECT_EQ(taps.End(1, 7, start + row.slide), 0) << "a point ends once";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Contacts,
    ::testing::Values(ContactCase{"SizeNotReported", {}, {}, {}, true},
                      ContactCase{"Fingertip", {12, 14}, {}, {12, 14}, true},
                      ContactCase{"AsWideAsAField", {84, 40}, {}, {84, 40}, true},
                      ContactCase{"Palm", {120, 70}, {}, {120, 70}, false},
                      ContactCase{"FingerFlattenedToAPalm", {12, 14}, {}, {90, 95}, false},
                      ContactCase{"SlideOfHalfAField", {}, {42, 0}, {}, true},
                      ContactCase{"SlideOfMoreThanHalf", {}, {30, 30}, {}, false}),
    [](const ::testing::TestParamInfo<ContactCase>& row) { return std::string(row.param.name); });

TEST(TouchTapsBookkeeping, FingersLiftedUnseenAreForgotten) {
    TouchTaps taps;
    taps.Begin(1, 7, {50, 50}, {}, 84.0);
    taps.Begin(2, 9, {150, 50}, {}, 84.0);
    taps.KeepOnly({2});
    EXPECT_EQ(taps.End(1, 7, {50, 50}), 0);
    EXPECT_EQ(taps.End(2, 9, {150, 50}), 9);
}

class TouchControls : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Show({719, 438});
    }
    QPoint CentreOf(QWidget* control) const { return control->geometry().center(); }
};

// A finger works the buttons, options and check box once each, as the mouse
// does, while a hand rests on the face.
TEST_F(TouchControls, WorkTheButtonsOptionsAndCheckBoxOnceEachBesideARestingHand) {
    const WindowControls& controls = form_->Controls();
    Press(0, FaceSpot);
    Commit();
    Tap(CentreOf(controls.check1));
    EXPECT_TRUE(controls.check1->isChecked()) << "the check box was toggled twice or not at all";
    Tap(CentreOf(controls.option1));
    EXPECT_TRUE(controls.option1->isChecked());
    EXPECT_FALSE(controls.option2->isChecked());
    Tap(CentreOf(form_->Command1()));
    for (int n = 17; n <= 32; ++n) {
        EXPECT_TRUE(form_->Picture(n)->isHidden()) << n;
    }
    EXPECT_EQ(form_->GameLogic().State().OpenGame, 1);
    EXPECT_TRUE(clicks_.empty());
}

TEST_F(TouchControls, AFingerSlidOffAButtonDoesNotPressIt) {
    const QPoint button = CentreOf(form_->Command1());
    Press(0, button);
    Commit();
    Move(0, Centre(1));
    Commit();
    Release(0, Centre(1));
    Commit();
    EXPECT_FALSE(form_->Picture(17)->isHidden()) << "a new game was dealt";
    EXPECT_TRUE(clicks_.empty());
}

// Under a box the window takes no finger; the box's own button does.
TEST_F(TouchControls, UnderABoxFieldsAndButtonsTakeNoTapAndTheBoxTakesOne) {
    const GameState& state = form_->GameLogic().State();
    bool checked = false;
    BoxWatcher watcher([&](QMessageBox& box) {
        Tap(Centre(1));
        Tap(CentreOf(form_->Command2()));
        EXPECT_EQ(state.Phase, 0) << "a field opened under the box";
        checked = true;
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        QWindow* boxWindow = box.windowHandle();
        const QPoint centre = ok->mapTo(&box, ok->rect().center());
        QTest::touchEvent(boxWindow, TouchScreen()).press(0, centre, boxWindow);
        QTest::touchEvent(boxWindow, TouchScreen()).release(0, centre, boxWindow);
        if (box.isVisible()) {
            ADD_FAILURE() << "a tap on the box's button did not close it";
            box.done(0);
        }
    });
    form_->Command2_Click();
    EXPECT_TRUE(checked);
    EXPECT_EQ(watcher.titles.size(), 4U) << "a tap under a box opened the pages again";
    EXPECT_TRUE(clicks_.empty());
}

// The pause after a found pair handles no event; a tap that comes during it
// is a click after it, on the board the pair has left.
TEST_F(TouchControls, ATapDuringThePauseAfterAPairIsAClickAfterIt) {
    const GameState& state = form_->GameLogic().State();
    int first = 0;
    int second = 0;
    for (int a = 1; a <= 32 && second == 0; ++a) {
        for (int b = a + 1; b <= 32; ++b) {
            if (state.Board[static_cast<std::size_t>(a)] ==
                state.Board[static_cast<std::size_t>(b)]) {
                first = a;
                second = b;
                break;
            }
        }
    }
    ASSERT_NE(second, 0);
    const int third = first == 1 ? (second == 2 ? 3 : 2) : 1;
    bool pairGoneAtThird = false;
    QObject::connect(form_->Picture(third), &PictureField::clicked, form_.get(), [&] {
        pairGoneAtThird = form_->Picture(first)->isHidden() && form_->Picture(second)->isHidden();
    });

    Tap(Centre(first));
    std::atomic<bool> sent = false;
    QElapsedTimer clock;
    // Another thread stands in for the window system, which queues the
    // finger while the game's thread sleeps.
    std::thread finger([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const QPoint at = At(Centre(third));
        QTest::QTouchEventSequence tap = QTest::touchEvent(window_, TouchScreen(), false);
        tap.press(7, at, window_).commit(false);
        tap.release(7, at, window_).commit(false);
        sent = true;
    });
    clock.start();
    Tap(Centre(second));
    const qint64 paused = clock.elapsed();
    while (!sent) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    finger.join();
    QCoreApplication::processEvents();

    EXPECT_GE(paused, 1900) << "the pair was not followed by the pause";
    EXPECT_EQ(clicks_, (std::vector<int>{first, second, third}));
    EXPECT_TRUE(pairGoneAtThird);
    EXPECT_EQ(state.Phase, 1);
    EXPECT_EQ(state.FirstIndex, third);
}

} // namespace
} // namespace tandolo
