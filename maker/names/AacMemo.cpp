#include "maker/names/AacMemo.h"

#include "platform/SharedLibrary.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace tandolo {

namespace {

// The functions used, resolved at run time: the build needs FFmpeg's
// headers, the maker its libraries only for an M4A memo.
struct Av {
    decltype(&av_log_set_level) logSetLevel;
    decltype(&av_malloc) malloc;
    decltype(&av_freep) freep;
    decltype(&av_frame_alloc) frameAlloc;
    decltype(&av_frame_free) frameFree;
    decltype(&avio_alloc_context) ioAlloc;
    decltype(&avio_context_free) ioFree;
    decltype(&avformat_alloc_context) formatAlloc;
    decltype(&avformat_open_input) openInput;
    decltype(&avformat_find_stream_info) findStreamInfo;
    decltype(&av_find_best_stream) findBestStream;
    decltype(&av_read_frame) readFrame;
    decltype(&avformat_close_input) closeInput;
    decltype(&avcodec_find_decoder) findDecoder;
    decltype(&avcodec_alloc_context3) codecAlloc;
    decltype(&avcodec_parameters_to_context) parametersToContext;
    decltype(&avcodec_open2) codecOpen;
    decltype(&avcodec_free_context) codecFree;
    decltype(&avcodec_send_packet) sendPacket;
    decltype(&avcodec_receive_frame) receiveFrame;
    decltype(&av_packet_alloc) packetAlloc;
    decltype(&av_packet_free) packetFree;
    decltype(&av_packet_unref) packetUnref;
};

#define TANDOLO_SONAME(library, major) "lib" library ".so." AV_STRINGIFY(major)

const Av* Load() {
    const SharedLibrary util(TANDOLO_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR));
    const SharedLibrary codec(TANDOLO_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR));
    const SharedLibrary format(TANDOLO_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR));
    static Av av;
    const bool complete =
        util.Resolve("av_log_set_level", av.logSetLevel) && util.Resolve("av_malloc", av.malloc) &&
        util.Resolve("av_freep", av.freep) && util.Resolve("av_frame_alloc", av.frameAlloc) &&
        util.Resolve("av_frame_free", av.frameFree) &&
        format.Resolve("avio_alloc_context", av.ioAlloc) &&
        format.Resolve("avio_context_free", av.ioFree) &&
        format.Resolve("avformat_alloc_context", av.formatAlloc) &&
        format.Resolve("avformat_open_input", av.openInput) &&
        format.Resolve("avformat_find_stream_info", av.findStreamInfo) &&
        format.Resolve("av_find_best_stream", av.findBestStream) &&
        format.Resolve("av_read_frame", av.readFrame) &&
        format.Resolve("avformat_close_input", av.closeInput) &&
        codec.Resolve("avcodec_find_decoder", av.findDecoder) &&
        codec.Resolve("avcodec_alloc_context3", av.codecAlloc) &&
        codec.Resolve("avcodec_parameters_to_context", av.parametersToContext) &&
        codec.Resolve("avcodec_open2", av.codecOpen) &&
        codec.Resolve("avcodec_free_context", av.codecFree) &&
        codec.Resolve("avcodec_send_packet", av.sendPacket) &&
        codec.Resolve("avcodec_receive_frame", av.receiveFrame) &&
        codec.Resolve("av_packet_alloc", av.packetAlloc) &&
        codec.Resolve("av_packet_free", av.packetFree) &&
        codec.Resolve("av_packet_unref", av.packetUnref);
    if (!complete) {
        return nullptr;
    }
    // Its messages would go to the reader's standard error, seen by no one.
    av.logSetLevel(AV_LOG_QUIET);
    return &av;
}

const Av* Loaded(bool load) {
    static const Av* av = nullptr;
    static bool tried = false;
    if (load && !tried) {
        tried = true;
        av = Load();
    }
    return av;
}

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
    const int fd = *static_cast<int*>(opaque);
    ssize_t got = -1;
    do {
        got = ::read(fd, buffer, static_cast<std::size_t>(size));
    } while (got < 0 && errno == EINTR);
    return got > 0 ? static_cast<int>(got) : got == 0 ? AVERROR_EOF : AVERROR(EIO);
}

std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if ((whence & AVSEEK_SIZE) != 0) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? status.st_size : AVERROR(EIO);
    }
    const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return at >= 0 ? at : AVERROR(EIO);
}

// One frame's samples mixed to mono; false for a sample format not read.
bool Mix(const AVFrame& frame, std::vector<float>& mono) {
    const int channels = frame.ch_layout.nb_channels;
    if (channels < 1 || frame.nb_samples < 0) {
        return false;
    }
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_S16P ||
                        format == AV_SAMPLE_FMT_S32P;
    const auto sample = [&](int index, int channel) -> float {
        const int plane = planar ? channel : 0;
        const int at = planar ? index : index * channels + channel;
        const std::uint8_t* data = frame.extended_data[plane];
        switch (format) {
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP:
            return reinterpret_cast<const float*>(data)[at];
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P:
            return static_cast<float>(reinterpret_cast<const std::int16_t*>(data)[at]) / 32768.0F;
        default:
            return static_cast<float>(reinterpret_cast<const std::int32_t*>(data)[at]) /
                   2147483648.0F;
        }
    };
    if (format != AV_SAMPLE_FMT_FLT && format != AV_SAMPLE_FMT_FLTP &&
        format != AV_SAMPLE_FMT_S16 && format != AV_SAMPLE_FMT_S16P &&
        format != AV_SAMPLE_FMT_S32 && format != AV_SAMPLE_FMT_S32P) {
        return false;
    }
    for (int index = 0; index < frame.nb_samples; ++index) {
        float sum = 0.0F;
        for (int channel = 0; channel < channels; ++channel) {
            sum += sample(index, channel);
        }
        mono.push_back(sum / static_cast<float>(channels));
    }
    return true;
}

// What one decode holds, freed in any case.
struct Decoding {
    const Av& av;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    explicit Decoding(const Av& with) : av(with) {}
    Decoding(const Decoding&) = delete;
    Decoding& operator=(const Decoding&) = delete;
    ~Decoding() {
        av.frameFree(&frame);
        av.packetFree(&packet);
        av.codecFree(&codec);
        av.closeInput(&format);
        if (io != nullptr) {
            // libavformat may have replaced the buffer it was given; the
            // context holds the one to free.
            av.freep(&io->buffer);
            av.ioFree(&io);
        }
    }
};

DecodedMemo Troubled(MemoTrouble trouble) {
    DecodedMemo memo;
    memo.trouble = trouble;
    return memo;
}

} // namespace

bool LoadAacDecoder() {
    return Loaded(true) != nullptr;
}

DecodedMemo DecodeMp4Memo(int fd) {
    const Av* av = Loaded(false);
    if (av == nullptr) {
        return Troubled(MemoTrouble::NoAacLibrary);
    }
    int source = fd;
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return Troubled(MemoTrouble::Unreadable);
    }
    Decoding d(*av);
    constexpr int BufferBytes = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av->malloc(BufferBytes));
    d.io = buffer != nullptr
               ? av->ioAlloc(buffer, BufferBytes, 0, &source, &ReadPacket, nullptr, &SeekPacket)
               : nullptr;
    d.format = av->formatAlloc();
    if (d.io == nullptr || d.format == nullptr) {
        return Troubled(MemoTrouble::Unreadable);
    }
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (av->openInput(&d.format, nullptr, nullptr, nullptr) < 0) {
        // It frees the context on failure.
        d.format = nullptr;
        return Troubled(MemoTrouble::Unreadable);
    }
    if (av->findStreamInfo(d.format, nullptr) < 0) {
        return Troubled(MemoTrouble::Damaged);
    }
    const int stream = av->findBestStream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        return Troubled(MemoTrouble::Unreadable);
    }
    const AVStream& audio = *d.format->streams[stream];
    const AVCodec* decoder = av->findDecoder(audio.codecpar->codec_id);
    d.codec = decoder != nullptr ? av->codecAlloc(decoder) : nullptr;
    if (d.codec == nullptr || av->parametersToContext(d.codec, audio.codecpar) < 0 ||
        av->codecOpen(d.codec, decoder, nullptr) < 0) {
        return Troubled(MemoTrouble::Unreadable);
    }
    d.packet = av->packetAlloc();
    d.frame = av->frameAlloc();
    if (d.packet == nullptr || d.frame == nullptr) {
        return Troubled(MemoTrouble::Unreadable);
    }
    DecodedMemo memo;
    memo.rate = d.codec->sample_rate;
    if (memo.rate < 4000 || memo.rate > 384000) {
        return Troubled(MemoTrouble::Unreadable);
    }
    const auto most = static_cast<std::size_t>(MostMemoSeconds * memo.rate);
    const auto drain = [&]() -> MemoTrouble {
        for (;;) {
            const int got = av->receiveFrame(d.codec, d.frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return MemoTrouble::None;
            }
            if (got < 0) {
                return MemoTrouble::Damaged;
            }
            if (d.frame->sample_rate != memo.rate || !Mix(*d.frame, memo.mono)) {
                return MemoTrouble::Unreadable;
            }
            if (memo.mono.size() > most) {
                return MemoTrouble::TooLongMemo;
            }
        }
    };
    for (;;) {
        const int read = av->readFrame(d.format, d.packet);
        if (read == AVERROR_EOF) {
            break;
        }
        if (read < 0) {
            return Troubled(MemoTrouble::Damaged);
        }
        if (d.packet->stream_index == stream) {
            const int sent = av->sendPacket(d.codec, d.packet);
            av->packetUnref(d.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                return Troubled(MemoTrouble::Damaged);
            }
            if (const MemoTrouble trouble = drain(); trouble != MemoTrouble::None) {
                return Troubled(trouble);
            }
        } else {
            av->packetUnref(d.packet);
        }
    }
    av->sendPacket(d.codec, nullptr);
    if (const MemoTrouble trouble = drain(); trouble != MemoTrouble::None) {
        return Troubled(trouble);
    }
    // A file cut short ends early: fewer samples than its stream says.
    if (audio.duration > 0 && audio.time_base.den > 0) {
        const double promised = static_cast<double>(audio.duration) * audio.time_base.num /
                                audio.time_base.den * memo.rate;
        if (static_cast<double>(memo.mono.size()) < promised * 0.97) {
            return Troubled(MemoTrouble::Damaged);
        }
    }
    return memo;
}

} // namespace tandolo
