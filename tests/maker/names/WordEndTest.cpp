#include "maker/microphone/WordEnd.h"

#include "support/SpokenWords.h"

#include <gtest/gtest.h>

namespace tandolo {
namespace {

using test::WordRate;

// What the microphone hears, and when the recording should have stopped.
struct HeardCase {
    const char* label;
    std::vector<float> heard;
    double stopsAfterAtLeast;
    double stopsAfterAtMost;
};

class RecordingEnd : public ::testing::TestWithParam<HeardCase> {};

// Fed in the pieces a sound server hands over.
TEST_P(RecordingEnd, StopsWhenTheWordHasEnded) {
    const HeardCase& c = GetParam();
    WordEnd end(WordRate);
    const std::size_t piece = WordRate / 50;
    for (std::size_t at = 0; at < c.heard.size() && !end.Ended(); at += piece) {
        end.Add(std::span(c.heard).subspan(at, std::min(piece, c.heard.size() - at)));
    }
    ASSERT_TRUE(end.Ended());
    const double seconds = static_cast<double>(end.Samples().size()) / WordRate;
    EXPECT_GE(seconds, c.stopsAfterAtLeast);
    EXPECT_LE(seconds, c.stopsAfterAtMost);
}

INSTANTIATE_TEST_SUITE_P(
    Microphone, RecordingEnd,
    ::testing::Values(
        // The word ends at 1.2 s; the last 0.6 s of silence end the recording.
        HeardCase{"wordThenSilence", test::Recording(0.3, 0.9, 3.0, -20.0), 1.5, 1.9},
        // A parent who waits before speaking is not cut off.
        HeardCase{"silenceBeforeTheWord", test::Recording(2.0, 0.8, 3.0, -20.0), 2.9, 3.5},
        // Speaking on, or a room never quiet: four seconds at most.
        HeardCase{"speakingOn", test::Recording(0.2, 6.0, 0.0, -20.0), MostRecordingSeconds,
                  MostRecordingSeconds},
        HeardCase{"nothingHeard", std::vector<float>(WordRate * 5, 0.0F), MostRecordingSeconds,
                  MostRecordingSeconds}),
    [](const auto& param) { return std::string(param.param.label); });

} // namespace
} // namespace tandolo
