// The window's controls: places, sizes, captions, fonts and the state they
// start in.
#include "window/FieldGrid.h"
#include "window/FormTestFixture.h"
#include "window/PictureField.h"
#include "window/TickTimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace tandolo {
namespace {

using test::FormFixture;

struct FieldPlace {
    int n, column, row, left, top;
};

// Fields 1..16 in 2 x 2 blocks on the left half, 17..32 the left half turned
// by half a turn.
const FieldPlace fieldPlaces[] = {
    {1, 1, 1, 8, 8},      {2, 2, 1, 96, 8},     {3, 1, 2, 8, 96},     {4, 2, 2, 96, 96},
    {5, 3, 1, 184, 8},    {6, 4, 1, 272, 8},    {7, 3, 2, 184, 96},   {8, 4, 2, 272, 96},
    {9, 1, 3, 8, 184},    {10, 2, 3, 96, 184},  {11, 1, 4, 8, 272},   {12, 2, 4, 96, 272},
    {13, 3, 3, 184, 184}, {14, 4, 3, 272, 184}, {15, 3, 4, 184, 272}, {16, 4, 4, 272, 272},
    {17, 8, 4, 624, 272}, {18, 7, 4, 536, 272}, {19, 8, 3, 624, 184}, {20, 7, 3, 536, 184},
    {21, 6, 4, 448, 272}, {22, 5, 4, 360, 272}, {23, 6, 3, 448, 184}, {24, 5, 3, 360, 184},
    {25, 8, 2, 624, 96},  {26, 7, 2, 536, 96},  {27, 8, 1, 624, 8},   {28, 7, 1, 536, 8},
    {29, 6, 2, 448, 96},  {30, 5, 2, 360, 96},  {31, 6, 1, 448, 8},   {32, 5, 1, 360, 8},
};

using Layout = FormFixture;

TEST_F(Layout, EveryFieldIsAn84PixelBoxAtItsPlace) {
    Form1& form = MakeForm();
    for (const FieldPlace& place : fieldPlaces) {
        SCOPED_TRACE(place.n);
        const auto n = static_cast<std::int16_t>(place.n);
        EXPECT_EQ(FieldColumn(n), place.column);
        EXPECT_EQ(FieldRow(n), place.row);
        PictureField* field = form.Picture(place.n);
        EXPECT_EQ(field->objectName(), QStringLiteral("Picture%1").arg(place.n));
        EXPECT_EQ(field->Number(), place.n);
        EXPECT_EQ(field->geometry(), QRect(place.left, place.top, 84, 84));
        EXPECT_EQ(&form.Operations().FieldByNumber(n), static_cast<Field*>(field));
    }
}

struct ControlPlace {
    const char* name;
    const char* className;
    const char* caption;
    QRect rect;
};

const ControlPlace controlPlaces[] = {
    {"Command2", "QPushButton", "für die Eltern", {608, 400, 97, 25}},
    {"Check1", "QCheckBox", "offenes Spiel", {328, 368, 121, 13}},
    {"Option2", "QRadioButton", "32 Felder", {240, 368, 65, 17}},
    {"Option1", "QRadioButton", "16 Felder", {160, 368, 73, 17}},
    {"Command1", "QPushButton", ">", {8, 368, 89, 57}},
    {"Label3", "QLabel", nullptr, {160, 408, 377, 17}},
    {"Label2", "QLabel", "Treffer: 0", {608, 368, 97, 17}},
    {"Label1", "QLabel", "Versuche: 0", {472, 368, 97, 17}},
};

QString Caption(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    return qobject_cast<const QLabel*>(control)->text();
}

TEST_F(Layout, TheWindowIsTandoloWith719x438PixelsOfClientArea) {
    Form1& form = MakeForm();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tandolo"));
    EXPECT_EQ(form.size(), QSize(719, 438));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.size(), QSize(719, 438));
    EXPECT_EQ(form.windowHandle()->size(), QSize(719, 438));
}

TEST_F(Layout, EveryOtherControlHasItsPlaceAndCaption) {
    Form1& form = MakeForm();
    for (const ControlPlace& place : controlPlaces) {
        SCOPED_TRACE(place.name);
        const auto* control = form.findChild<QWidget*>(QString::fromLatin1(place.name));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->inherits(place.className)) << control->metaObject()->className();
        EXPECT_EQ(control->geometry(), place.rect);
        if (place.caption != nullptr) {
            EXPECT_EQ(Caption(control), QString::fromUtf8(place.caption));
        }
    }
    EXPECT_EQ(form.findChild<TickTimer*>(QStringLiteral("Timer1")), form.Controls().timer1);
    EXPECT_EQ(form.findChild<TickTimer*>(QStringLiteral("Timer2")), form.Controls().timer2);
}

QImage Look(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// In a window of another size the board and its controls are scaled and
// centred; back at its own size the window is as it was, pixel for pixel.
TEST_F(Layout, AnotherSizeScalesTheBoardAndItsOwnSizeGivesItBack) {
    Form1& form = MakeForm();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    std::vector<std::pair<QWidget*, QRect>> before;
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        before.emplace_back(child, child->geometry());
    }
    ASSERT_GE(before.size(), 40U);
    const QImage look = Look(&form);
    const QImage field = Look(form.Picture(20));

    // Twice the size and 100 pixels more: doubled, centred.
    form.resize(1538, 976);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Scale().factor, 2.0);
    for (const auto& [child, rect] : before) {
        EXPECT_EQ(child->geometry(), QRect(rect.topLeft() * 2 + QPoint(50, 50), rect.size() * 2))
            << child->objectName().toStdString();
    }
    // Every pixel of the picture is a 2 x 2 block of its own.
    const QImage doubled = Look(form.Picture(20));
    EXPECT_EQ(
        doubled.copy(4, 4, 160, 160),
        field.copy(2, 2, 80, 80).scaled(160, 160, Qt::IgnoreAspectRatio, Qt::FastTransformation));

    // A size between: every control inside the window, in its order.
    form.resize(800, 480);
    QCoreApplication::processEvents();
    EXPECT_GT(form.Scale().factor, 1.09);
    EXPECT_LT(form.Scale().factor, 1.1);
    for (const auto& [child, rect] : before) {
        EXPECT_TRUE(form.rect().contains(child->geometry())) << child->objectName().toStdString();
    }

    form.resize(719, 438);
    QCoreApplication::processEvents();
    for (const auto& [child, rect] : before) {
        EXPECT_EQ(child->geometry(), rect) << child->objectName().toStdString();
    }
    EXPECT_EQ(Look(&form), look);
}

TEST_F(Layout, NewGameButtonHasItsFontAndTooltip) {
    Form1& form = MakeForm();
    const QFont font = form.Command1()->font();
    EXPECT_EQ(font.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(font.pointSize(), 24);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic());
    EXPECT_FALSE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_EQ(form.Command1()->toolTip(), QStringLiteral("neues Spiel"));

    // The others keep the window's dialog font.
    for (QWidget* other : std::initializer_list<QWidget*>{
             form.Command2(), form.Controls().check1, form.Controls().option1,
             form.Controls().option2, form.Controls().label1, form.Controls().label3}) {
        EXPECT_EQ(other->font(), form.font()) << other->objectName().toStdString();
        EXPECT_TRUE(other->toolTip().isEmpty());
    }
    EXPECT_NE(form.font().pixelSize(), -1);
    EXPECT_LT(form.font().pixelSize(), 24);
}

// Pixels that stand out from the background: glyphs and outlines, not
// antialiasing fringes or gradients.
int InkCount(const QImage& image, const QRect& area, const QColor& background) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = std::max({std::abs(pixel.red() - background.red()),
                                           std::abs(pixel.green() - background.green()),
                                           std::abs(pixel.blue() - background.blue())});
            count += distance > 100 ? 1 : 0;
        }
    }
    return count;
}

// The control draws as much ink as a copy of it with all the room it wants:
// nothing of its caption is cut off.
template <typename Control> void ExpectWhole(Control* control, const QString& text) {
    SCOPED_TRACE(control->objectName().toStdString());
    Control roomy;
    roomy.setText(text);
    roomy.setFont(control->font());
    roomy.setStyle(control->style());
    roomy.setPalette(control->palette());
    roomy.setAutoFillBackground(control->autoFillBackground());
    if constexpr (std::is_same_v<Control, QLabel>) {
        roomy.setFrameStyle(control->frameStyle());
    } else {
        roomy.setChecked(control->isChecked());
    }
    roomy.resize(400, 60);
    const QString previous = control->text();
    control->setText(text);
    const QImage real = control->grab().toImage();
    control->setText(previous);
    const QImage wide = roomy.grab().toImage();

    const QColor background = control->palette().color(control->backgroundRole());
    QRect realArea = control->contentsRect();
    QRect wideArea = roomy.contentsRect();
    const int ink = InkCount(wide, wideArea, background);
    EXPECT_GT(ink, 20);
    EXPECT_EQ(InkCount(real, realArea, background), ink) << text.toStdString();
}

TEST_F(Layout, CaptionsFitTheirBoxesWhole) {
    Form1& form = MakeForm();
    const WindowControls& controls = form.Controls();
    ExpectWhole(controls.option1, controls.option1->text());
    ExpectWhole(controls.option2, controls.option2->text());
    ExpectWhole(controls.check1, controls.check1->text());
    ExpectWhole(controls.label3, controls.label3->text());
    ExpectWhole(controls.label1, QStringLiteral("Versuche: 32767"));
    ExpectWhole(controls.label2, QStringLiteral("Treffer: 32767"));

    // The parents' button centres its dark caption: whole means a margin on
    // both sides.
    const QImage button = form.Command2()->grab().toImage();
    int left = button.width();
    int right = -1;
    for (int y = 0; y < button.height(); ++y) {
        for (int x = 0; x < button.width(); ++x) {
            if (button.pixelColor(x, y).lightness() < 90) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_GE(left, 4);
    EXPECT_LE(right, button.width() - 5);
    EXPECT_GT(right - left, 30);
}

TEST_F(Layout, ControlsStartInTheirFirstState) {
    Form1& form = MakeForm();
    const WindowControls& controls = form.Controls();
    EXPECT_FALSE(controls.check1->isChecked());
    EXPECT_TRUE(controls.option2->isChecked());
    EXPECT_FALSE(controls.option1->isChecked());
    EXPECT_FALSE(controls.timer1->Enabled());
    EXPECT_EQ(controls.timer1->Interval(), 0);
    for (int n = 1; n <= 32; ++n) {
        EXPECT_FALSE(form.Picture(n)->isHidden()) << n;
        EXPECT_EQ(form.Picture(n)->BorderStyle(), 1) << n;
    }

    const QPalette& window = form.palette();
    for (QLabel* counter : {controls.label1, controls.label2}) {
        SCOPED_TRACE(counter->objectName().toStdString());
        EXPECT_EQ(counter->frameShape(), QFrame::WinPanel);
        EXPECT_EQ(counter->frameShadow(), QFrame::Sunken);
        EXPECT_EQ(counter->frameWidth(), 2);
        EXPECT_EQ(counter->palette().color(QPalette::Window), window.color(QPalette::Base));
        EXPECT_EQ(counter->palette().color(QPalette::WindowText),
                  window.color(QPalette::ButtonText));
        EXPECT_TRUE(counter->alignment() & Qt::AlignLeft);
        const QImage look = counter->grab().toImage();
        EXPECT_EQ(look.pixelColor(counter->width() - 4, counter->height() / 2),
                  window.color(QPalette::Base));
    }
    EXPECT_EQ(controls.label3->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(controls.label3->palette().color(QPalette::Window), window.color(QPalette::Window));
    EXPECT_TRUE(controls.label3->alignment() & Qt::AlignLeft);
}

// The one system colour of the window's face, under a scheme that gives
// dialogs and push buttons different faces, set for the whole desktop or for
// this window alone.
class ButtonFace : public FormFixture, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        FormFixture::TearDown();
        QApplication::setPalette(QPalette());
    }
};

TEST_P(ButtonFace, WindowFieldsAndNoticeShowOneColour) {
    const bool onWindow = GetParam();
    QPalette scheme = QApplication::palette();
    scheme.setColor(QPalette::Window, QColor(214, 200, 160));
    scheme.setColor(QPalette::Button, QColor(120, 170, 230));
    if (!onWindow) {
        QApplication::setPalette(scheme);
    }
    Form1& form = MakeForm();
    if (onWindow) {
        form.setPalette(scheme);
    }
    // Without its edge the field is larger than its picture: a strip of
    // background shows at the right and at the bottom.
    form.Operations().SetFieldBorderStyle(*form.Picture(1), 0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QImage look = form.grab().toImage();
    const QPoint field = form.Picture(1)->pos();
    const QRect notice = form.Controls().label3->geometry();
    const struct {
        const char* what;
        QPoint at;
    } spots[] = {
        {"window above the board", {4, 4}},
        {"window beside the new-game button", {120, 400}},
        {"field right of its picture", field + QPoint(82, 40)},
        {"field below its picture", field + QPoint(40, 82)},
        {"notice after its text", notice.topLeft() + QPoint(notice.width() - 2, 1)},
    };
    for (const auto& spot : spots) {
        EXPECT_EQ(look.pixelColor(spot.at), scheme.color(QPalette::Window)) << spot.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ButtonFace, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return std::string(row.param ? "OnTheWindow" : "OnTheDesktop");
                         });

} // namespace
} // namespace tandolo
