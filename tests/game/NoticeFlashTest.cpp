/*
 * Checks the notice flash that Timer2_Timer runs on Label3 against a fake window that logs every
 * call. Each tick reads the label's colour code and writes the next one: ButtonText becomes
 * Highlight3D, then InfoText, then HighlightText. Any code outside that chain goes straight to
 * HighlightText. A tick that writes HighlightText then disables Timer2. The tests run single ticks
 * from each code, a full flash after Form_Load, and a flash with new games and the parents' pages
 * opened between the ticks.
 */
#include "game/NoticeFlash.h"

#include "game/Game.h"
#include "parents/ParentsPages.h"
#include "support/FakeWindow.h"
#include "support/ScriptedRandom.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace tandolo {
namespace {

using test::FakeWindow;
using test::ScriptedRandom;

// One row per starting code: before is Label3's code ahead of the tick, after is the code the tick
// must leave, and stops says whether Timer2 must end up disabled.
struct TickCase {
    const char* name;
    std::uint32_t before;
    std::uint32_t after;
    bool stops;
};

// gtest finds this overload by argument lookup and prints a failing row by its name rather than
// its raw bytes.
void PrintTo(const TickCase& row, std::ostream* out) {
    *out << row.name;
}

class NoticeTick : public ::testing::TestWithParam<TickCase> {};

// One tick from each starting code: the exact calls, so a stray read, write or
// timer call shows up, and in a stopping tick the colour comes before the stop.
TEST_P(NoticeTick, SetsTheNextCodeAndStopsOnlyAfterTheLast) {
    const TickCase& row = GetParam();
    FakeWindow window;
    window.foreColors[Label::Label3] = row.before;
    // Timer2 starts enabled at 1500 ms, so the test can see that only a stopping tick disables it
    // and that no tick changes the interval.
    window.timers[Timer::Timer2] = {1500, True};

    Timer2_Timer(window);

    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", row.after);
    std::vector<std::string> expected = {"GetLabelForeColor Label3"};
    // From ButtonText the tick reads the colour once; from any other code it reads it a second
    // time before its single write.
    if (row.before != ColorCode::ButtonText) {
        expected.push_back("GetLabelForeColor Label3");
    }
    expected.push_back(std::string("SetLabelForeColor Label3 ") + hex);
    if (row.stops) {
        expected.push_back("SetTimerEnabled Timer2 0");
    }
    EXPECT_EQ(window.Calls(), expected);
    EXPECT_EQ(window.foreColors[Label::Label3], row.after);
    // The enabled flag must agree with the row: False after a stopping tick, still True otherwise.
    EXPECT_EQ(window.timers[Timer::Timer2].enabled, row.stops ? False : True);
    EXPECT_EQ(window.timers[Timer::Timer2].interval, 1500);
}

// Covers each step of the chain and codes outside it; HighlightText itself also maps to
// HighlightText and stops, so a finished flash that ticks again stays finished.
INSTANTIATE_TEST_SUITE_P(
    FromEachCode, NoticeTick,
    ::testing::Values(TickCase{"ButtonText", ColorCode::ButtonText, ColorCode::Highlight3D, false},
                      TickCase{"Highlight3D", ColorCode::Highlight3D, ColorCode::InfoText, false},
                      TickCase{"InfoText", ColorCode::InfoText, ColorCode::HighlightText, true},
                      TickCase{"HighlightTextAgain", ColorCode::HighlightText,
                               ColorCode::HighlightText, true},
                      TickCase{"WindowCode", ColorCode::Window, ColorCode::HighlightText, true},
                      // Same index without the system colour bit: codes are compared whole.
                      TickCase{"PlainColour0x12", 0x00000012U, ColorCode::HighlightText, true},
                      TickCase{"PlainColour0x14", 0x00000014U, ColorCode::HighlightText, true},
                      TickCase{"Black", 0x00000000U, ColorCode::HighlightText, true},
                      TickCase{"White", 0x00FFFFFFU, ColorCode::HighlightText, true}),
    [](const ::testing::TestParamInfo<TickCase>& row) { return std::string(row.param.name); });

// Ticks while the timer is enabled, as the real timer would, up to a bound.
// Returns the codes set, one entry per tick.
std::vector<std::uint32_t> RunFlash(FakeWindow& window, int bound,
                                    const std::function<void()>& betweenTicks = {}) {
    std::vector<std::uint32_t> codes;
    // The timer is checked before each tick, so the result holds exactly the ticks that ran; the
    // bound only ends a flash that never stops.
    for (int tick = 0; tick < bound && window.timers[Timer::Timer2].enabled == True; ++tick) {
        Timer2_Timer(window);
        // The code is read before betweenTicks runs, so nothing the callback does can show up in
        // the recorded codes.
        codes.push_back(window.foreColors[Label::Label3]);
        if (betweenTicks) {
            betweenTicks();
        }
    }
    return codes;
}

TEST(NoticeFlash, ChangesThreeTimesAfterStartUpThenStaysStopped) {
    FakeWindow window;
    ScriptedRandom random;
    Game game(window, random);
    game.Form_Load();
    // Form_Load must leave the flash armed, with Timer2 at 1500 ms and Label3 at ButtonText, the
    // first code of the chain.
    ASSERT_EQ(window.timers[Timer::Timer2].interval, 1500);
    ASSERT_EQ(window.foreColors[Label::Label3], ColorCode::ButtonText);
    // Drains Form_Load's calls so that the log checked below holds only the ticks.
    window.TakeCalls();

    const std::vector<std::uint32_t> codes = RunFlash(window, 10);

    EXPECT_EQ(codes, (std::vector<std::uint32_t>{ColorCode::Highlight3D, ColorCode::InfoText,
                                                 ColorCode::HighlightText}));
    EXPECT_EQ(window.timers[Timer::Timer2].enabled, False);
    const std::vector<std::string> calls = window.TakeCalls();
    // Guards the two index reads below against a log shorter than two entries.
    ASSERT_GE(calls.size(), 2U);
    EXPECT_EQ(calls[calls.size() - 2], "SetLabelForeColor Label3 0x8000000E");
    EXPECT_EQ(calls.back(), "SetTimerEnabled Timer2 0");
    // Only the third tick touches the timer.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetTimerEnabled Timer2 0"), 1);
}

TEST(NoticeFlash, StartingFromAnotherCodeEndsAtTheFirstTick) {
    FakeWindow window;
    // Window is not in the chain, so the first tick jumps to HighlightText and disables the timer,
    // leaving one code.
    window.foreColors[Label::Label3] = ColorCode::Window;
    window.timers[Timer::Timer2] = {1500, True};

    EXPECT_EQ(RunFlash(window, 10), std::vector<std::uint32_t>{ColorCode::HighlightText});
}

// New games and the parents' pages between the ticks neither stop nor restart
// the flash, and never touch the notice.
TEST(NoticeFlash, NewGamesAndParentsPagesLeaveTheFlashAlone) {
    FakeWindow window;
    ScriptedRandom random;
    Game game(window, random);
    game.Form_Load();
    window.TakeCalls();

    std::vector<std::string> others;
    // Between ticks, the log is cleared, a new game is started and the parents' pages are opened;
    // only the calls of these two actions are kept.
    const std::vector<std::uint32_t> codes = RunFlash(window, 10, [&] {
        window.TakeCalls();
        game.Command1_Click();
        Command2_Click(window);
        const std::vector<std::string> calls = window.TakeCalls();
        others.insert(others.end(), calls.begin(), calls.end());
    });

    // Exactly three codes mean that the actions between ticks neither stopped the timer early nor
    // re-armed it.
    EXPECT_EQ(codes.size(), 3U);
    EXPECT_EQ(window.foreColors[Label::Label3], ColorCode::HighlightText);
    // Makes sure the actions did call the window, so the loop below has calls to check.
    ASSERT_FALSE(others.empty());
    for (const std::string& call : others) {
        EXPECT_EQ(call.find("Timer2"), std::string::npos) << call;
        EXPECT_EQ(call.find("Label3"), std::string::npos) << call;
    }
}

} // namespace
} // namespace tandolo
