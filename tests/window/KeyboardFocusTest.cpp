// Keyboard focus on the real window, driven by key presses: Tab and Shift+Tab
// walk the controls in their tab order, Space and the arrow keys work the
// option buttons.
#include "window/FormTestFixture.h"
#include "window/PictureField.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <ostream>
#include <string>
#include <vector>

namespace tandolo {
namespace {

using KeyboardFocus = test::FormFixture;

// Every control that takes the focus, in tab order; labels take none.
std::vector<std::string> TabOrder() {
    std::vector<std::string> order;
    for (int n = 1; n <= 16; ++n) {
        order.push_back("Picture" + std::to_string(n));
    }
    order.emplace_back("Command1");
    for (int n = 17; n <= 32; ++n) {
        order.push_back("Picture" + std::to_string(n));
    }
    for (const char* name : {"Option1", "Option2", "Check1", "Command2"}) {
        order.emplace_back(name);
    }
    return order;
}

std::string FocusName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? "(none)" : focus->objectName().toStdString();
}

// Presses the key on whatever has the focus, as the keyboard would.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
}

// The names the focus passes through on the given number of presses.
std::vector<std::string> Walk(std::size_t presses, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < presses; ++i) {
        Press(key, modifiers);
        visited.push_back(FocusName());
    }
    return visited;
}

class KeyboardFocusOnShownForm : public KeyboardFocus {
protected:
    Form1& ShowForm() {
        Form1& form = MakeForm();
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        return form;
    }
};

TEST_F(KeyboardFocusOnShownForm, TheWindowOpensWithTheFocusOnTheFirstField) {
    ShowForm();
    EXPECT_EQ(FocusName(), "Picture1");
}

// Twice round each way: once an option button has had the focus, Qt's own
// grouping would drop the other one from the cycle.
TEST_F(KeyboardFocusOnShownForm, TabAndShiftTabVisitEveryControlInTabOrderBothWays) {
    Form1& form = ShowForm();
    const std::vector<std::string> order = TabOrder();
    form.Picture(1)->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(FocusName(), order.front());

    std::vector<std::string> forward;
    for (int round = 0; round < 2; ++round) {
        forward.insert(forward.end(), order.begin() + 1, order.end());
        forward.push_back(order.front());
    }
    EXPECT_EQ(Walk(forward.size(), Qt::Key_Tab, Qt::NoModifier), forward);

    std::vector<std::string> backward;
    for (int round = 0; round < 2; ++round) {
        backward.insert(backward.end(), order.rbegin(), order.rend());
    }
    EXPECT_EQ(Walk(backward.size(), Qt::Key_Backtab, Qt::ShiftModifier), backward);
    EXPECT_EQ(Walk(1, Qt::Key_Tab, Qt::ShiftModifier), std::vector<std::string>{order.back()});
    for (const QLabel* label :
         {form.Controls().label1, form.Controls().label2, form.Controls().label3}) {
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << label->objectName().toStdString();
    }

    // Hidden fields of a 16-field game are left out.
    form.Controls().option1->setChecked(true);
    form.Command1_Click();
    form.Command1()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(Walk(5, Qt::Key_Tab, Qt::NoModifier),
              (std::vector<std::string>{"Option1", "Option2", "Check1", "Command2", "Picture1"}));
}

struct OptionKeyCase {
    const char* name;
    const char* focused; // where the focus is before the key
    bool option1Before;  // Option1 selected before the key, else Option2
    Qt::Key key;
    const char* focusAfter; // where the focus is after the key
    bool option1After;      // Option1 selected after the key, else Option2
};

void PrintTo(const OptionKeyCase& row, std::ostream* out) {
    *out << row.name;
}

class OptionKeys : public KeyboardFocusOnShownForm,
                   public ::testing::WithParamInterface<OptionKeyCase> {};

// Space selects the focused option and clears the other; the arrow keys
// still move between the two and select as they go, as users expect.
TEST_P(OptionKeys, SelectTheRightOption) {
    const OptionKeyCase& row = GetParam();
    Form1& form = ShowForm();
    QRadioButton* option1 = form.Controls().option1;
    QRadioButton* option2 = form.Controls().option2;
    (row.option1Before ? option1 : option2)->setChecked(true);
    ASSERT_EQ(option1->isChecked(), row.option1Before);
    ASSERT_EQ(option2->isChecked(), !row.option1Before);
    form.findChild<QWidget*>(QString::fromLatin1(row.focused))->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(FocusName(), row.focused);

    Press(row.key);

    EXPECT_EQ(FocusName(), row.focusAfter);
    EXPECT_EQ(option1->isChecked(), row.option1After);
    EXPECT_EQ(option2->isChecked(), !row.option1After);
    // What the game reads at the next deal.
    EXPECT_EQ(form.Operations().GetOptionValue(Option::Option2), row.option1After ? False : True);

    // Each option stays a tab stop of its own afterwards.
    form.Controls().check1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Walk(2, Qt::Key_Backtab, Qt::ShiftModifier),
              (std::vector<std::string>{"Option2", "Option1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OptionKeys,
    ::testing::Values(
        OptionKeyCase{"SpaceOnOption1", "Option1", false, Qt::Key_Space, "Option1", true},
        OptionKeyCase{"SpaceOnOption2", "Option2", true, Qt::Key_Space, "Option2", false},
        OptionKeyCase{"SpaceOnSelectedOption", "Option2", false, Qt::Key_Space, "Option2", false},
        OptionKeyCase{"LeftFromOption2", "Option2", false, Qt::Key_Left, "Option1", true},
        OptionKeyCase{"RightFromOption1", "Option1", true, Qt::Key_Right, "Option2", false}),
    [](const ::testing::TestParamInfo<OptionKeyCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tandolo
