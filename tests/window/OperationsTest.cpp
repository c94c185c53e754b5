// The values the window operations take and give.
#include "window/FormTestFixture.h"
#include "window/PictureField.h"
#include "window/SystemColors.h"
#include "window/TickTimer.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTime>

namespace tandolo {
namespace {

using test::ShownFormFixture;

class Operations : public ShownFormFixture {
protected:
    WindowOperations& Ops() { return form_->Operations(); }
};

TEST_F(Operations, OptionValuesAreMinusOneWhileSelectedAndZeroOtherwise) {
    EXPECT_EQ(Ops().GetOptionValue(Option::Option2), -1);
    EXPECT_EQ(Ops().GetOptionValue(Option::Option1), 0);

    QTest::mouseClick(form_->Controls().option1, Qt::LeftButton);
    EXPECT_EQ(Ops().GetOptionValue(Option::Option2), 0);
    EXPECT_EQ(Ops().GetOptionValue(Option::Option1), -1);

    QTest::mouseClick(form_->Controls().option2, Qt::LeftButton);
    EXPECT_EQ(Ops().GetOptionValue(Option::Option2), -1);
    EXPECT_EQ(Ops().GetOptionValue(Option::Option1), 0);
}

TEST_F(Operations, CheckBoxValueIsZeroOrOneBothWays) {
    QCheckBox* box = form_->Controls().check1;
    EXPECT_EQ(Ops().GetCheckValue(CheckBox::Check1), 0);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(Ops().GetCheckValue(CheckBox::Check1), 1);
    Ops().SetCheckValue(CheckBox::Check1, 0);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(Ops().GetCheckValue(CheckBox::Check1), 0);
    Ops().SetCheckValue(CheckBox::Check1, 1);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(Ops().GetCheckValue(CheckBox::Check1), 1);
}

// The label gives back the code it was given, and draws in the colour the
// code stands for: a system colour of the palette or a plain 0x00BBGGRR.
TEST_F(Operations, LabelColourCodesComeBackUnchanged) {
    QLabel* label = form_->Controls().label3;
    const QPalette& palette = form_->palette();
    EXPECT_EQ(Ops().GetLabelForeColor(Label::Label3), 0x80000012U);
    const struct {
        std::uint32_t code;
        QColor shown;
    } codes[] = {
        {0x8000000EU, palette.color(QPalette::HighlightedText)},
        {0x80000014U, palette.color(QPalette::Light)},
        {0x80000017U, palette.color(QPalette::ToolTipText)},
        {0x80000012U, palette.color(QPalette::ButtonText)},
        {0x80000005U, palette.color(QPalette::Base)},
        {0x000000FFU, QColor(255, 0, 0)},
        {0x00FF0000U, QColor(0, 0, 255)},
        {0x00000000U, QColor(0, 0, 0)},
        {0x800000FFU, QColor()}, // no such index: any colour, same code back
        {0xFFFFFFFFU, QColor()},
    };
    for (const auto& [code, shown] : codes) {
        SCOPED_TRACE(code);
        Ops().SetLabelForeColor(Label::Label3, code);
        EXPECT_EQ(Ops().GetLabelForeColor(Label::Label3), code);
        if (shown.isValid()) {
            EXPECT_EQ(label->palette().color(QPalette::WindowText), shown);
        }
    }
}

TEST_F(Operations, CaptionReplacesTheWholeText) {
    Ops().SetLabelCaption(Label::Label2, "Treffer: 12");
    EXPECT_EQ(form_->Controls().label2->text(), QStringLiteral("Treffer: 12"));
    Ops().SetLabelCaption(Label::Label2, "");
    EXPECT_EQ(form_->Controls().label2->text(), QString());
    Ops().SetLabelCaption(Label::Label1, "Versuche: 3");
    EXPECT_EQ(form_->Controls().label1->text(), QStringLiteral("Versuche: 3"));
}

TEST_F(Operations, VisibilityFollowsTheTruthValue) {
    Field& field = Ops().FieldByNumber(31);
    auto& widget = static_cast<PictureField&>(field);
    EXPECT_EQ(widget.objectName(), QStringLiteral("Picture31"));
    Ops().SetFieldVisible(field, False);
    EXPECT_FALSE(widget.isVisible());
    Ops().SetFieldVisible(field, True);
    EXPECT_TRUE(widget.isVisible());
}

TEST_F(Operations, ClockGivesSecondsSinceMidnight) {
    const float before = static_cast<float>(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0F;
    const float seconds = Ops().ClockSeconds();
    EXPECT_GE(seconds, 0.0F);
    EXPECT_LT(seconds, 86400.0F);
    // Across midnight the clock starts again at 0.
    if (seconds >= before) {
        EXPECT_LT(seconds - before, 5.0F);
    }
}

TEST(TickTimers, TickOnlyWhileEnabledWithAnInterval) {
    TickTimer timer(QStringLiteral("Timer9"), true, nullptr);
    QSignalSpy ticks(&timer, &TickTimer::tick);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
    QTest::qWait(150);
    EXPECT_EQ(ticks.count(), 0) << "interval 0 never ticks";

    timer.SetInterval(20);
    EXPECT_TRUE(timer.Running());
    EXPECT_TRUE(ticks.wait(5000));
    EXPECT_TRUE(ticks.wait(5000));

    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    const auto stoppedAt = ticks.count();
    QTest::qWait(150);
    EXPECT_EQ(ticks.count(), stoppedAt);

    TickTimer off(QStringLiteral("Timer8"), false, nullptr);
    off.SetInterval(20);
    EXPECT_FALSE(off.Running());
}

} // namespace
} // namespace tandolo
