/*
 * Runs random sequences of field clicks, Timer1 ticks and new games against both the game and a
 * reference model built here. Each command changes the model through apply and drives the game and
 * fake window through run. After each step, CheckStep compares the board, turn state, counters,
 * every field's picture, visibility and border, both labels, Timer1, the beep count and any new
 * message box. It also checks rules that must hold from the game's side alone. The test then
 * counts how many games the walks finished, to show that the sequences reach the end of both open
 * and concealed games.
 */
#include "game/Game.h"
#include "support/FakeWindow.h"
#include "support/ScriptedRandom.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <iostream>
#include <ostream>
#include <rapidcheck.h>
#include <rapidcheck/state.h>
#include <string>
#include <vector>

namespace tandolo {
namespace {

using test::FakeWindow;
using test::ScriptedRandom;

// A reference model of the game as the player sees it, written apart from
// the game's code: the board, the turn, the counters and what every field,
// label and Timer1 should show.
struct Model {
    // Cells 1 to 32 hold a motif number, or 0 once a pair is found or the field is out of play;
    // cell 0 stays 0 and is compared too.
    std::array<int, 33> board{};
    int fieldCount = 32;
    bool open = false;
    // 0 means no field is open, 1 means first is open, and 2 means first and second form an
    // unequal pair waiting for Timer1.
    int phase = 0;
    int first = 0;
    int second = 0;
    int attempts = 0;
    int hits = 0;
    std::array<std::string, 33> picture{};
    std::array<bool, 33> visible{};
    // Border style per field: 1 at rest, 0 for the open field in open play.
    std::array<int, 33> border{};
    bool timerRuns = false;
    int interval = 0;
    // Cumulative beeps, compared with the window's running count; messages only grows, and
    // CheckStep compares its increase per step.
    int beeps = 0;
    int messages = 0;
    std::string lastMessage;
    // Finished games, summed across cases only to report coverage; they are never compared with
    // the game.
    int gamesEnded = 0;
    int openGamesEnded = 0;
};

const std::string Back = "Picture0.bmp";

// Motif 1 gives "Picturea.bmp" and motif 26 gives "Picturez.bmp".
std::string MotifFile(int motif) {
    return std::string("Picture") + static_cast<char>('a' + motif - 1) + ".bmp";
}

// Counter("Versuche:", 5) gives "Versuche: 5", the exact caption expected on Label1.
std::string Counter(const char* prefix, int value) {
    return std::string(prefix) + " " + std::to_string(value);
}

// The deal, from the values the new game draws: a start motif, then for
// each field a start field from which the search for a free field goes up
// and wraps to field 1.
std::array<int, 33> ReferenceDeal(int fieldCount, const std::vector<float>& values) {
    // Draws are used in a fixed order: one for the start motif, then one start field per placed
    // field, plus a last one that finds the board full.
    std::array<int, 33> board{};
    std::size_t next = 0;
    const auto freeFieldFrom = [&](int start) {
        for (int i = 0; i < fieldCount; ++i) {
            // Wraps past the last field. With 16 fields and start 15, the search tries 15, 16, 1,
            // 2, and so on. It returns 0 only when every field is taken.
            const int k = (start - 1 + i) % fieldCount + 1;
            if (board[static_cast<std::size_t>(k)] == 0) {
                return k;
            }
        }
        return 0;
    };
    const auto startField = [&] {
        // With r in [0, 1) the start field lies in 1..fieldCount; for r = 0.5 and 16 fields it is
        // 9.
        return 1 + static_cast<int>(values.at(next++) * static_cast<float>(fieldCount));
    };
    // r = 0.5 gives motif 14; r below 1 keeps the motif at 26 at most.
    int motif = 1 + static_cast<int>(values.at(next++) * 26.0F);
    for (;;) {
        // The start field is drawn before the free search, so the full-board pass still uses a
        // draw: a 16-field deal uses 1 + 16 + 1 = 18 values.
        const int k1 = freeFieldFrom(startField());
        if (k1 == 0) {
            break;
        }
        board[static_cast<std::size_t>(k1)] = motif;
        const int k2 = freeFieldFrom(startField());
        board[static_cast<std::size_t>(k2)] = motif;
        // Motifs go up and wrap from 26 to 1, so a 32-field deal of 16 pairs started at 20 uses 20
        // to 26, then 1 to 9.
        motif = motif == 26 ? 1 : motif + 1;
    }
    return board;
}

void ModelCoverUp(Model& m) {
    const auto f = static_cast<std::size_t>(m.first);
    const auto s = static_cast<std::size_t>(m.second);
    // In open play the motifs stay shown and only the borders return to 1; in concealed play both
    // pictures turn back to the back image.
    if (m.open) {
        m.border[f] = 1;
        m.border[s] = 1;
    } else {
        m.picture[f] = Back;
        m.picture[s] = Back;
    }
    m.phase = 0;
    ++m.beeps;
    // The interval is left as it was, matching the window, where cover-up only disables Timer1.
    m.timerRuns = false;
}

void ModelClick(Model& m, int n) {
    const auto cell = static_cast<std::size_t>(n);
    // A waiting unequal pair is covered up first, with its beep, before the click is handled, so
    // phase is at most 1 below.
    if (m.phase == 2) {
        ModelCoverUp(m);
    }
    if (m.board[cell] == 0) {
        // Phase, first field and counters stay as they were, so an open first field can still be
        // paired after the stray click.
        m.visible[cell] = false; // a stray click on an empty field only hides it
        return;
    }
    if (m.phase == 0) {
        m.picture[cell] = MotifFile(m.board[cell]);
        if (m.open) {
            m.border[cell] = 0;
        }
        m.first = n;
        m.phase = 1;
        return;
    }
    // A second click on the open field changes nothing and costs no attempt.
    if (n == m.first) {
        return;
    }
    const auto first = static_cast<std::size_t>(m.first);
    m.picture[cell] = MotifFile(m.board[cell]);
    if (m.open) {
        m.border[first] = 1;
    }
    // Capped at 32767, the int16 limit of the game's counter.
    m.attempts = std::min(m.attempts + 1, 32767);
    if (m.board[cell] != m.board[first]) {
        m.second = n;
        m.phase = 2;
        // Open play waits 100 ms before cover-up and concealed play 2000 ms, giving time to see
        // the pair.
        m.interval = m.open ? 100 : 2000;
        m.timerRuns = true;
        return;
    }
    ++m.hits;
    // The found pair's cells are still set here, so 2 left means this is the last pair: the game
    // ends with a message box instead of a beep.
    const auto left = std::count_if(m.board.begin(), m.board.end(), [](int c) { return c != 0; });
    if (left == 2) {
        ++m.messages;
        m.lastMessage = "Du hast heute  " + std::to_string(m.attempts) + " Versuche gebraucht";
        ++m.gamesEnded;
        m.openGamesEnded += m.open ? 1 : 0;
    } else {
        ++m.beeps;
    }
    m.visible[cell] = false;
    m.visible[first] = false;
    m.board[cell] = 0;
    m.board[first] = 0;
    // first and second keep their old values; the checks compare them as they stand.
    m.phase = 0;
}

void ModelNewGame(Model& m, int fieldCount, bool open, const std::vector<float>& values) {
    // A turn of the previous game ends here.
    if (m.phase == 2) {
        m.timerRuns = false;
    } else if (m.phase == 1 && m.open) {
        // In open play an open first field gets its border back; borders are otherwise not reset
        // by a new game.
        m.border[static_cast<std::size_t>(m.first)] = 1;
    }
    m.board = ReferenceDeal(fieldCount, values);
    m.fieldCount = fieldCount;
    m.open = open;
    for (std::size_t k = 1; k <= 32; ++k) {
        // Fields 1 to 16 are always shown; 17 to 32 only in a 32-field game.
        m.visible[k] = k <= 16 || fieldCount == 32;
        // Open play shows every dealt motif at once; empty fields and concealed play show the
        // back.
        m.picture[k] = open && m.board[k] != 0 ? MotifFile(m.board[k]) : Back;
    }
    m.phase = 0;
    m.attempts = 0;
    m.hits = 0;
}

// Members are built in declaration order, so window and random exist before game takes them.
struct Sut {
    FakeWindow window;
    ScriptedRandom random;
    Game game{window, random};
};

// Values 0 <= r < 1 that a float holds exactly.
rc::Gen<std::vector<float>> DealValuesGen(int fieldCount) {
    // Draws fieldCount + 2 values, exactly what ReferenceDeal and the game's deal use.
    return rc::gen::map(rc::gen::container<std::vector<int>>(
                            static_cast<std::size_t>(fieldCount + 2), rc::gen::inRange(0, 1 << 24)),
                        [](const std::vector<int>& raw) {
                            std::vector<float> values;
                            for (const int r : raw) {
                                // A 24-bit integer over 2^24 is exact in a float and at most (2^24
                                // - 1) / 2^24, so every value stays below 1.
                                values.push_back(static_cast<float>(r) / 16777216.0F);
                            }
                            return values;
                        });
}

int NumberOrZero(const Field* field) {
    // A field pointer that is not set counts as field 0, matching the model's untouched first and
    // second.
    return field == nullptr ? 0 : FakeWindow::NumberOf(*field);
}

// Compares the game and the window with the model after a step, and checks
// the rules that hold after every step from the game's side alone.
void CheckStep(const Model& before, const Model& after, Sut& sut) {
    // Taking the calls empties the log, so the message check sees only this step's calls.
    const std::vector<std::string> calls = sut.window.TakeCalls();
    const GameState& state = sut.game.State();
    FakeWindow& window = sut.window;

    for (std::size_t k = 0; k <= 32; ++k) {
        RC_ASSERT(state.Board[k] == after.board[k]);
    }
    RC_ASSERT(state.Phase == after.phase);
    RC_ASSERT(state.OpenGame == (after.open ? 1 : 0));
    RC_ASSERT(state.Attempts == after.attempts);
    RC_ASSERT(state.Hits == after.hits);
    RC_ASSERT(state.FirstIndex == after.first);
    RC_ASSERT(NumberOrZero(state.FirstField) == after.first);
    RC_ASSERT(NumberOrZero(state.SecondField) == after.second);
    for (std::int16_t k = 1; k <= 32; ++k) {
        const auto cell = static_cast<std::size_t>(k);
        RC_ASSERT(window.FieldAt(k).picture == after.picture[cell]);
        RC_ASSERT(window.FieldAt(k).visible == (after.visible[cell] ? True : False));
        RC_ASSERT(window.FieldAt(k).borderStyle == after.border[cell]);
    }
    RC_ASSERT(window.captions[Label::Label1] == Counter("Versuche:", after.attempts));
    RC_ASSERT(window.captions[Label::Label2] == Counter("Treffer:", after.hits));
    RC_ASSERT(window.timers[Timer::Timer1].enabled == (after.timerRuns ? True : False));
    RC_ASSERT(window.timers[Timer::Timer1].interval == after.interval);
    RC_ASSERT(window.beeps == after.beeps);
    std::vector<std::string> messages;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(messages),
                 [](const std::string& call) { return call.rfind("ShowMessageBox", 0) == 0; });
    RC_ASSERT(static_cast<int>(messages.size()) == after.messages - before.messages);
    if (!messages.empty()) {
        RC_ASSERT(messages.front() == "ShowMessageBox 48 Glückwunsch | " + after.lastMessage);
    }

    // Rules of the game, seen from the game and the window alone.
    RC_ASSERT((window.timers[Timer::Timer1].enabled == True) == (state.Phase == 2));
    RC_ASSERT(state.Attempts >= state.Hits);
    int emptyInPlay = 0;
    // Only fields in play are counted, so a 16-field game's out-of-play fields 17 to 32 do not add
    // to the found total.
    for (int k = 1; k <= after.fieldCount; ++k) {
        if (state.Board[static_cast<std::size_t>(k)] == 0) {
            ++emptyInPlay;
            RC_ASSERT(window.FieldAt(static_cast<std::int16_t>(k)).visible == False);
        }
    }
    // Each hit empties exactly two cells in play, so the empty count equals twice the hits.
    RC_ASSERT(emptyInPlay == 2 * state.Hits);
    // A hit on this step that leaves the whole board empty must show exactly one message box; any
    // other step shows none.
    const bool lastPairFound = state.Hits > before.hits && emptyInPlay == after.fieldCount;
    RC_ASSERT(messages.size() == (lastPairFound ? 1U : 0U));
}

using Command = rc::state::Command<Model, Sut>;

struct Click : Command {
    int n;

    // The field is fixed when the command is generated, from the model state before it, so
    // shrinking replays the same number.
    explicit Click(const Model& m) : n(Choose(m)) {}

    // Mostly visible fields, often the partner of the open field so that
    // games get finished, and now and then any field at all.
    static int Choose(const Model& m) {
        std::vector<int> visible;
        for (int k = 1; k <= 32; ++k) {
            if (m.visible[static_cast<std::size_t>(k)]) {
                visible.push_back(k);
            }
        }
        // Roughly 60 percent of the time, when a field is open, its partner is chosen. Otherwise
        // most picks are a visible field, and about one in ten is any field 1 to 32, empty ones
        // included.
        const int kind = *rc::gen::inRange(0, 10);
        if (kind < 6 && m.phase == 1) {
            const int motif = m.board[static_cast<std::size_t>(m.first)];
            for (int k = 1; k <= 32; ++k) {
                // Scans for the other field with the open field's motif; with at most 16 pairs and
                // 26 motifs in a deal, each motif occurs in one pair only.
                if (k != m.first && m.board[static_cast<std::size_t>(k)] == motif) {
                    return k;
                }
            }
        }
        if (kind < 9 && !visible.empty()) {
            return *rc::gen::elementOf(visible);
        }
        // The upper bound is exclusive, so this gives 1 to 32.
        return *rc::gen::inRange(1, 33);
    }

    void apply(Model& m) const override { ModelClick(m, n); }

    void run(const Model& before, Sut& sut) const override {
        const auto field = static_cast<std::int16_t>(n);
        sut.game.FieldClick(sut.window.FieldAt(field), field);
        // nextState applies this command to a copy of before, giving the model after the step.
        CheckStep(before, nextState(before), sut);
    }

    void show(std::ostream& os) const override { os << "Click(" << n << ")"; }
};

// A tick comes only while Timer1 runs, as from a real timer.
struct Tick : Command {
    // Rejects generating a tick while Timer1 is stopped; checkPreconditions repeats the check when
    // shrinking reorders commands.
    explicit Tick(const Model& m) { RC_PRE(m.timerRuns); }

    void checkPreconditions(const Model& m) const override { RC_PRE(m.timerRuns); }

    void apply(Model& m) const override { ModelCoverUp(m); }

    void run(const Model& before, Sut& sut) const override {
        RC_ASSERT(sut.window.timers[Timer::Timer1].enabled == True);
        sut.game.Timer1_Timer();
        CheckStep(before, nextState(before), sut);
    }

    void show(std::ostream& os) const override { os << "Tick"; }
};

struct NewGame : Command {
    // 16-field games are three times as likely as 32-field games; the values are drawn for the
    // count chosen here.
    int fieldCount = *rc::gen::weightedElement<int>({{3, 16}, {1, 32}});
    bool open = *rc::gen::arbitrary<bool>();
    std::vector<float> values = *DealValuesGen(fieldCount);

    void apply(Model& m) const override { ModelNewGame(m, fieldCount, open, values); }

    void run(const Model& before, Sut& sut) const override {
        sut.window.ChooseFieldCount(static_cast<std::int16_t>(fieldCount));
        sut.window.ChooseOpenPlay(open);
        for (const float value : values) {
            sut.random.Push(value);
        }
        const int draws = sut.random.draws;
        sut.game.Command1_Click();
        // The new game must use exactly the values pushed for it, no more and no fewer.
        RC_ASSERT(sut.random.draws - draws == fieldCount + 2);
        CheckStep(before, nextState(before), sut);
    }

    void show(std::ostream& os) const override {
        os << "NewGame(" << fieldCount << (open ? ", open" : ", concealed") << ")";
    }
};

TEST(TurnModel, GameAgreesWithTheReferenceModelAfterEveryStep) {
    int gamesEnded = 0;
    int openGamesEnded = 0;
    const bool passed = rc::check("random clicks, ticks and new games", [&] {
        // Form_Load deals a 32-field concealed game from these values, which the model repeats
        // below.
        const std::vector<float> firstDeal = *DealValuesGen(32);
        Sut sut;
        for (const float value : firstDeal) {
            sut.random.Push(value);
        }
        sut.game.Form_Load();

        Model start;
        ModelNewGame(start, 32, false, firstDeal);
        // The window starts with every border at 1, while the model's array starts at 0.
        start.border.fill(1);
        CheckStep(start, start, sut);

        // Repeating types in the list weights the choice 12 clicks to 3 ticks to 1 new game; ticks
        // drawn while Timer1 is stopped are discarded and drawn again.
        const auto commands = *rc::gen::scale(
            4.0,
            rc::state::gen::commands(
                start, rc::state::gen::execOneOfWithArgs<Click, Click, Click, Click, Click, Click,
                                                         Click, Click, Click, Click, Click, Click,
                                                         Tick, Tick, Tick, NewGame>()));
        rc::state::runAll(commands, start, sut);

        // Replays the commands on the model alone to count the games they finished.
        Model end = start;
        rc::state::applyAll(commands, end);
        gamesEnded += end.gamesEnded;
        openGamesEnded += end.openGamesEnded;
    });
    EXPECT_TRUE(passed);
    std::cout << "games ended: " << gamesEnded << ", in open play: " << openGamesEnded << "\n";
    // The random walks did reach the end of games, in both kinds of play.
    EXPECT_GT(gamesEnded, 10);
    EXPECT_GT(openGamesEnded, 0);
}

} // namespace
} // namespace tandolo
