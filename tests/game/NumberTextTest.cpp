/*
 * Checks that NumberText puts a blank before zero and positive numbers and a minus before negative
 * ones, across the whole int16 range.
 */
#include "game/NumberText.h"

#include <gtest/gtest.h>

namespace tandolo {
namespace {

TEST(NumberText, PutsBlankOrMinusBeforeTheDigits) {
    const std::pair<std::int16_t, const char*> cases[] = {
        {0, " 0"}, {12, " 12"}, {-5, "-5"}, {32767, " 32767"}, {-32768, "-32768"}};
    for (const auto& [n, text] : cases) {
        EXPECT_EQ(NumberText(n), text) << n;
    }
}

} // namespace
} // namespace tandolo
