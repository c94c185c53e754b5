/*
 * Checks, call by call, what the window sees when a game starts. The expected list is built by
 * ExpectedNewGame from the dealt board and compared with the fake window's log. Start-up, all four
 * mixes of size and kind, any nonzero check value, and a turn still open from the previous game
 * are covered. Each test clears or compares the log right after the actions it cares about, so
 * only the calls of the new deal are in view.
 */
#include "game/Game.h"
#include "support/FakeWindow.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

namespace tandolo {
namespace {

using test::FakeWindow;
using test::ScriptedRandom;

// One line per field, for example Range("SetFieldVisible", 1, 2, "0") gives "SetFieldVisible 1 0"
// and "SetFieldVisible 2 0".
std::vector<std::string> Range(const std::string& call, int from, int to, const std::string& arg) {
    std::vector<std::string> lines;
    for (int k = from; k <= to; ++k) {
        lines.push_back(call + " " + std::to_string(k) + " " + arg);
    }
    return lines;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The window calls of a new game, in the order the window must see them:
// back pictures, hide both halves, show the left, then the right only in
// 32-field play, motifs only in open play, counters last.
std::vector<std::string> ExpectedNewGame(const GameState& state, bool thirtyTwo, bool open) {
    // All 32 fields get the back picture, even in 16-field play.
    std::vector<std::string> calls = Range("SetFieldPicture", 1, 32, "Picture0.bmp");
    Append(calls, Range("SetFieldVisible", 1, 16, "0"));
    Append(calls, Range("SetFieldVisible", 17, 32, "0"));
    // Shown fields are written with -1 and hidden ones with 0, as the fake window records them.
    Append(calls, Range("SetFieldVisible", 1, 16, "-1"));
    // Option2 is read between showing the left half and the right half, and then read again before
    // the check box.
    calls.push_back("GetOptionValue Option2");
    if (thirtyTwo) {
        Append(calls, Range("SetFieldVisible", 17, 32, "-1"));
    }
    calls.push_back("GetOptionValue Option2");
    calls.push_back("GetCheckValue Check1");
    // Each field gets the motif file its board cell points to. In 32-field play Option2 is read
    // again before field 17; in 16-field play it is read once after field 16.
    if (open) {
        const int last = thirtyTwo ? 32 : 16;
        for (int k = 1; k <= last; ++k) {
            if (k == 17) {
                calls.push_back("GetOptionValue Option2");
            }
            const auto motif = static_cast<std::size_t>(state.Board[static_cast<std::size_t>(k)]);
            calls.push_back("SetFieldPicture " + std::to_string(k) + " " + state.MotifFiles[motif]);
        }
        if (!thirtyTwo) {
            calls.push_back("GetOptionValue Option2");
        }
    }
    // The counters are reset last, after all the pictures.
    calls.push_back("SetLabelCaption Label1 Versuche: 0");
    calls.push_back("SetLabelCaption Label2 Treffer: 0");
    return calls;
}

TEST(StartUp, DealsConcealedThirtyTwoFieldGameThenStartsNoticeTimer) {
    FakeWindow window;
    window.ChooseOpenPlay(true); // start-up clears the check box itself
    ScriptedRandom random;
    Game game(window, random);
    game.Form_Load();

    // Start-up clears the check box before dealing, so the window's open-play choice is ignored.
    std::vector<std::string> expected = {"SetCheckValue Check1 0"};
    Append(expected, ExpectedNewGame(game.State(), true, false));
    // After the deal, Timer2 gets its interval of 1500 and is enabled.
    expected.push_back("SetTimerInterval Timer2 1500");
    expected.push_back("SetTimerEnabled Timer2 -1");
    EXPECT_EQ(window.Calls(), expected);

    // Index 0 has no file; motifs 1 to 26 each name a picture file.
    EXPECT_EQ(game.State().MotifFiles[0], "");
    EXPECT_EQ(game.State().MotifFiles[1], "Picturea.bmp");
    EXPECT_EQ(game.State().MotifFiles[26], "Picturez.bmp");
    EXPECT_EQ(game.State().OpenGame, 0);
    EXPECT_EQ(random.seeds, 1);
}

struct Variant {
    const char* name;
    bool thirtyTwo;
    bool open;
};

class NewGameVariants : public ::testing::TestWithParam<Variant> {};

TEST_P(NewGameVariants, CallsTheWindowInOrderAndResetsTheTurn) {
    const Variant variant = GetParam();
    FakeWindow window;
    ScriptedRandom random;
    Game game(window, random);
    game.Form_Load();
    // Leave something behind that the new game has to reset.
    game.FieldClick(window.FieldAt(1), 1);
    window.FieldAt(20).visible = False;
    window.TakeCalls();

    window.ChooseFieldCount(variant.thirtyTwo ? 32 : 16);
    window.ChooseOpenPlay(variant.open);
    game.Command1_Click();

    EXPECT_EQ(window.Calls(), ExpectedNewGame(game.State(), variant.thirtyTwo, variant.open));
    EXPECT_EQ(game.State().Phase, 0);
    EXPECT_EQ(game.State().OpenGame, variant.open ? 1 : 0);
    EXPECT_EQ(window.captions[Label::Label1], "Versuche: 0");
    EXPECT_EQ(window.captions[Label::Label2], "Treffer: 0");
    // Field 20 comes back in 32-field play and stays hidden with 17 to 32 in 16-field play.
    for (std::int16_t k = 1; k <= 32; ++k) {
        const bool inPlay = variant.thirtyTwo || k <= 16;
        EXPECT_EQ(window.FieldAt(k).visible, inPlay ? True : False) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, NewGameVariants,
                         ::testing::Values(Variant{"Concealed32", true, false},
                                           Variant{"Concealed16", false, false},
                                           Variant{"Open32", true, true},
                                           Variant{"Open16", false, true}),
                         [](const auto& row) { return row.param.name; });

TEST(NewGame, AnyNonZeroCheckValueMeansOpenPlay) {
    FakeWindow window;
    ScriptedRandom random;
    Game game(window, random);
    game.Form_Load();
    // A check value of 2 is neither 0 nor the usual set value, and it still counts as open play.
    window.SetCheckValue(CheckBox::Check1, 2);
    game.Command1_Click();
    EXPECT_EQ(game.State().OpenGame, 1);
}

// A new game in the middle of a turn must not let that turn act in the new
// game: the waiting cover-up is stopped, an open-play first pick gets its
// border back.
TEST(NewGame, EndsATurnLeftOpenByThePreviousGame) {
    FakeWindow window;
    ScriptedRandom random;
    Game game(window, random);
    game.Form_Load();
    window.ChooseOpenPlay(true);
    game.Command1_Click();

    // In open play a first pick sets its border to 0; the new deal must restore 1, and that must
    // be its first call.
    game.FieldClick(window.FieldAt(5), 5);
    ASSERT_EQ(window.FieldAt(5).borderStyle, 0);
    window.TakeCalls();
    game.Command1_Click();
    EXPECT_EQ(window.FieldAt(5).borderStyle, 1);
    EXPECT_EQ(window.TakeCalls().front(), "SetFieldBorderStyle 5 1");

    // An unequal pair waiting for its cover-up.
    const auto& board = game.State().Board;
    // The lowest field from 2 whose motif differs from field 1's; with eight pairs on the board
    // such a field exists.
    std::int16_t other = 2;
    while (board[static_cast<std::size_t>(other)] == board[1]) {
        ++other;
    }
    game.FieldClick(window.FieldAt(1), 1);
    game.FieldClick(window.FieldAt(other), other);
    // The miss has started Timer1 for the cover-up, and the new game must stop it before anything
    // else.
    ASSERT_EQ(window.timers[Timer::Timer1].enabled, True);
    window.TakeCalls();
    game.Command1_Click();
    EXPECT_EQ(window.timers[Timer::Timer1].enabled, False);
    EXPECT_EQ(window.TakeCalls().front(), "SetTimerEnabled Timer1 0");
}

} // namespace
} // namespace tandolo
