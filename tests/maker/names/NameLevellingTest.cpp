#include "maker/names/NameLevelling.h"

#include "maker/names/WordTrim.h"
#include "support/SpokenWords.h"

#include <gtest/gtest.h>

namespace tandolo {
namespace {

using test::MeasureLoudness;
using test::Recording;
using test::WordRate;

// A recording of a word between silences, at a level.
struct WordCase {
    const char* label;
    double before;
    double word;
    double after;
    double peakDecibels;
};

class LevelledWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(LevelledWord, IsCutToItsWordAndLevelled) {
    const WordCase& c = GetParam();
    const LevelledName name = LevelName(Recording(c.before, c.word, c.after, c.peakDecibels));
    ASSERT_EQ(name.refusal, NameRefusal::None);
    const double seconds = static_cast<double>(name.samples.size()) / WordRate;
    // The word whole, and no more than the kept silence either side.
    EXPECT_GE(seconds, c.word - 0.1);
    EXPECT_LE(seconds, c.word + 2 * KeptSilenceSeconds);
    const test::Edges edges = test::SilentEdges(name.samples);
    EXPECT_LE(edges.before, KeptSilenceSeconds);
    EXPECT_LE(edges.after, KeptSilenceSeconds);

    const test::Loudness measured = MeasureLoudness(name.samples);
    EXPECT_NEAR(measured.integrated, NameLoudness, 1.5);
    EXPECT_LE(measured.truePeak, MaxNameTruePeak);
}

INSTANTIATE_TEST_SUITE_P(Recordings, LevelledWord,
                         ::testing::Values(WordCase{"quietAfterLongSilence", 2.0, 0.8, 3.0, -42.0},
                                           WordCase{"loudWithoutSilence", 0.0, 1.0, 0.0, -1.0},
                                           WordCase{"ordinary", 0.4, 1.2, 0.6, -12.0},
                                           WordCase{"justFitsWithItsMargins", 1.0, 1.55, 1.0,
                                                    -20.0},
                                           WordCase{"shortSilences", 0.05, 0.6, 0.08, -25.0}),
                         [](const auto& param) { return std::string(param.param.label); });

// A clap in the word: the loudness needs more gain than the clap's peak
// allows, so the peak is limited rather than the word left too quiet.
TEST(LevelledWord, PeakyWordKeepsItsLoudnessUnderTheTruePeak) {
    std::vector<float> sound = Recording(0.3, 1.0, 0.3, -30.0);
    for (int i = 0; i < 200; ++i) {
        sound[static_cast<std::size_t>(WordRate * 0.8) + static_cast<std::size_t>(i)] =
            (i % 2 == 0 ? 0.9F : -0.9F);
    }
    const LevelledName name = LevelName(sound);
    ASSERT_EQ(name.refusal, NameRefusal::None);
    const test::Loudness measured = MeasureLoudness(name.samples);
    EXPECT_NEAR(measured.integrated, NameLoudness, 1.5);
    EXPECT_LE(measured.truePeak, MaxNameTruePeak);
}

// A word too short for a gating block sounds as loud as a longer one: the
// same voice at the same level, before and after.
TEST(LevelledWord, ShortWordSoundsAsLoudAsALongOne) {
    const LevelledName shortName = LevelName(Recording(0.5, 0.25, 0.5, -30.0));
    const LevelledName longName = LevelName(Recording(0.5, 1.2, 0.5, -10.0));
    ASSERT_EQ(shortName.refusal, NameRefusal::None);
    ASSERT_EQ(longName.refusal, NameRefusal::None);
    ASSERT_LT(static_cast<double>(shortName.samples.size()) / WordRate, ShortWordSeconds + 0.1);
    const test::Loudness repeated = MeasureLoudness(shortName.samples, true);
    EXPECT_NEAR(repeated.integrated, NameLoudness, 1.5);
    EXPECT_LE(repeated.truePeak, MaxNameTruePeak);
    // Their loud parts alike: the levels of the word without its margins.
    const auto middle = [](const std::vector<std::int16_t>& samples, double seconds) {
        const std::size_t half = static_cast<std::size_t>(seconds * WordRate / 2);
        const std::size_t centre = samples.size() / 2;
        return test::MeanLevel(std::span(samples).subspan(centre - half, 2 * half));
    };
    EXPECT_NEAR(middle(shortName.samples, 0.1), middle(longName.samples, 0.1), 1.5);
}

struct RefusedCase {
    const char* label;
    std::vector<float> sound;
    NameRefusal refusal;
};

class RefusedRecording : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRecording, GivesNoName) {
    const LevelledName name = LevelName(GetParam().sound);
    EXPECT_EQ(name.refusal, GetParam().refusal);
    EXPECT_TRUE(name.samples.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, RefusedRecording,
    ::testing::Values(
        RefusedCase{"nothing", {}, NameRefusal::Silent},
        RefusedCase{"zeros", std::vector<float>(WordRate * 2, 0.0F), NameRefusal::Silent},
        RefusedCase{"hissOnly", Recording(3.0, 0.0, 0.0, -20.0), NameRefusal::Silent},
        RefusedCase{"constantOffset", std::vector<float>(WordRate, 0.3F), NameRefusal::Silent},
        RefusedCase{"longWord", Recording(0.5, 2.0, 0.5, -12.0), NameRefusal::TooLong},
        RefusedCase{"twoWordsFarApart",
                    [] {
                        std::vector<float> sound = Recording(0.2, 0.5, 1.5, -12.0);
                        const std::vector<float> second = Recording(0.0, 0.5, 0.2, -12.0);
                        sound.insert(sound.end(), second.begin(), second.end());
                        return sound;
                    }(),
                    NameRefusal::TooLong}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(LevelledWord, TooLongTellsItsLength) {
    const LevelledName name = LevelName(Recording(0.5, 2.4, 0.5, -12.0));
    ASSERT_EQ(name.refusal, NameRefusal::TooLong);
    EXPECT_NEAR(name.seconds, 2.4 + 2 * WordMarginSeconds, 0.1);
}

} // namespace
} // namespace tandolo
