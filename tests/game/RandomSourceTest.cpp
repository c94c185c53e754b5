#include "game/ClockRandomSource.h"

#include <gtest/gtest.h>

namespace tandolo {
namespace {

// The deal relies on r < 1 for every draw: r = 1 would give field 17 in a
// 16-field game and motif 27.
TEST(ClockRandomSource, StaysInUnitIntervalAndSpreadsEvenly) {
    ClockRandomSource source;
    source.Seed(12345);
    int buckets[26] = {};
    const int draws = 260000;
    for (int i = 0; i < draws; ++i) {
        const float r = source.NextRandom();
        ASSERT_GE(r, 0.0F);
        ASSERT_LT(r, 1.0F);
        ++buckets[static_cast<int>(r * 26.0F)];
    }
    for (int count : buckets) {
        EXPECT_NEAR(count, draws / 26, draws / 26 / 10);
    }
}

TEST(ClockRandomSource, SeedingFromTheClockGivesFreshSequences) {
    ClockRandomSource a;
    ClockRandomSource b;
    a.SeedRandomFromClock();
    b.Seed(5489); // the engine's default seed
    bool differs = false;
    for (int i = 0; i < 8; ++i) {
        differs = differs || a.NextRandom() != b.NextRandom();
    }
    EXPECT_TRUE(differs);
}

} // namespace
} // namespace tandolo
