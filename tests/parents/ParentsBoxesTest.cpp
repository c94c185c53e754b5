// The parents' pages in real message boxes over the real window.
#include "parents/ParentsPages.h"
#include "support/FakeWindow.h"
#include "support/OpenMessageBox.h"
#include "window/Form1.h"
#include "window/FormTestFixture.h"
#include "window/PictureField.h"
#include "window/TickTimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tandolo {
namespace {

enum class Closing { OkButton, Escape, CloseButton };

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttons = 0;
    bool okButton = false;
    // Height of the text as the box's label lays it out, and with no wrapping.
    int wrappedHeight = -1;
    int unwrappedHeight = -2;
};

SeenBox Look(QMessageBox* box) {
    SeenBox seen{box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                 box->button(QMessageBox::Ok) != nullptr};
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == box->text()) {
            const QFontMetrics metrics(label->font());
            const int width = label->contentsRect().width();
            seen.wrappedHeight =
                metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, box->text())
                    .height();
            seen.unwrappedHeight =
                metrics.boundingRect(QRect(0, 0, 100000, 10000), 0, box->text()).height();
        }
    }
    return seen;
}

// Waits for each message box, notes what it shows and closes it in the
// next of the given ways. A box that does not close gets closed by force after
// a few seconds, so a fault fails the test instead of hanging it.
class BoxCloser final : public QObject {
public:
    explicit BoxCloser(std::vector<Closing> ways) : ways_(std::move(ways)) {
        connect(&timer_, &QTimer::timeout, this, &BoxCloser::Poll);
        timer_.start(10);
    }

    std::vector<SeenBox> seen;
    int forced = 0;

private:
    void Poll() {
        QMessageBox* box = test::OpenMessageBox();
        if (box == nullptr) {
            return;
        }
        if (box == current_.data()) {
            if (++polls_ > 500) {
                ++forced;
                box->done(0);
            }
            return;
        }
        current_ = box;
        polls_ = 0;
        seen.push_back(Look(box));
        Close(box, ways_[(seen.size() - 1) % ways_.size()]);
    }

    static void Close(QMessageBox* box, Closing way) {
        switch (way) {
        case Closing::OkButton:
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            break;
        case Closing::Escape:
            // As typed: to the widget that has the focus inside the box.
            QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box,
                            Qt::Key_Escape);
            break;
        case Closing::CloseButton:
            // The same close request the title bar's button makes.
            box->windowHandle()->close();
            break;
        }
    }

    std::vector<Closing> ways_;
    QTimer timer_;
    QPointer<QMessageBox> current_;
    int polls_ = 0;
};

class FormInTempDir : public test::FormInEmptyFolder {
protected:
    void SetUp() override {
        FormInEmptyFolder::SetUp();
        MakeForm();
    }
};

struct ClosingCase {
    const char* name;
    std::vector<Closing> ways;
};

void PrintTo(const ClosingCase& row, std::ostream* out) {
    *out << row.name;
}

class ParentsBoxes : public FormInTempDir, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ParentsBoxes, EachWayOfClosingBringsUpTheNextPage) {
    // The texts as the pages hand them to the window.
    test::FakeWindow fake;
    Command2_Click(fake);
    std::vector<QString> handed;
    for (const std::string& call : fake.Calls()) {
        handed.push_back(QString::fromStdString(call.substr(call.find(" | ") + 3)));
    }
    ASSERT_EQ(handed.size(), 4U);

    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    BoxCloser closer(GetParam().ways);
    form_->Command2_Click();

    EXPECT_EQ(closer.forced, 0) << "a box did not close the requested way";
    EXPECT_EQ(test::OpenMessageBox(), nullptr);
    ASSERT_EQ(closer.seen.size(), 4U);
    const int lineCounts[] = {15, 13, 18, 3};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        const SeenBox& box = closer.seen[k];
        EXPECT_EQ(box.title, QStringLiteral("Hinweise für die Eltern (%1)").arg(k + 1));
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_EQ(box.buttons, 1);
        EXPECT_TRUE(box.okButton);
        // Every carriage return is shown as a line break, and nothing else changes.
        EXPECT_FALSE(box.text.contains(QLatin1Char('\r')));
        EXPECT_EQ(box.text.count(QLatin1Char('\n')), lineCounts[k]);
        EXPECT_EQ(box.text, QString(handed[k]).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        // No line is wrapped on top of that.
        EXPECT_EQ(box.wrappedHeight, box.unwrappedHeight);
    }
    EXPECT_TRUE(closer.seen[0].text.startsWith(QStringLiteral("Liebe Eltern,\n")));
    EXPECT_TRUE(closer.seen[2].text.contains(QStringLiteral("\n machen")));
}

INSTANTIATE_TEST_SUITE_P(Ways, ParentsBoxes,
                         ::testing::Values(ClosingCase{"OkButton", {Closing::OkButton}},
                                           ClosingCase{"Escape", {Closing::Escape}},
                                           ClosingCase{"CloseButton", {Closing::CloseButton}},
                                           ClosingCase{"Mixed",
                                                       {Closing::Escape, Closing::CloseButton,
                                                        Closing::OkButton, Closing::CloseButton}}),
                         [](const ::testing::TestParamInfo<ClosingCase>& row) {
                             return std::string(row.param.name);
                         });

// Everything of the game and the window the pages could touch, one line each.
std::vector<std::string> Snapshot(Form1& form) {
    std::vector<std::string> lines;
    const auto add = [&lines](const std::string& name, const auto& value) {
        lines.push_back(name + "=" + std::to_string(value));
    };
    const GameState& state = form.GameLogic().State();
    for (std::size_t k = 0; k < state.Board.size(); ++k) {
        add("Board" + std::to_string(k), state.Board[k]);
    }
    for (std::size_t m = 0; m < state.MotifFiles.size(); ++m) {
        lines.push_back("MotifFiles" + std::to_string(m) + "=" + state.MotifFiles[m]);
    }
    add("Phase", state.Phase);
    add("OpenGame", state.OpenGame);
    add("Attempts", state.Attempts);
    add("Hits", state.Hits);
    add("FirstIndex", state.FirstIndex);
    add("FirstField", reinterpret_cast<std::uintptr_t>(state.FirstField));
    add("SecondField", reinterpret_cast<std::uintptr_t>(state.SecondField));
    for (int n = 1; n <= 32; ++n) {
        const PictureField* field = form.Picture(n);
        const std::string name = "Picture" + std::to_string(n);
        add(name + ".hidden", field->isHidden());
        add(name + ".border", field->BorderStyle());
        // The same image object: the pages load no picture.
        add(name + ".picture", field->Picture().cacheKey());
    }
    const WindowControls& controls = form.Controls();
    lines.push_back("Label1=" + controls.label1->text().toStdString());
    lines.push_back("Label2=" + controls.label2->text().toStdString());
    lines.push_back("Label3=" + controls.label3->text().toStdString());
    add("Label3.foreColor", form.Operations().GetLabelForeColor(Label::Label3));
    add("Check1", controls.check1->isChecked());
    add("Option1", controls.option1->isChecked());
    add("Option2", controls.option2->isChecked());
    for (const TickTimer* timer : {controls.timer1, controls.timer2}) {
        const std::string name = timer->objectName().toStdString();
        add(name + ".interval", timer->Interval());
        add(name + ".enabled", timer->Enabled());
        add(name + ".running", timer->Running());
    }
    return lines;
}

using ParentsPagesInGame = FormInTempDir;

TEST_F(ParentsPagesInGame, ShowingThePagesChangesNothingOfTheGame) {
    Form1& form = *form_;
    // A game in progress: an unequal pair waits for its cover-up, and the
    // player has changed both choices without dealing again.
    const GameState& state = form.GameLogic().State();
    std::int16_t other = 2;
    while (state.Board[static_cast<std::size_t>(other)] == state.Board[1]) {
        ++other;
    }
    form.Picture_Click(1);
    form.Picture_Click(other);
    ASSERT_EQ(state.Phase, 2);
    ASSERT_TRUE(form.Controls().timer1->Running());
    form.Controls().check1->setChecked(true);
    form.Controls().option1->setChecked(true);
    // Long periods, so that no tick can come while the pages are open on a
    // slow machine: a tick would change the game by itself.
    form.Operations().SetTimerInterval(Timer::Timer1, 3'600'000);
    form.Operations().SetTimerInterval(Timer::Timer2, 3'600'000);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const std::vector<std::string> before = Snapshot(form);

    BoxCloser closer({Closing::OkButton});
    form.Command2_Click();

    ASSERT_EQ(closer.seen.size(), 4U);
    const std::vector<std::string> after = Snapshot(form);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < after.size(); ++k) {
        EXPECT_EQ(after[k], before[k]);
    }
}

} // namespace
} // namespace tandolo
