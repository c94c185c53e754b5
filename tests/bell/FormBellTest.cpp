// The window readies its bell when a game is played, not at start-up, and
// rings it when a turn ends.
#include "bell/Bell.h"
#include "window/Form1.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tandolo {
namespace {

struct RecordingBell final : Bell {
    std::vector<std::string> calls;
    void Prepare() override { calls.emplace_back("Prepare"); }
    void Ring() override { calls.emplace_back("Ring"); }
};

TEST(FormBellTest, ReadiesTheBellAtTheFirstClickAndRingsItWhenTheTurnEnds) {
    const QTemporaryDir empty;
    RecordingBell bell;
    Form1 form(empty.path(), bell);
    form.show();
    EXPECT_EQ(bell.calls, std::vector<std::string>{}) << "the bell was touched at start-up";

    const auto& board = form.GameLogic().State().Board;
    std::int16_t other = 2;
    while (board[static_cast<std::size_t>(other)] == board[1]) {
        ++other;
    }
    form.Picture_Click(1);
    EXPECT_EQ(bell.calls, std::vector<std::string>{"Prepare"});
    form.Picture_Click(other);
    EXPECT_EQ(bell.calls.back(), "Prepare") << "rang before the unequal pair was covered";
    form.Timer1_Timer();
    EXPECT_EQ(bell.calls.back(), "Ring");
}

} // namespace
} // namespace tandolo
