/*
 * Drives single turn steps through the game with a fake window and checks the exact calls each
 * step makes, in order, and the turn state afterwards. The Turn fixture deals a fixed game, gives
 * chosen fields spoken names such as A and A2, and resolves placeholders in the expected call
 * lines into field numbers, motif files and motif numbers. A row lists setup steps, the step under
 * test and the expected calls. Clock readings in the two-second pause are collapsed to one line,
 * so the pause's length does not matter. One plain test checks that a stray click on an empty
 * field leaves an open turn intact.
 */
#include "game/BoardHelpers.h"
#include "game/Game.h"
#include "support/FakeWindow.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>
#include <map>

namespace tandolo {
namespace {

using test::FakeWindow;
using test::MotifFileOf;
using test::Partner;
using test::ScriptedRandom;

// Spread start fields, so the two fields of a pair are rarely neighbours.
const std::deque<float> DealValues = {0.31F, 0.87F, 0.12F, 0.64F, 0.45F, 0.93F, 0.07F, 0.58F, 0.26F,
                                      0.71F, 0.39F, 0.98F, 0.15F, 0.52F, 0.83F, 0.21F, 0.67F, 0.04F,
                                      0.49F, 0.76F, 0.33F, 0.91F, 0.18F, 0.61F, 0.42F, 0.85F, 0.09F,
                                      0.55F, 0.28F, 0.73F, 0.36F, 0.95F, 0.11F, 0.69F};

// One turn situation: the steps that lead to it, the step under test, and
// the window calls that step must make, in order. In steps and calls, A and
// A2 are the two fields of one pair, B and B2 of another, C a field of a
// third motif, E a field out of play (16-field games only); {mA} is the
// motif file of A, and so on. "tick" is a tick of Timer1, "others" finds
// every pair except A's, one after the other. A place given a spoken name is
// named by one of its fields; {nA} is A's motif number.
struct TurnCase {
    // Rows come in two suites: single steps, and the same steps with one place given a spoken
    // name.
    const char* name;
    int fieldCount;
    bool open;
    std::vector<std::string> before;
    std::string step;
    std::vector<std::string> calls;
    // Expected Phase, Attempts and Hits after the step, and whether Timer1 must then be running.
    std::int16_t phase;
    std::int16_t attempts;
    std::int16_t hits;
    bool timerRuns;
    std::string firstField; // the open field after the step, when Phase is 1
    std::string named = ""; // the field whose motif's place has a name
};

class Turn : public ::testing::TestWithParam<TurnCase> {
protected:
    // random already holds DealValues for Form_Load's deal; the same values are pushed again, so
    // the chosen game is dealt the same way.
    void SetUp() override {
        const TurnCase& row = GetParam();
        game.Form_Load();
        window.ChooseFieldCount(static_cast<std::int16_t>(row.fieldCount));
        window.ChooseOpenPlay(row.open);
        for (const float value : DealValues) {
            random.Push(value);
        }
        game.Command1_Click();
        const GameState& state = game.State();
        fields["A"] = 1;
        // Partner and FieldWithOtherMotif read the dealt board, so the names depend only on
        // DealValues.
        fields["A2"] = Partner(state, 1);
        fields["B"] = test::FieldWithOtherMotif(state, 1);
        fields["B2"] = Partner(state, fields["B"]);
        fields["C"] = test::FieldWithOtherMotif(state, 1, fields["B"]);
        // Field 25 has no motif in a 16-field game, which makes it the stray click target.
        fields["E"] = 25;
        if (!row.named.empty()) {
            // Names the motif of the row's named field, so the found pair with that motif is
            // expected to say its name.
            window.namedMotifs.insert(state.Board[test::Cell(fields.at(row.named))]);
        }
        // Logs clock readings so the pause appears in the calls; the elapsed limit leaves room for
        // several pauses in one row.
        window.recordClock = true;
        window.elapsedLimitSeconds = 600.0;
    }

    void Run(const std::string& step) {
        if (step == "tick") {
            // A tick only comes while Timer1 runs, as from a real timer.
            ASSERT_EQ(window.timers[Timer::Timer1].enabled, True) << "no tick without the timer";
            game.Timer1_Timer();
        } else if (step == "others") {
            const std::int16_t a = fields["A"];
            const std::int16_t a2 = fields["A2"];
            for (std::int16_t k = 1; k <= FieldTotal; ++k) {
                // Every other pair in play is found by clicking a field and its partner. Once
                // found, their cells are 0 and the partner is skipped later. In a 16-game the
                // cells past 16 are 0 too.
                if (k != a && k != a2 && game.State().Board[test::Cell(k)] != 0) {
                    const std::int16_t partner = Partner(game.State(), k);
                    // If an unequal pair is waiting, this first click covers it up before opening
                    // k. After A, B and others, a 16-game stands at 1 + 7 = 8 attempts and 7 hits,
                    // and the final A, A2 makes 9 and 8.
                    Click(k);
                    Click(partner);
                }
            }
        } else {
            Click(fields.at(step));
        }
    }

    void Click(std::int16_t n) { game.FieldClick(window.FieldAt(n), n); }

    // Fills in field numbers and motif files.
    std::string Resolve(std::string line) {
        for (const auto& [token, n] : fields) {
            const bool inPlay = game.State().Board[test::Cell(n)] != 0;
            // A field no longer in play has no motif file, so its {m} token becomes empty.
            Replace(line, "{m" + token + "}", inPlay ? MotifFileOf(game.State(), n) : "");
            Replace(line, "{n" + token + "}", std::to_string(game.State().Board[test::Cell(n)]));
            Replace(line, "{" + token + "}", std::to_string(n));
        }
        return line;
    }

    static void Replace(std::string& line, const std::string& token, const std::string& value) {
        // Each search starts again from the beginning, so every occurrence is replaced.
        for (auto at = line.find(token); at != std::string::npos; at = line.find(token)) {
            line.replace(at, token.size(), value);
        }
    }

    // Declared before game, which is built from random and window and so must come after both.
    ScriptedRandom random{DealValues};
    FakeWindow window;
    Game game{window, random};
    std::map<std::string, std::int16_t> fields;
};

// The pause reads the clock many times; one line stands for the whole run.
std::vector<std::string> CollapseClockReadings(const std::vector<std::string>& calls) {
    std::vector<std::string> collapsed;
    for (const auto& call : calls) {
        if (call == "ClockSeconds") {
            // Only runs of adjacent readings merge; a reading after any other call starts a new
            // line.
            if (collapsed.empty() || collapsed.back() != "ClockSeconds ...") {
                collapsed.push_back("ClockSeconds ...");
            }
            continue;
        }
        collapsed.push_back(call);
    }
    return collapsed;
}

TEST_P(Turn, CallsTheWindowInOrderAndLeavesTheTurnInItsNextState) {
    const TurnCase& row = GetParam();
    for (const auto& step : row.before) {
        Run(step);
    }
    // Resolve the motif files now: a found pair's cells become 0.
    std::vector<std::string> expected;
    for (const auto& line : row.calls) {
        expected.push_back(Resolve(line));
    }
    // Drops the setup steps' calls, so only the step under test is compared.
    window.TakeCalls();

    Run(row.step);

    EXPECT_EQ(CollapseClockReadings(window.TakeCalls()), expected);
    const GameState& state = game.State();
    EXPECT_EQ(state.Phase, row.phase);
    EXPECT_EQ(state.Attempts, row.attempts);
    EXPECT_EQ(state.Hits, row.hits);
    EXPECT_EQ(window.timers[Timer::Timer1].enabled, row.timerRuns ? True : False);
    // The open field is checked only in rows that name one, that is, rows ending in Phase 1.
    if (!row.firstField.empty()) {
        EXPECT_EQ(state.FirstIndex, fields.at(row.firstField));
        ASSERT_NE(state.FirstField, nullptr);
        EXPECT_EQ(FakeWindow::NumberOf(*state.FirstField), fields.at(row.firstField));
    }
}

// Cover-up of the waiting pair A, B in concealed play: backs shown, beep, Timer1 stopped.
const std::vector<std::string> CoverUpConcealed = {"SetFieldPicture {A} Picture0.bmp",
                                                   "SetFieldPicture {B} Picture0.bmp", "SystemBeep",
                                                   "SetTimerEnabled Timer1 0"};
// Open play keeps the motifs shown and only restores the two borders.
const std::vector<std::string> CoverUpOpen = {"SetFieldBorderStyle {A} 1",
                                              "SetFieldBorderStyle {B} 1", "SystemBeep",
                                              "SetTimerEnabled Timer1 0"};

// Takes the first list by value and returns it with more appended, for rows whose step first
// covers up a waiting pair.
std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// Each step a turn can take: first click, a click on the open field, unequal and found pairs,
// ticks, clicks during a wait, last pairs, and stray clicks on empty or found fields. In open play
// a found pair does no pause; the last pair shows a box instead of a beep.
INSTANTIATE_TEST_SUITE_P(
    SingleSteps, Turn,
    ::testing::Values(
        TurnCase{"FirstClickConcealed",
                 32,
                 false,
                 {},
                 "A",
                 {"SetFieldPicture {A} {mA}"},
                 1,
                 0,
                 0,
                 false,
                 "A"},
        TurnCase{"FirstClickOpen",
                 32,
                 true,
                 {},
                 "A",
                 {"SetFieldPicture {A} {mA}", "SetFieldBorderStyle {A} 0"},
                 1,
                 0,
                 0,
                 false,
                 "A"},
        TurnCase{"ClickOnOpenFieldConcealed", 32, false, {"A"}, "A", {}, 1, 0, 0, false, "A"},
        TurnCase{"ClickOnOpenFieldOpen", 16, true, {"A"}, "A", {}, 1, 0, 0, false, "A"},
        TurnCase{"UnequalPairConcealed",
                 32,
                 false,
                 {"A"},
                 "B",
                 {"SetFieldPicture {B} {mB}", "SetLabelCaption Label1 Versuche: 1",
                  "SetTimerInterval Timer1 2000", "SetTimerEnabled Timer1 -1"},
                 2,
                 1,
                 0,
                 true,
                 "A"},
        TurnCase{"UnequalPairOpen",
                 32,
                 true,
                 {"A"},
                 "B",
                 {"SetFieldPicture {B} {mB}", "SetFieldBorderStyle {A} 1",
                  "SetLabelCaption Label1 Versuche: 1", "SetTimerInterval Timer1 100",
                  "SetTimerEnabled Timer1 -1"},
                 2,
                 1,
                 0,
                 true,
                 "A"},
        TurnCase{
            "TickConcealed", 32, false, {"A", "B"}, "tick", CoverUpConcealed, 0, 1, 0, false, ""},
        TurnCase{"TickOpen", 32, true, {"A", "B"}, "tick", CoverUpOpen, 0, 1, 0, false, ""},
        TurnCase{"ClickWhilePairWaitsConcealed",
                 32,
                 false,
                 {"A", "B"},
                 "C",
                 Then(CoverUpConcealed, {"SetFieldPicture {C} {mC}"}),
                 1,
                 1,
                 0,
                 false,
                 "C"},
        TurnCase{"ClickWhilePairWaitsOpen",
                 32,
                 true,
                 {"A", "B"},
                 "C",
                 Then(CoverUpOpen, {"SetFieldPicture {C} {mC}", "SetFieldBorderStyle {C} 0"}),
                 1,
                 1,
                 0,
                 false,
                 "C"},
        TurnCase{"ClickOnSecondWaitingFieldConcealed",
                 32,
                 false,
                 {"A", "B"},
                 "B",
                 Then(CoverUpConcealed, {"SetFieldPicture {B} {mB}"}),
                 1,
                 1,
                 0,
                 false,
                 "B"},
        TurnCase{"ClickOnFirstWaitingFieldOpen",
                 16,
                 true,
                 {"A", "B"},
                 "A",
                 Then(CoverUpOpen, {"SetFieldPicture {A} {mA}", "SetFieldBorderStyle {A} 0"}),
                 1,
                 1,
                 0,
                 false,
                 "A"},
        TurnCase{"FoundPairConcealed",
                 32,
                 false,
                 {"A"},
                 "A2",
                 {"SetFieldPicture {A2} {mA}", "SetLabelCaption Label1 Versuche: 1",
                  "SetLabelCaption Label2 Treffer: 1", "ClockSeconds ...", "SystemBeep",
                  "SetFieldVisible {A2} 0", "SetFieldVisible {A} 0"},
                 0,
                 1,
                 1,
                 false,
                 ""},
        TurnCase{"FoundPairOpen",
                 32,
                 true,
                 {"A"},
                 "A2",
                 {"SetFieldPicture {A2} {mA}", "SetFieldBorderStyle {A} 1",
                  "SetLabelCaption Label1 Versuche: 1", "SetLabelCaption Label2 Treffer: 1",
                  "SystemBeep", "SetFieldVisible {A2} 0", "SetFieldVisible {A} 0"},
                 0,
                 1,
                 1,
                 false,
                 ""},
        // The partner of a waiting field does not pair with it: it opens a new turn.
        TurnCase{"PartnerOfWaitingFieldOpensNewTurn",
                 16,
                 false,
                 {"A", "B"},
                 "B2",
                 Then(CoverUpConcealed, {"SetFieldPicture {B2} {mB}"}),
                 1,
                 1,
                 0,
                 false,
                 "B2"},
        TurnCase{"LastPairConcealed16",
                 16,
                 false,
                 {"A", "B", "others", "A"},
                 "A2",
                 {"SetFieldPicture {A2} {mA}", "SetLabelCaption Label1 Versuche: 9",
                  "SetLabelCaption Label2 Treffer: 8",
                  "ShowMessageBox 48 Glückwunsch | Du hast heute  9 Versuche gebraucht",
                  "SetFieldVisible {A2} 0", "SetFieldVisible {A} 0"},
                 0,
                 9,
                 8,
                 false,
                 ""},
        TurnCase{"LastPairOpen32",
                 32,
                 true,
                 {"A", "B", "others", "A"},
                 "A2",
                 {"SetFieldPicture {A2} {mA}", "SetFieldBorderStyle {A} 1",
                  "SetLabelCaption Label1 Versuche: 17", "SetLabelCaption Label2 Treffer: 16",
                  "ShowMessageBox 48 Glückwunsch | Du hast heute  17 Versuche gebraucht",
                  "SetFieldVisible {A2} 0", "SetFieldVisible {A} 0"},
                 0,
                 17,
                 16,
                 false,
                 ""},
        TurnCase{"EmptyFieldWithNoFieldOpen",
                 16,
                 false,
                 {},
                 "E",
                 {"SetFieldVisible {E} 0"},
                 0,
                 0,
                 0,
                 false,
                 ""},
        TurnCase{"EmptyFieldWithOneFieldOpenConcealed",
                 16,
                 false,
                 {"A"},
                 "E",
                 {"SetFieldVisible {E} 0"},
                 1,
                 0,
                 0,
                 false,
                 "A"},
        TurnCase{"EmptyFieldWithOneFieldOpenOpen",
                 16,
                 true,
                 {"A"},
                 "E",
                 {"SetFieldVisible {E} 0"},
                 1,
                 0,
                 0,
                 false,
                 "A"},
        TurnCase{"FoundFieldWithOneFieldOpen",
                 32,
                 false,
                 {"B", "B2", "A"},
                 "B",
                 {"SetFieldVisible {B} 0"},
                 1,
                 1,
                 1,
                 false,
                 "A"},
        TurnCase{"EmptyFieldWhilePairWaits",
                 16,
                 false,
                 {"A", "B"},
                 "E",
                 Then(CoverUpConcealed, {"SetFieldVisible {E} 0"}),
                 0,
                 1,
                 0,
                 false,
                 ""}),
    [](const auto& row) { return std::string(row.param.name); });

// A found pair's name: in concealed play as the pair shows, before the pause
// and the beep; in open play after the beep; for the last pair before the
// box. Another place's name changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, Turn,
    ::testing::Values(
        TurnCase{"FoundPairConcealed",
                 32,
                 false,
                 {"A"},
                 "A2",
                 {"SetFieldPicture {A2} {mA}", "SetLabelCaption Label1 Versuche: 1",
                  "SetLabelCaption Label2 Treffer: 1", "SayName {nA}", "ClockSeconds ...",
                  "SystemBeep", "SetFieldVisible {A2} 0", "SetFieldVisible {A} 0"},
                 0,
                 1,
                 1,
                 false,
                 "",
                 "A"},
        TurnCase{"FoundPairOpen",
                 32,
                 true,
                 {"A"},
                 "A2",
                 {"SetFieldPicture {A2} {mA}", "SetFieldBorderStyle {A} 1",
                  "SetLabelCaption Label1 Versuche: 1", "SetLabelCaption Label2 Treffer: 1",
                  "SystemBeep", "SayName {nA}", "SetFieldVisible {A2} 0", "SetFieldVisible {A} 0"},
                 0,
                 1,
                 1,
                 false,
                 "",
                 "A"},
        TurnCase{"LastPairConcealed16",
                 16,
                 false,
                 {"A", "B", "others", "A"},
                 "A2",
                 {"SetFieldPicture {A2} {mA}", "SetLabelCaption Label1 Versuche: 9",
                  "SetLabelCaption Label2 Treffer: 8", "SayName {nA}", "WaitForName",
                  "ShowMessageBox 48 Glückwunsch | Du hast heute  9 Versuche gebraucht",
                  "SetFieldVisible {A2} 0", "SetFieldVisible {A} 0"},
                 0,
                 9,
                 8,
                 false,
                 "",
                 "A"},
        TurnCase{"LastPairOpen32",
                 32,
                 true,
                 {"A", "B", "others", "A"},
                 "A2",
                 {"SetFieldPicture {A2} {mA}", "SetFieldBorderStyle {A} 1",
                  "SetLabelCaption Label1 Versuche: 17", "SetLabelCaption Label2 Treffer: 16",
                  "SayName {nA}", "WaitForName",
                  "ShowMessageBox 48 Glückwunsch | Du hast heute  17 Versuche gebraucht",
                  "SetFieldVisible {A2} 0", "SetFieldVisible {A} 0"},
                 0,
                 17,
                 16,
                 false,
                 "",
                 "A"},
        TurnCase{"UnnamedPairConcealed",
                 32,
                 false,
                 {"A"},
                 "A2",
                 {"SetFieldPicture {A2} {mA}", "SetLabelCaption Label1 Versuche: 1",
                  "SetLabelCaption Label2 Treffer: 1", "ClockSeconds ...", "SystemBeep",
                  "SetFieldVisible {A2} 0", "SetFieldVisible {A} 0"},
                 0,
                 1,
                 1,
                 false,
                 "",
                 "B"},
        TurnCase{"UnnamedLastPairOpen32",
                 32,
                 true,
                 {"A", "B", "others", "A"},
                 "A2",
                 {"SetFieldPicture {A2} {mA}", "SetFieldBorderStyle {A} 1",
                  "SetLabelCaption Label1 Versuche: 17", "SetLabelCaption Label2 Treffer: 16",
                  "ShowMessageBox 48 Glückwunsch | Du hast heute  17 Versuche gebraucht",
                  "SetFieldVisible {A2} 0", "SetFieldVisible {A} 0"},
                 0,
                 17,
                 16,
                 false,
                 "",
                 "B"},
        // An unequal pair says no name.
        TurnCase{"UnequalPairWithANamedPlace",
                 32,
                 false,
                 {"A"},
                 "B",
                 {"SetFieldPicture {B} {mB}", "SetLabelCaption Label1 Versuche: 1",
                  "SetTimerInterval Timer1 2000", "SetTimerEnabled Timer1 -1"},
                 2,
                 1,
                 0,
                 true,
                 "",
                 "A"}),
    [](const auto& row) { return std::string(row.param.name); });

// After a stray click on an empty field the open turn goes on as before.
TEST(TurnAfterStrayClick, OpenFieldStillPairsWithItsPartner) {
    // Form_Load deals from DealValues, and A, A2, B and B2 are chosen on that deal.
    ScriptedRandom random{DealValues};
    FakeWindow window;
    Game game(window, random);
    game.Form_Load();
    const std::int16_t a = 1;
    const std::int16_t a2 = Partner(game.State(), a);
    const std::int16_t b = test::FieldWithOtherMotif(game.State(), a);
    const std::int16_t b2 = Partner(game.State(), b);
    game.FieldClick(window.FieldAt(b), b);
    // B and its partner are found first: 1 attempt, 1 hit, with B2's cell emptied.
    game.FieldClick(window.FieldAt(b2), b2);

    game.FieldClick(window.FieldAt(a), a);
    // A stays open through this click, which only hides B2 and does not count as an attempt.
    game.FieldClick(window.FieldAt(b2), b2); // found earlier, its cell is 0
    game.FieldClick(window.FieldAt(a2), a2);

    EXPECT_EQ(game.State().Hits, 2);
    // Two attempts, the B pair and the A pair, show that the stray click was not counted.
    EXPECT_EQ(game.State().Attempts, 2);
    EXPECT_EQ(game.State().Board[test::Cell(a)], 0);
    EXPECT_EQ(game.State().Board[test::Cell(a2)], 0);
    EXPECT_EQ(window.FieldAt(a).visible, False);
    EXPECT_EQ(window.FieldAt(a2).visible, False);
    EXPECT_EQ(window.captions[Label::Label1], "Versuche: 2");
}

} // namespace
} // namespace tandolo
