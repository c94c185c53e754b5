/*
 * Plays whole games through Game against a FakeWindow and checks how they end. In the
 * parameterised test, each turn finds a pair by looking up a field's partner on the board, for
 * both field counts in open and concealed play. After the last pair it checks the single message
 * box, the captions, the beeps, the names asked for, the timer, the pauses counted on the fake
 * clock and the emptied board. The second test makes the 16-bit attempt counter saturate with
 * misses, then finishes the game.
 */
#include "game/BoardHelpers.h"
#include "game/Game.h"
#include "support/FakeWindow.h"
#include "support/ScriptedRandom.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

using test::Cell;
using test::FakeWindow;
using test::Partner;
using test::ScriptedRandom;

// The field count and open play choose the game. The two captions and the message are the exact
// texts expected at the end, including the double space in the message.
struct WholeGame {
    const char* name;
    int fieldCount;
    bool open;
    const char* attemptsCaption;
    const char* hitsCaption;
    const char* message;
};

class EveryTurnFindsAPair : public ::testing::TestWithParam<WholeGame> {};

// rfind(prefix, 0) == 0 works as a starts-with test, so this counts calls that begin with the
// prefix.
int CountOf(const std::vector<std::string>& calls, const std::string& prefix) {
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

TEST_P(EveryTurnFindsAPair, EndsWithTheMessageAndAnEmptyBoard) {
    const WholeGame& row = GetParam();
    FakeWindow window;
    // The test works for any deal these draws give, because partners are found from the board.
    ScriptedRandom random({0.6F, 0.3F, 0.9F, 0.1F, 0.75F, 0.2F, 0.45F});
    Game game(window, random);
    game.Form_Load();
    window.ChooseFieldCount(static_cast<std::int16_t>(row.fieldCount));
    window.ChooseOpenPlay(row.open);
    // Form_Load has already dealt a default game; the chosen size and kind only take effect when
    // this second deal runs.
    game.Command1_Click();
    // Clears the log so that the counts below cover only the turns.
    window.TakeCalls();
    window.recordClock = true;
    window.elapsedLimitSeconds = 600.0;

    const int pairs = row.fieldCount / 2;
    int turns = 0;
    // Once a pair is taken its fields read 0 and are skipped here, so each pair is clicked once
    // and turns counts pairs.
    for (std::int16_t k = 1; k <= FieldTotal; ++k) {
        if (game.State().Board[Cell(k)] == 0) {
            continue;
        }
        const std::int16_t partner = Partner(game.State(), k);
        game.FieldClick(window.FieldAt(k), k);
        game.FieldClick(window.FieldAt(partner), partner);
        ++turns;
        // The message comes with the last pair and not before.
        EXPECT_EQ(CountOf(window.Calls(), "ShowMessageBox"), turns == pairs ? 1 : 0);
    }

    ASSERT_EQ(turns, pairs);
    const std::vector<std::string> calls = window.TakeCalls();
    EXPECT_EQ(CountOf(calls, "ShowMessageBox"), 1);
    // The exact message box call, carrying the row's message.
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        std::string("ShowMessageBox 48 Glückwunsch | ") + row.message),
              calls.end());
    EXPECT_EQ(window.captions[Label::Label1], row.attemptsCaption);
    EXPECT_EQ(window.captions[Label::Label2], row.hitsCaption);
    // Every pair but the last beeps; 16 fields give 7 beeps.
    EXPECT_EQ(window.beeps, pairs - 1);
    // Every pair's name is asked for once, whether its place has one or not.
    EXPECT_EQ(window.namesAsked.size(), static_cast<std::size_t>(pairs));
    // No turn missed, so Timer1 was never started during the game.
    EXPECT_EQ(CountOf(calls, "SetTimerEnabled Timer1"), 0);
    EXPECT_EQ(window.timers[Timer::Timer1].enabled, False);
    // Every pair but the last waits two seconds in concealed play.
    EXPECT_EQ(CountOf(calls, "ClockSeconds") > 0, !row.open);
    if (!row.open) {
        // 16 concealed fields give 7 pauses, which is 14 s, with a tolerance of 0.08 s.
        EXPECT_NEAR(window.elapsedSeconds, 2.0 * (pairs - 1), 0.01 * pairs);
    }

    const GameState& state = game.State();
    EXPECT_EQ(state.Phase, 0);
    // With no miss, Attempts and Hits both equal the number of pairs.
    EXPECT_EQ(state.Attempts, pairs);
    EXPECT_EQ(state.Hits, pairs);
    // Cell 0 is included for the board; visibility is checked only for fields 1 to 32.
    for (std::int16_t k = 0; k <= FieldTotal; ++k) {
        EXPECT_EQ(state.Board[Cell(k)], 0) << "cell " << k;
        if (k >= 1) {
            EXPECT_EQ(window.FieldAt(k).visible, False) << "field " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothSizesBothKinds, EveryTurnFindsAPair,
    ::testing::Values(WholeGame{"Concealed16", 16, false, "Versuche: 8", "Treffer: 8",
                                "Du hast heute  8 Versuche gebraucht"},
                      WholeGame{"Open16", 16, true, "Versuche: 8", "Treffer: 8",
                                "Du hast heute  8 Versuche gebraucht"},
                      WholeGame{"Concealed32", 32, false, "Versuche: 16", "Treffer: 16",
                                "Du hast heute  16 Versuche gebraucht"},
                      WholeGame{"Open32", 32, true, "Versuche: 16", "Treffer: 16",
                                "Du hast heute  16 Versuche gebraucht"}),
    [](const auto& row) { return std::string(row.param.name); });

// The attempt counter is 16 bits wide: a very long game stops counting at
// its largest value instead of wrapping to a negative number, and the game
// still ends normally.
TEST(AttemptCounter, StaysAtTheLargestValueAndTheGameStillEnds) {
    FakeWindow window;
    ScriptedRandom random;
    Game game(window, random);
    game.Form_Load();
    window.ChooseFieldCount(16);
    window.ChooseOpenPlay(true); // no pauses, so the many turns are fast
    game.Command1_Click();

    const std::int16_t a = 1;
    // Field 1 and a field with another motif, so every turn is a miss and only Attempts grows.
    const std::int16_t b = test::FieldWithOtherMotif(game.State(), a);
    const auto unequalTurn = [&] {
        game.FieldClick(window.FieldAt(a), a);
        game.FieldClick(window.FieldAt(b), b);
    };
    for (int turn = 1; turn <= 32766; ++turn) {
        unequalTurn();
        // Clears the call log now and then so the recorded calls do not pile up over 32766 turns.
        if (turn % 4096 == 0) {
            window.TakeCalls();
        }
    }
    ASSERT_EQ(game.State().Attempts, 32766);
    unequalTurn();
    // 32767 is the largest value a 16-bit signed counter holds.
    EXPECT_EQ(game.State().Attempts, 32767);
    EXPECT_EQ(window.captions[Label::Label1], "Versuche: 32767");
    // Three more misses leave the counter and its caption unchanged.
    for (int turn = 0; turn < 3; ++turn) {
        unequalTurn();
        EXPECT_EQ(game.State().Attempts, 32767);
        EXPECT_EQ(window.captions[Label::Label1], "Versuche: 32767");
    }

    window.TakeCalls();
    // Now every pair is found; hits reach 8 for 16 fields, and attempts stay at 32767.
    for (std::int16_t k = 1; k <= FieldTotal; ++k) {
        if (game.State().Board[Cell(k)] != 0) {
            const std::int16_t partner = Partner(game.State(), k);
            game.FieldClick(window.FieldAt(k), k);
            game.FieldClick(window.FieldAt(partner), partner);
            EXPECT_EQ(game.State().Attempts, 32767);
        }
    }
    EXPECT_EQ(game.State().Hits, 8);
    EXPECT_EQ(window.captions[Label::Label2], "Treffer: 8");
    const std::vector<std::string> calls = window.TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "ShowMessageBox 48 Glückwunsch | Du hast heute  32767 Versuche gebraucht"),
              calls.end());
}

} // namespace
} // namespace tandolo
