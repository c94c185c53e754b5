// Reading the settings an X settings manager publishes.
#include "bell/XSettings.h"

#include "bell/XSettingsWriter.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tandolo {
namespace {

using Bytes = std::vector<std::byte>;
using Entries = std::vector<std::pair<std::string, XSettingValue>>;

// Wraps the vector in a span so every test hands ParseXSettings exactly the bytes it holds.
std::optional<XSettingMap> Parse(const Bytes& data) {
    return ParseXSettings(std::span<const std::byte>(data.data(), data.size()));
}

// Turns the written entries into the map the parser should give back, so a round trip compares
// everything that was read.
XSettingMap AsMap(const Entries& entries) {
    return XSettingMap(entries.begin(), entries.end());
}

struct RoundTrip {
    const char* what;
    Entries entries;
};

// Gives each parameter set its description as its printed name in test output.
void PrintTo(const RoundTrip& c, std::ostream* out) {
    *out << c.what;
}

class XSettingsRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(XSettingsRoundTrip, ReadsWhatWasWrittenInBothByteOrders) {
    const RoundTrip& c = GetParam();
    for (const bool bigEndian : {false, true}) {
        const std::optional<XSettingMap> parsed =
            Parse(test::WriteXSettings(c.entries, bigEndian, 0x01020304U));
        ASSERT_TRUE(parsed.has_value()) << c.what << (bigEndian ? ", big-endian" : "");
        EXPECT_EQ(*parsed, AsMap(c.entries)) << c.what << (bigEndian ? ", big-endian" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, XSettingsRoundTrip,
    testing::Values(RoundTrip{"no settings", {}},
                    RoundTrip{"sounds off, then theme",
                              {{"Net/EnableEventSounds", std::int32_t{0}},
                               {"Net/SoundThemeName", std::string("freedesktop")}}},
                    RoundTrip{"negative and large integers",
                              {{"Xft/DPI", std::int32_t{98304}},
                               {"Gtk/CursorBlinkTime", std::int32_t{-1}}}},
                    // Names and strings of every length modulo 4, so every padding is walked.
                    RoundTrip{"padding of strings",
                              {{"A", std::string()},
                               {"Ab", std::string("x")},
                               {"Abc", std::string("xy")},
                               {"Abcd", std::string("xyz")},
                               {"Abcde", std::string("wxyz")}}},
                    RoundTrip{"a colour among the others",
                              {{"Gtk/Color", XSettingColor{0x1234, 0x5678, 0x9ABC, 0xFFFF}},
                               {"Net/EnableEventSounds", std::int32_t{1}}}}));

TEST(XSettingsTest, RefusesDataThatDoesNotHoldWhatItSays) {
    const Bytes good = test::WriteXSettings(
        {{"Net/EnableEventSounds", std::int32_t{0}}, {"Net/SoundThemeName", std::string("ocean")}});
    Bytes unknownType = good;
    // The header takes 12 bytes (byte order, three unused bytes, serial, count), so byte 12 is the
    // first setting's type code; 3 lies beyond the three value types.
    unknownType[12] = std::byte{3}; // the first setting's type
    Bytes badOrder = good;
    // Byte 0 is the byte-order flag; only 0 and 1 are valid.
    badOrder[0] = std::byte{2};
    Bytes moreThanThere = good;
    // Byte 8 is the low byte of the little-endian setting count, so 2 becomes 3 while only two
    // settings follow.
    moreThanThere[8] = std::byte{3}; // three settings announced, two written
    Bytes longName = good;
    // Bytes 14 and 15 hold the first name's length, 21 for "Net/EnableEventSounds"; setting the
    // low byte to 0xFF claims 255 bytes, more than remain in the data.
    longName[14] = std::byte{0xFF}; // the first name runs past the end

    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"nothing", {}},
        {"byte order neither 0 nor 1", badOrder},
        {"header cut short", Bytes(good.begin(), good.begin() + 10)},
        {"more settings announced than written", moreThanThere},
        {"name longer than the data", longName},
        {"unknown setting type", unknownType},
        {"string cut in its padding", Bytes(good.begin(), good.end() - 1)},
    };
    for (const auto& [what, data] : cases) {
        EXPECT_FALSE(Parse(data).has_value()) << what;
    }
}

// Builds up to as many settings as the shorter of the two lists allows, alternating integers and
// strings, with names cut to 300 bytes so their lengths fit the 16-bit length field.
RC_GTEST_PROP(XSettingsProperty, EveryCutShortCopyIsRefused,
              (const std::vector<std::string>& names, const std::vector<std::int32_t>& numbers)) {
    Entries entries;
    for (std::size_t i = 0; i < names.size() && i < numbers.size(); ++i) {
        entries.emplace_back(names[i].substr(0, 300),
                             i % 2 == 0 ? XSettingValue(numbers[i]) : XSettingValue(names[i]));
    }
    const Bytes data = test::WriteXSettings(entries, *rc::gen::arbitrary<bool>());
    RC_ASSERT(Parse(data).has_value());
    // inRange is half-open, so cut ranges from 0 up to one byte short of the whole data, and every
    // strict prefix must be refused.
    const auto cut = *rc::gen::inRange<std::size_t>(0, data.size());
    RC_ASSERT_FALSE(
        Parse(Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut))).has_value());
}

RC_GTEST_PROP(XSettingsProperty, AnyBytesAreReadWithinBounds,
              (const std::vector<std::uint8_t>& raw)) {
    Bytes data;
    for (const std::uint8_t b : raw) {
        data.push_back(static_cast<std::byte>(b));
    }
    // Whatever the answer, reading stays within the data (the sanitizers watch).
    const std::optional<XSettingMap> parsed = Parse(data);
    // A successful read needs at least the 12-byte header, so any input shorter than that must
    // come back empty.
    RC_ASSERT(!parsed || data.size() >= 12);
}

} // namespace
} // namespace tandolo
