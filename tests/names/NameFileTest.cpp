// Name files: what the game accepts, everything it refuses, and files that
// must neither hang nor fill memory.
#include "names/NameFile.h"

#include "names/NameFormat.h"
#include "names/NamePlaces.h"
#include "names/NameWriter.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tandolo {
namespace {

namespace fs = std::filesystem;

std::vector<std::int16_t> Ramp(std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t k = 0; k < count; ++k) {
        samples[k] = static_cast<std::int16_t>(static_cast<int>(k * 37 % 65536) - 32768);
    }
    return samples;
}

void Set32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        bytes[at + static_cast<std::size_t>(k)] = static_cast<char>((value >> (8 * k)) & 0xFFU);
    }
}

void Set16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFFU);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

std::string Chunk(const std::string& tag, const std::string& body) {
    std::string chunk = tag + "0000" + body;
    Set32(chunk, 4, static_cast<std::uint32_t>(body.size()));
    if (body.size() % 2 != 0) {
        chunk.push_back('\0');
    }
    return chunk;
}

// A WAVE file of the given chunks, its RIFF size right.
std::string Riff(const std::string& chunks) {
    std::string bytes = "RIFF0000WAVE" + chunks;
    Set32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
    return bytes;
}

// The good file's parts: 44-byte header, "fmt " at 12, data chunk at 36.
const std::string Good = EncodeNameFile(Ramp(4800));
const std::string GoodFormat = Good.substr(12, 24);
const std::string GoodData = Good.substr(36);

NameSound Parse(const std::string& bytes) {
    return ParseNameFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

struct Layout {
    const char* name;
    std::function<std::string()> bytes;
    const char* problem; // nullptr: accepted with the ramp's samples
};

class Layouts : public ::testing::TestWithParam<Layout> {};

TEST_P(Layouts, AreAcceptedOrRefusedWithTheirReason) {
    const Layout& row = GetParam();
    const NameSound sound = Parse(row.bytes());
    if (row.problem == nullptr) {
        ASSERT_TRUE(sound.Ok()) << sound.problem;
        EXPECT_EQ(sound.rate, 48000U);
        EXPECT_EQ(sound.samples, Ramp(4800));
    } else {
        EXPECT_EQ(sound.problem, row.problem);
        EXPECT_TRUE(sound.samples.empty());
    }
}

std::string WithFormat(std::size_t at, std::uint16_t value) {
    std::string bytes = Good;
    Set16(bytes, at, value);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    NameFile, Layouts,
    ::testing::Values(
        Layout{"Canonical", [] { return Good; }, nullptr},
        Layout{"ListChunkFirst",
               [] { return Riff(Chunk("LIST", "INFOISFT") + GoodFormat + GoodData); }, nullptr},
        Layout{
            "OddChunksPaddedAround",
            [] { return Riff(GoodFormat + Chunk("junk", "abc") + GoodData + Chunk("id3 ", "x")); },
            nullptr},
        Layout{"Empty", [] { return std::string(); }, "not a WAVE file"},
        Layout{"Mp3Renamed",
               [] { return std::string("ID3\x04\0\0\0\0\0\x0a", 10) + std::string(400, '\xff'); },
               "not a WAVE file"},
        Layout{"BitmapRenamed", [] { return "BM" + std::string(200, '\0'); }, "not a WAVE file"},
        Layout{"RiffX", [] { return "RIFX" + Good.substr(4); }, "not a WAVE file"},
        Layout{"Truncated", [] { return Good.substr(0, Good.size() - 2); },
               "RIFF size does not match the file"},
        Layout{"TruncatedDataChunk",
               [] {
                   std::string bytes = Good.substr(0, Good.size() - 2);
                   Set32(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8));
                   return bytes;
               },
               "chunk runs past the end of the file"},
        Layout{"CutInAChunkHeader", [] { return Riff(GoodFormat + GoodData.substr(0, 5)); },
               "truncated chunk header"},
        Layout{"HugeChunkSize",
               [] {
                   std::string bytes = Riff(Chunk("LIST", "abcd") + GoodFormat + GoodData);
                   Set32(bytes, 16, 0xFFFFFFF0U);
                   return bytes;
               },
               "chunk runs past the end of the file"},
        Layout{"Stereo", [] { return WithFormat(22, 2); }, "not mono"},
        Layout{"FloatingPoint", [] { return WithFormat(20, 3); }, "not PCM"},
        Layout{"Extensible", [] { return WithFormat(20, 0xFFFE); }, "not PCM"},
        Layout{"EightBit", [] { return WithFormat(34, 8); }, "not 16-bit"},
        Layout{"At44100",
               [] {
                   std::string bytes = Good;
                   Set32(bytes, 24, 44100);
                   return bytes;
               },
               "not 48000 Hz"},
        Layout{"WrongBlockAlign", [] { return WithFormat(32, 4); }, "inconsistent format chunk"},
        Layout{"LongFormatChunk",
               [] {
                   return Riff(Chunk("fmt ", GoodFormat.substr(8) + std::string(2, '\0')) +
                               GoodData);
               },
               "format chunk not 16 bytes"},
        Layout{"DataFirst", [] { return Riff(GoodData + GoodFormat); },
               "data before the format chunk"},
        Layout{"NoData", [] { return Riff(GoodFormat); }, "no data chunk"},
        Layout{"NoFormat", [] { return Riff(Chunk("LIST", "INFO")); }, "no format chunk"},
        Layout{"TwoFormats", [] { return Riff(GoodFormat + GoodFormat + GoodData); },
               "second format chunk"},
        Layout{"TwoDataChunks", [] { return Riff(GoodFormat + GoodData + GoodData); },
               "second data or format chunk"},
        Layout{"OddDataSize", [] { return Riff(GoodFormat + Chunk("data", "abc")); },
               "odd data size"},
        Layout{"NoSamples", [] { return Riff(GoodFormat + Chunk("data", "")); }, "no samples"},
        Layout{"LongerThanTwoSeconds", [] { return EncodeNameFile(Ramp(MaxNameSamples + 1)); },
               "longer than 2 seconds"},
        Layout{"LargerThanTheLimit",
               [] {
                   return Riff(Chunk("LIST", std::string(MaxNameFileBytes, 'x')) + GoodFormat +
                               GoodData);
               },
               "file too large"}),
    [](const ::testing::TestParamInfo<Layout>& row) { return std::string(row.param.name); });

TEST(NameFile, TwoSecondsExactlyAreAccepted) {
    const NameSound sound = Parse(EncodeNameFile(Ramp(MaxNameSamples)));
    ASSERT_TRUE(sound.Ok()) << sound.problem;
    EXPECT_EQ(sound.samples.size(), MaxNameSamples);
}

TEST(NamePlaces, NameTheMotifPlacesLikeTheirPictures) {
    EXPECT_EQ(NameFileName(1), "Picturea.wav");
    EXPECT_EQ(NameFileName(26), "Picturez.wav");
    EXPECT_EQ(NameFileName(0), "");
    EXPECT_EQ(NameFileName(27), "");
    EXPECT_EQ(NameFileName(-1), "");
}

class NameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "names-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    // The reader must answer at once whatever the path is.
    NameSound ReadQuickly(const std::string& name) const {
        const auto start = std::chrono::steady_clock::now();
        NameSound sound = ReadNameFile(Path(name));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << name;
        return sound;
    }

    fs::path folder_;
};

TEST_F(NameFolder, WrittenNamesAreReadBackAndReplacedWhole) {
    const std::string path = Path("Picturea.wav");
    ASSERT_EQ(WriteNameFile(path, Ramp(4800)), 0);
    NameSound sound = ReadQuickly("Picturea.wav");
    ASSERT_TRUE(sound.Ok()) << sound.problem;
    EXPECT_EQ(sound.samples, Ramp(4800));

    ASSERT_EQ(WriteNameFile(path, Ramp(100)), 0);
    sound = ReadQuickly("Picturea.wav");
    EXPECT_EQ(sound.samples, Ramp(100));
    // Nothing is left beside it: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(NameFolder, WritingRefusesWhatTheGameWouldRefuseAndKeepsTheOldName) {
    const std::string path = Path("Pictureb.wav");
    ASSERT_EQ(WriteNameFile(path, Ramp(10)), 0);
    EXPECT_EQ(WriteNameFile(path, {}), EINVAL);
    EXPECT_EQ(WriteNameFile(path, Ramp(MaxNameSamples + 1)), EINVAL);
    EXPECT_EQ(ReadQuickly("Pictureb.wav").samples, Ramp(10));
    EXPECT_EQ(WriteNameFile(Path("missing/Pictureb.wav"), Ramp(10)), ENOENT);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(NameFolder, AMissingFileIsNoProblemToReport) {
    const NameSound sound = ReadQuickly("Picturec.wav");
    EXPECT_TRUE(sound.missing);
    EXPECT_FALSE(sound.Ok());
}

TEST_F(NameFolder, FilesThatAreNoNamesAreRefusedWithoutReadingThem) {
    // A gigabyte, sparse: refused from its size alone.
    Write("huge.wav", Good);
    fs::resize_file(Path("huge.wav"), 1ULL << 30);
    ASSERT_EQ(::mkfifo(Path("fifo.wav").c_str(), 0600), 0);
    fs::create_directory(Path("folder.wav"));
    fs::create_symlink("/dev/zero", Path("device.wav"));
    fs::create_symlink("loop.wav", Path("loop.wav"));
    Write("limit.wav", std::string(MaxNameFileBytes + 1, 'R'));

    struct Case {
        const char* name;
        const char* problem;
    };
    for (const Case& row :
         {Case{"huge.wav", "file too large"}, Case{"fifo.wav", "not a regular file"},
          Case{"folder.wav", "not a regular file"}, Case{"device.wav", "not a regular file"},
          Case{"loop.wav", "not a regular file"}, Case{"limit.wav", "file too large"}}) {
        const NameSound sound = ReadQuickly(row.name);
        EXPECT_EQ(sound.problem, row.problem) << row.name;
        EXPECT_FALSE(sound.missing) << row.name;
    }
}

} // namespace
} // namespace tandolo
