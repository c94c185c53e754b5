#include "maker/names/MemoDecoding.h"

#include "maker/names/AacMemo.h"
#include "maker/names/Resampling.h"
#include "maker/names/WordTrim.h"
#include "names/NameFormat.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sndfile.h>
#include <unistd.h>
#include <vector>

namespace tandolo {

namespace {

constexpr int MostChannels = 64;
constexpr int LeastRate = 4000;
constexpr int MostRate = 384000;
constexpr sf_count_t ChunkSamples = 1 << 15;

using SoundFile = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

MemoSound Troubled(MemoTrouble trouble) {
    MemoSound sound;
    sound.trouble = trouble;
    return sound;
}

DecodedMemo Failed(MemoTrouble trouble) {
    DecodedMemo memo;
    memo.trouble = trouble;
    return memo;
}

// A WAV file cut short still opens: libsndfile reads what is there and only
// notes in its log that the data chunk claims more ("data : 88200 (should be
// 44061)"). A length of 0 or all ones is a recorder's unfinished header, not
// damage.
bool DataChunkCutShort(SNDFILE* file) {
    std::array<char, 4096> log{};
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    const char* line = std::strstr(log.data(), "\ndata : ");
    if (line == nullptr) {
        return false;
    }
    char* after = nullptr;
    const unsigned long long claimed = std::strtoull(line + 8, &after, 10);
    const char* should = std::strstr(after, "(should be ");
    const char* end = std::strchr(after, '\n');
    if (should == nullptr || (end != nullptr && should > end)) {
        return false;
    }
    const unsigned long long present = std::strtoull(should + 11, nullptr, 10);
    return claimed != 0 && claimed < 0xFFFFFF00ULL && claimed > present;
}

// An Ogg stream cut short still opens and reads up to the cut, and
// libsndfile counts its frames from the last page there: its last page then
// lacks the mark of a stream's end. Looks at the file's last pages.
bool OggCutShort(int fd) {
    constexpr off_t Tail = 1 << 16;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0) {
        return false;
    }
    std::vector<char> tail(static_cast<std::size_t>(std::min(size, Tail)));
    const off_t from = size - static_cast<off_t>(tail.size());
    if (::pread(fd, tail.data(), tail.size(), from) != static_cast<ssize_t>(tail.size())) {
        return true;
    }
    // The header of the last page: "OggS", the version, then its type,
    // where 4 marks the end of a stream.
    for (std::size_t at = tail.size() >= 6 ? tail.size() - 6 : 0;; --at) {
        if (tail.size() >= 6 && std::memcmp(tail.data() + at, "OggS", 4) == 0) {
            return (tail[at + 5] & 4) == 0;
        }
        if (at == 0) {
            return true;
        }
    }
}

// An MP4 file, as phones keep AAC recordings: its first box is the file type.
bool IsMp4(int fd) {
    char head[8] = {};
    return ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
           std::memcmp(head + 4, "ftyp", 4) == 0;
}

DecodedMemo DecodeWithSndfile(int fd) {
    SF_INFO info{};
    // libsndfile closes the descriptor it was given where it cannot open the
    // file, whatever it was told: it gets a copy of its own.
    const int own = ::dup(fd);
    if (own < 0) {
        return Failed(MemoTrouble::Unreadable);
    }
    const SoundFile file(sf_open_fd(own, SFM_READ, &info, SF_TRUE), &sf_close);
    if (!file) {
        return Failed(sf_error(nullptr) == SF_ERR_MALFORMED_FILE ? MemoTrouble::Damaged
                                                                 : MemoTrouble::Unreadable);
    }
    if (info.channels < 1 || info.channels > MostChannels || info.samplerate < LeastRate ||
        info.samplerate > MostRate) {
        return Failed(MemoTrouble::Unreadable);
    }
    const auto mostFrames = static_cast<sf_count_t>(MostMemoSeconds * info.samplerate);
    const sf_count_t chunkFrames = std::max<sf_count_t>(1, ChunkSamples / info.channels);
    std::vector<float> chunk(static_cast<std::size_t>(chunkFrames * info.channels));
    std::vector<float> mono;
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), chunkFrames);
        if (got <= 0) {
            break;
        }
        for (sf_count_t frame = 0; frame < got; ++frame) {
            float sum = 0.0F;
            for (int channel = 0; channel < info.channels; ++channel) {
                sum += chunk[static_cast<std::size_t>(frame * info.channels + channel)];
            }
            mono.push_back(sum / static_cast<float>(info.channels));
        }
        if (static_cast<sf_count_t>(mono.size()) > mostFrames) {
            return Failed(MemoTrouble::TooLongMemo);
        }
    }
    const auto decoded = static_cast<sf_count_t>(mono.size());
    // The count a header or an index promised, where the file gave less.
    const bool promised = info.frames > 0 && info.frames != SF_COUNT_MAX;
    if (sf_error(file.get()) != SF_ERR_NO_ERROR || (promised && decoded < info.frames * 99 / 100) ||
        DataChunkCutShort(file.get()) ||
        ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && OggCutShort(fd))) {
        return Failed(MemoTrouble::Damaged);
    }

    DecodedMemo memo;
    memo.mono = std::move(mono);
    memo.rate = info.samplerate;
    return memo;
}

} // namespace

MemoSound DecodeMemo(int fd) {
    const DecodedMemo memo = IsMp4(fd) ? DecodeMp4Memo(fd) : DecodeWithSndfile(fd);
    if (memo.trouble != MemoTrouble::None) {
        return Troubled(memo.trouble);
    }
    const WordSpan word = FindWord(memo.mono, memo.rate);
    if (word.silent) {
        return {};
    }
    const double seconds =
        static_cast<double>(word.end - word.begin) / static_cast<double>(memo.rate);
    if (seconds > MostMemoWordSeconds) {
        MemoSound sound = Troubled(MemoTrouble::LongWord);
        sound.wordSeconds = seconds;
        return sound;
    }
    MemoSound sound;
    sound.samples = Resample(std::span(memo.mono).subspan(word.begin, word.end - word.begin),
                             memo.rate, static_cast<int>(NameSampleRate));
    sound.samples.resize(std::min(sound.samples.size(),
                                  static_cast<std::size_t>(MostMemoWordSeconds * NameSampleRate)));
    sound.wordSeconds = seconds;
    return sound;
}

} // namespace tandolo
