// A field's look in both border styles, pictures of other sizes, and what
// counts as a click.
#include "window/FormTestFixture.h"
#include "window/PictureField.h"

#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace tandolo {
namespace {

using test::FormFixture;
using test::SetColour;
using test::TestPicture;

QImage Expected(int motif, int set) {
    return TestPicture(SetColour(motif, set)).convertToFormat(QImage::Format_RGB32);
}

QImage Look(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool AllOf(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) != colour) {
                return false;
            }
        }
    }
    return true;
}

class FieldLook : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Form1& form = MakeForm();
        field_ = form.Picture(6);
        form.Operations().SetFieldPicture(*field_, "Picturea.bmp");
        background_ = field_->palette().color(QPalette::Window);
    }
    WindowOperations& Operations() { return form_->Operations(); }

    PictureField* field_ = nullptr;
    QColor background_;
};

TEST_F(FieldLook, BorderStyleOneFramesThePictureAndZeroMovesItUpAndLeft) {
    const QImage framed = Look(field_);
    ASSERT_EQ(framed.size(), QSize(84, 84));
    EXPECT_EQ(framed.copy(2, 2, 80, 80), Expected(1, 0));
    // A sunken edge: dark at the top left, light at the bottom right.
    EXPECT_LT(framed.pixelColor(0, 40).lightness(), background_.lightness());
    EXPECT_LT(framed.pixelColor(1, 40).lightness(), background_.lightness());
    EXPECT_GE(framed.pixelColor(83, 40).lightness(), background_.lightness());
    EXPECT_GE(framed.pixelColor(40, 83).lightness(), background_.lightness());

    Operations().SetFieldBorderStyle(*field_, 0);
    const QImage bare = Look(field_);
    EXPECT_EQ(field_->BorderStyle(), 0);
    EXPECT_EQ(field_->geometry(), QRect(272, 8, 84, 84));
    EXPECT_EQ(bare.copy(0, 0, 80, 80), Expected(1, 0));
    EXPECT_TRUE(AllOf(bare, QRect(80, 0, 4, 84), background_));
    EXPECT_TRUE(AllOf(bare, QRect(0, 80, 84, 4), background_));

    Operations().SetFieldBorderStyle(*field_, 1);
    EXPECT_EQ(Look(field_), framed);
}

TEST_F(FieldLook, AHiddenFieldKeepsStyleZeroAndItsPicture) {
    Operations().SetFieldBorderStyle(*field_, 0);
    const QImage bare = Look(field_);
    Operations().SetFieldVisible(*field_, False);
    EXPECT_TRUE(field_->isHidden());
    Operations().SetFieldVisible(*field_, True);
    EXPECT_FALSE(field_->isHidden());
    EXPECT_EQ(field_->BorderStyle(), 0);
    EXPECT_EQ(Look(field_), bare);
}

struct OtherSize {
    const char* name;
    QSize size;
};

void PrintTo(const OtherSize& row, std::ostream* out) {
    *out << row.name;
}

class OtherSizes : public FieldLook, public ::testing::WithParamInterface<OtherSize> {};

// Unscaled at the top left of the client area: cut where it is bigger,
// background where it is smaller. Whatever the field drops of a big picture
// never shows in either style.
TEST_P(OtherSizes, AreShownUnscaledAtTheTopLeft) {
    const QSize size = GetParam().size;
    const QImage picture = TestPicture(SetColour(7, 0), size);
    test::WriteBitmap(QStringLiteral("Picturey.bmp"), picture);
    const QImage framedBefore = Look(field_);
    Operations().SetFieldPicture(*field_, "Picturey.bmp");
    // The field keeps no more of the picture than it can show.
    EXPECT_EQ(field_->Picture().size(), size.boundedTo(QSize(84, 84)));

    for (const int style : {1, 0}) {
        SCOPED_TRACE(style);
        Operations().SetFieldBorderStyle(*field_, static_cast<std::int16_t>(style));
        const QImage look = Look(field_);
        const int inset = style == 1 ? 2 : 0;
        const QRect client(inset, inset, 84 - 2 * inset, 84 - 2 * inset);
        const QRect shown = QRect(client.topLeft(), size).intersected(client);
        EXPECT_EQ(
            look.copy(shown),
            picture.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(), shown.size())));
        if (size.width() < client.width()) {
            EXPECT_TRUE(AllOf(
                look,
                QRect(shown.right() + 1, inset, client.right() - shown.right(), client.height()),
                background_));
        }
        if (size.height() < client.height()) {
            EXPECT_TRUE(AllOf(
                look,
                QRect(inset, shown.bottom() + 1, client.width(), client.bottom() - shown.bottom()),
                background_));
        }
        if (style == 1) {
            // The edge is drawn whole over a big picture as over any other.
            for (int i = 0; i < 84; ++i) {
                for (const QPoint p :
                     {QPoint(i, 0), QPoint(i, 1), QPoint(0, i), QPoint(1, i), QPoint(i, 83),
                      QPoint(i, 82), QPoint(83, i), QPoint(82, i)}) {
                    ASSERT_EQ(look.pixel(p), framedBefore.pixel(p)) << p.x() << "," << p.y();
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, OtherSizes,
    ::testing::Values(OtherSize{"Bigger", {100, 120}}, OtherSize{"Smaller", {40, 30}},
                      OtherSize{"Wider", {200, 10}}, OtherSize{"PhotoSized", {640, 480}}),
    [](const ::testing::TestParamInfo<OtherSize>& row) { return std::string(row.param.name); });

// The window on the (offscreen) screen, clicked through its platform window
// so that the toolkit finds the control under the pointer itself.
class Clicks : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Form1& form = MakeForm();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        window_ = form.windowHandle();
    }
    QPoint CentreOf(int n) const { return form_->Picture(n)->geometry().center(); }

    QWindow* window_ = nullptr;
};

TEST_F(Clicks, APressAndReleaseOverAFieldOpensIt) {
    QSignalSpy spy(form_->Picture(9), &PictureField::clicked);
    QTest::mouseClick(window_, Qt::LeftButton, {}, CentreOf(9));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(form_->GameLogic().State().Phase, 1);
    EXPECT_EQ(form_->GameLogic().State().FirstIndex, 9);
}

TEST_F(Clicks, AReleaseAwayFromTheFieldOrAnotherButtonIsNoClick) {
    QSignalSpy spy(form_->Picture(9), &PictureField::clicked);
    QTest::mousePress(window_, Qt::LeftButton, {}, CentreOf(9));
    QTest::mouseRelease(window_, Qt::LeftButton, {}, CentreOf(10));
    QTest::mousePress(window_, Qt::LeftButton, {}, CentreOf(9));
    QTest::mouseRelease(window_, Qt::LeftButton, {}, QPoint(700, 430));
    QTest::mouseClick(window_, Qt::RightButton, {}, CentreOf(9));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(form_->GameLogic().State().Phase, 0);
}

TEST_F(Clicks, AHiddenFieldTakesNoClick) {
    PictureField* field = form_->Picture(20);
    form_->Operations().SetFieldVisible(*field, False);
    QSignalSpy spy(field, &PictureField::clicked);
    QTest::mouseClick(window_, Qt::LeftButton, {}, CentreOf(20));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(form_->GameLogic().State().Phase, 0);

    form_->Operations().SetFieldVisible(*field, True);
    QTest::mouseClick(window_, Qt::LeftButton, {}, CentreOf(20));
    EXPECT_EQ(spy.count(), 1);
}

// The game may block the event loop right after these two, so they must be
// on the screen when they return, with no event handled in between.
TEST_F(Clicks, PictureAndCaptionReachTheScreenBeforeTheOperationReturns) {
    PictureField* field = form_->Picture(12);
    QCoreApplication::processEvents();
    const auto onScreen = [&](const QRect& rect) {
        return form_->screen()
            ->grabWindow(form_->winId(), rect.x(), rect.y(), rect.width(), rect.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QRect client = field->geometry().adjusted(2, 2, -2, -2);
    ASSERT_EQ(onScreen(client), Expected(0, 0));

    form_->Operations().SetFieldPicture(*field, "Picturez.bmp");
    EXPECT_EQ(onScreen(client), Expected(26, 0));

    QLabel* label = form_->Controls().label1;
    const QImage before = onScreen(label->geometry());
    form_->Operations().SetLabelCaption(Label::Label1, "Versuche: 17");
    const QImage after = onScreen(label->geometry());
    EXPECT_NE(after, before);
    EXPECT_EQ(after, Look(label));
}

} // namespace
} // namespace tandolo
