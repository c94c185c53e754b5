// The real version notice on screen: its text colour follows the codes the
// flash sets, in whatever colours the current palette gives them; all labels
// follow a new colour scheme while the program runs.
#include "window/Form1.h"
#include "window/FormTestFixture.h"
#include "window/SystemColors.h"
#include "window/TickTimer.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace tandolo {
namespace {

int Distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Pixels within a third of the way from the text colour to the background:
// glyph cores, not antialiased edges or background.
int CountNear(const QImage& image, const QColor& colour, const QColor& background) {
    const int tolerance = std::min(24, Distance(colour, background) / 3);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Distance(image.pixelColor(x, y), colour) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

// The tests change the application's palette; the next test starts afresh.
class FormInTempDir : public test::FormInEmptyFolder {
protected:
    void TearDown() override {
        FormInEmptyFolder::TearDown();
        QApplication::setPalette(QPalette());
    }
};

using NoticeAfterStartUp = FormInTempDir;

TEST_F(NoticeAfterStartUp, TimerRunsWith1500AndTheNoticeHasButtonText) {
    Form1& form = MakeForm();
    EXPECT_EQ(form.Controls().timer2->Interval(), 1500);
    EXPECT_TRUE(form.Controls().timer2->Enabled());
    EXPECT_TRUE(form.Controls().timer2->Running());
    EXPECT_EQ(form.Operations().GetLabelForeColor(Label::Label3), ColorCode::ButtonText);
}

// One short line that the 377 x 17 label shows whole, in the font it has.
TEST_F(NoticeAfterStartUp, VersionNoticeFitsItsLabel) {
    Form1& form = MakeForm();
    const QLabel* label = form.Controls().label3;
    ASSERT_EQ(label->geometry(), QRect(160, 408, 377, 17));
    const QString text = label->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Tandolo")));
    EXPECT_TRUE(text.contains(QStringLiteral(TANDOLO_VERSION)));
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    const QFontMetrics metrics(label->font());
    EXPECT_LE(metrics.horizontalAdvance(text), label->contentsRect().width()) << text.toStdString();
    EXPECT_LE(metrics.height(), label->contentsRect().height());
}

struct PaletteCase {
    const char* name;
    // Colours for ButtonText, Light, ToolTipText, HighlightedText; an invalid
    // colour keeps the style's own.
    QColor buttonText, light, toolTipText, highlightedText;
};

void PrintTo(const PaletteCase& row, std::ostream* out) {
    *out << row.name;
}

class NoticeColours : public FormInTempDir, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(NoticeColours, EachTickRedrawsTheTextInTheColourOfItsCode) {
    const PaletteCase& row = GetParam();
    QPalette palette = QApplication::palette();
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::ButtonText, row.buttonText},
        {QPalette::Light, row.light},
        {QPalette::ToolTipText, row.toolTipText},
        {QPalette::HighlightedText, row.highlightedText}};
    for (const auto& [role, colour] : roles) {
        if (colour.isValid()) {
            palette.setColor(role, colour);
        }
    }
    QApplication::setPalette(palette);

    Form1& form = MakeForm();
    // The test ticks by hand; a real tick while the window comes up on a slow
    // machine would run ahead of it.
    form.Operations().SetTimerInterval(Timer::Timer2, 3'600'000);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.Operations().GetLabelForeColor(Label::Label3), ColorCode::ButtonText);
    QLabel* label = form.Controls().label3;
    const QColor background = label->palette().color(QPalette::Window);
    const auto onScreen = [&] {
        return form.screen()
            ->grabWindow(form.winId(), label->x(), label->y(), label->width(), label->height())
            .toImage();
    };

    // Each code in the colour of its matching palette role.
    const QPalette& shown = form.palette();
    const struct {
        std::uint32_t code;
        QColor colour;
    } sequence[] = {{ColorCode::ButtonText, shown.color(QPalette::ButtonText)},
                    {ColorCode::Highlight3D, shown.color(QPalette::Light)},
                    {ColorCode::InfoText, shown.color(QPalette::ToolTipText)},
                    {ColorCode::HighlightText, shown.color(QPalette::HighlightedText)}};
    for (const auto& [role, colour] : roles) {
        if (colour.isValid()) {
            ASSERT_EQ(shown.color(role), colour);
        }
    }

    QImage before = label->grab().toImage();
    ASSERT_GT(CountNear(before, sequence[0].colour, background), 10);
    for (std::size_t tick = 1; tick <= 3; ++tick) {
        SCOPED_TRACE(tick);
        const QColor& oldColour = sequence[tick - 1].colour;
        const QColor& newColour = sequence[tick].colour;
        ASSERT_TRUE(form.Controls().timer2->Running());

        form.Timer2_Timer();

        const std::uint32_t code = sequence[tick].code;
        EXPECT_EQ(form.Operations().GetLabelForeColor(Label::Label3), code);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), SystemColor(code, shown));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), newColour);

        // On the screen before any event is handled, and drawn again the same way.
        const QImage screen = onScreen();
        const QImage after = label->grab().toImage();
        for (const QImage& image : {screen, after}) {
            EXPECT_GT(CountNear(image, newColour, background), 10);
            if (Distance(oldColour, newColour) > 48) {
                EXPECT_EQ(CountNear(image, oldColour, background), 0);
            }
        }
        if (oldColour == newColour) {
            EXPECT_EQ(after, before) << "same colour, same look";
        } else {
            EXPECT_NE(after, before);
        }
        before = after;
    }
    EXPECT_FALSE(form.Controls().timer2->Running());
    EXPECT_FALSE(form.Controls().timer2->Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, NoticeColours,
    ::testing::Values(PaletteCase{"StylePalette", {}, {}, {}, {}},
                      PaletteCase{"FourColours", QColor(160, 0, 0), QColor(0, 120, 0),
                                  QColor(0, 0, 200), QColor(120, 0, 140)},
                      // A scheme that gives two of the codes one colour: still three ticks.
                      PaletteCase{"TwoAlike", QColor(160, 0, 0), QColor(0, 0, 200),
                                  QColor(0, 0, 200), QColor(120, 0, 140)}),
    [](const ::testing::TestParamInfo<PaletteCase>& row) { return std::string(row.param.name); });

// A new scheme while the program runs, for the whole desktop or for this
// window alone.
class SchemeChange : public FormInTempDir, public ::testing::WithParamInterface<bool> {};

TEST_P(SchemeChange, LabelsShowTheNewColoursOfTheirCodesAndKeepTheCodes) {
    const bool onWindow = GetParam();
    Form1& form = MakeForm();
    form.Operations().SetTimerInterval(Timer::Timer2, 3'600'000);
    form.Operations().SetLabelForeColor(Label::Label3, ColorCode::InfoText);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QPalette scheme = QApplication::palette();
    const std::pair<QPalette::ColorRole, QColor> changes[] = {
        {QPalette::ButtonText, QColor(150, 0, 0)},
        {QPalette::ToolTipText, QColor(0, 0, 170)},
        {QPalette::Base, QColor(255, 250, 200)},
        {QPalette::Window, QColor(170, 210, 170)},
        // What a label would show if it fell back to the inherited text colour.
        {QPalette::WindowText, QColor(0, 120, 120)},
    };
    for (const auto& [role, colour] : changes) {
        ASSERT_GT(Distance(scheme.color(role), colour), 48);
        scheme.setColor(role, colour);
    }
    if (onWindow) {
        form.setPalette(scheme);
    } else {
        QApplication::setPalette(scheme);
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(form.palette().color(QPalette::Window), scheme.color(QPalette::Window));

    const WindowControls& controls = form.Controls();
    const struct {
        QLabel* widget;
        Label label;
        std::uint32_t code;
        QColor text, background;
    } labels[] = {
        {controls.label1, Label::Label1, ColorCode::ButtonText, QColor(150, 0, 0),
         QColor(255, 250, 200)},
        {controls.label2, Label::Label2, ColorCode::ButtonText, QColor(150, 0, 0),
         QColor(255, 250, 200)},
        {controls.label3, Label::Label3, ColorCode::InfoText, QColor(0, 0, 170),
         QColor(170, 210, 170)},
    };
    for (const auto& row : labels) {
        SCOPED_TRACE(row.widget->objectName().toStdString());
        EXPECT_EQ(form.Operations().GetLabelForeColor(row.label), row.code);
        EXPECT_EQ(row.widget->palette().color(QPalette::WindowText), row.text);
        EXPECT_EQ(row.widget->palette().color(QPalette::Window), row.background);
        const QImage look = row.widget->grab().toImage();
        EXPECT_EQ(look.pixelColor(look.width() - 4, look.height() / 2), row.background);
        EXPECT_GT(CountNear(look, row.text, row.background), 10);
        EXPECT_EQ(CountNear(look, scheme.color(QPalette::WindowText), row.background), 0);
    }

    // The next tick of the flash takes its colour from the new scheme too.
    form.Timer2_Timer();
    EXPECT_EQ(form.Operations().GetLabelForeColor(Label::Label3), ColorCode::HighlightText);
    EXPECT_EQ(controls.label3->palette().color(QPalette::WindowText),
              scheme.color(QPalette::HighlightedText));
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeChange, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "OnTheWindow" : "OnTheDesktop");
                         });

} // namespace
} // namespace tandolo
