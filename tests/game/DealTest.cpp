#include "game/ClockRandomSource.h"
#include "game/Game.h"
#include "support/FakeWindow.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>
#include <map>

namespace tandolo {
namespace {

using test::FakeWindow;
using test::ScriptedRandom;

std::size_t Cell(int k) {
    return static_cast<std::size_t>(k);
}

// The board after any deal: every field in play holds a motif, each motif on
// exactly two fields, the motifs consecutive from the start motif with 26
// followed by 1, and nothing outside the fields in play.
void ExpectDealtBoard(const GameState& state, int fieldCount) {
    EXPECT_EQ(state.Board[0], 0);
    std::map<int, int> fieldsPerMotif;
    for (int k = 1; k <= 32; ++k) {
        const int motif = state.Board[Cell(k)];
        if (k > fieldCount) {
            EXPECT_EQ(motif, 0) << "field " << k;
            continue;
        }
        ASSERT_GE(motif, 1) << "field " << k;
        ASSERT_LE(motif, 26) << "field " << k;
        ++fieldsPerMotif[motif];
    }
    ASSERT_EQ(static_cast<int>(fieldsPerMotif.size()), fieldCount / 2);
    for (const auto& [motif, fields] : fieldsPerMotif) {
        EXPECT_EQ(fields, 2) << "motif " << motif;
    }
    // Consecutive with wrap: exactly one motif lacks its predecessor.
    int starts = 0;
    for (const auto& [motif, fields] : fieldsPerMotif) {
        const int before = motif == 1 ? 26 : motif - 1;
        starts += fieldsPerMotif.count(before) == 0 ? 1 : 0;
    }
    EXPECT_EQ(starts, 1);
}

// Seeds with 0, 1, 2 ... in turn, so the run is repeatable.
class CountingSeeds final : public RandomSource {
public:
    void SeedRandomFromClock() override { inner_.Seed(next_++); }
    float NextRandom() override { return inner_.NextRandom(); }

private:
    ClockRandomSource inner_;
    std::uint32_t next_ = 0;
};

TEST(Deal, BoardInvariantsHoldForManyDealsOfBothSizes) {
    CountingSeeds random;
    FakeWindow window;
    Game game(window, random);
    game.Form_Load();
    for (int fieldCount : {16, 32}) {
        window.ChooseFieldCount(static_cast<std::int16_t>(fieldCount));
        for (int deal = 0; deal < 500; ++deal) {
            game.Command1_Click();
            ExpectDealtBoard(game.State(), fieldCount);
            if (HasFailure()) {
                FAIL() << "deal " << deal << " of " << fieldCount << " fields";
            }
        }
    }
}

struct DealCase {
    const char* name;
    std::int16_t fieldCount;
    float startMotif;
    float startField; // every start field of the deal
    // expected Board[1..fieldCount]
    std::vector<std::int16_t> board;
};

class ScriptedDeal : public ::testing::TestWithParam<DealCase> {};

// With every start field at the last field, each search finds it taken and
// wraps to field 1; so the fields fill last-first, then upwards from 1.
TEST_P(ScriptedDeal, PlacesPairsWhereTheSearchFindsFreeFields) {
    const DealCase& c = GetParam();
    FakeWindow window;
    window.ChooseFieldCount(c.fieldCount);
    ScriptedRandom random({c.startMotif, c.startField});
    Game game(window, random);
    game.Form_Load();

    std::vector<std::int16_t> board(game.State().Board.begin() + 1,
                                    game.State().Board.begin() + 1 + c.fieldCount);
    EXPECT_EQ(board, c.board);
    EXPECT_EQ(random.draws, c.fieldCount + 2);
    EXPECT_EQ(random.seeds, 1);
    ExpectDealtBoard(game.State(), c.fieldCount);
}

constexpr float Largest = 0.99999994F; // the greatest float below 1

INSTANTIATE_TEST_SUITE_P(Cases, ScriptedDeal,
                         ::testing::Values(
                             // Start motif 20 over 32 fields: motifs 20..26 then 1..9.
                             DealCase{"WrapsMotifsAndSearch32",
                                      32,
                                      19.5F / 26.0F,
                                      Largest,
                                      {20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25,
                                       26, 26, 1,  1,  2,  2,  3,  3,  4,  4,  5,
                                       5,  6,  6,  7,  7,  8,  8,  9,  9,  20}},
                             // The greatest r still gives motif 26, never 27.
                             DealCase{"LastStartMotif16",
                                      16,
                                      Largest,
                                      Largest,
                                      {26, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 26}},
                             // r = 0 starts every search at field 1.
                             DealCase{"FillsInOrderFromField1",
                                      16,
                                      0.0F,
                                      0.0F,
                                      {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}}),
                         [](const auto& row) { return row.param.name; });

TEST(Deal, TakenStartFieldMovesUpToTheNextFreeField) {
    FakeWindow window;
    window.ChooseFieldCount(16);
    // Motif 1; first pair: start 5 and start 5 again (taken, so 6).
    ScriptedRandom random({0.0F, 4.5F / 16.0F, 4.5F / 16.0F, 0.0F});
    Game game(window, random);
    game.Form_Load();
    EXPECT_EQ(game.State().Board[5], 1);
    EXPECT_EQ(game.State().Board[6], 1);
    EXPECT_EQ(game.State().Board[1], 2);
    ExpectDealtBoard(game.State(), 16);
}

} // namespace
} // namespace tandolo
