// A box over the window keeps the player's input away from the window, yet
// leaves it open to a close request, which ends the program whatever is open.
#include "support/OpenMessageBox.h"
#include "window/BoxWatcher.h"
#include "window/FormTestFixture.h"
#include "window/PictureField.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>

namespace tandolo {
namespace {

using test::BoxWatcher;
using test::ShownFormFixture;

class CloseRequest : public ShownFormFixture {
protected:
    // The window manager's close request, as the window receives it.
    void RequestClose() {
        QCloseEvent request;
        QApplication::sendEvent(form_->windowHandle(), &request);
    }
};

TEST_F(CloseRequest, WhileABoxIsOpenTheWindowTakesNoClicksOrKeys) {
    const GameState& state = form_->GameLogic().State();
    bool checked = false;
    BoxWatcher watcher([&](QMessageBox& box) {
        // Qt itself sees no modal window, or it would drop a close request.
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
        QTest::mouseClick(form_->Picture(1), Qt::LeftButton);
        QTest::keyClick(form_->Command1(), Qt::Key_Space);
        QTest::mouseClick(form_->Command2(), Qt::LeftButton);
        EXPECT_EQ(state.FirstField, nullptr) << "a field opened under the box";
        EXPECT_EQ(state.Phase, 0);
        checked = true;
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        if (box.isVisible()) {
            ADD_FAILURE() << "the box's own button did not close it";
            box.done(0);
        }
    });
    form_->Command2_Click();
    EXPECT_TRUE(checked);
    EXPECT_EQ(watcher.titles.size(), 4U) << "a click under a box opened the pages again";

    // With the boxes gone the window takes clicks as before.
    QTest::mouseClick(form_->Picture(1), Qt::LeftButton);
    EXPECT_NE(state.FirstField, nullptr);
}

TEST_F(CloseRequest, EndsTheProgramFromAParentsPageWithNoPageAfterIt) {
    BoxWatcher watcher([&](QMessageBox&) { RequestClose(); });
    QTimer::singleShot(0, form_.get(), [this] { form_->Command2_Click(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(watcher.titles, std::vector<QString>{QStringLiteral("Hinweise für die Eltern (1)")});
    EXPECT_EQ(test::OpenMessageBox(), nullptr);
}

TEST_F(CloseRequest, EndsTheProgramWithNoBoxOpen) {
    QTimer::singleShot(0, form_.get(), [this] { RequestClose(); });
    const BoxWatcher watcher([](QMessageBox&) { ADD_FAILURE() << "a box came up"; });
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
} // namespace tandolo
