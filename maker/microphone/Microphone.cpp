#include "maker/microphone/Microphone.h"

#include "maker/microphone/WordEnd.h"
#include "names/NameFormat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <pulse/pulseaudio.h>
#include <span>
#include <string>

namespace tandolo {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto ConnectTime = std::chrono::seconds(2);
// The recording's own length and what the server may take beyond it.
constexpr auto RecordingSlack = std::chrono::seconds(3);
// How soon a stop asked for from another thread is seen.
constexpr auto StopCheck = std::chrono::milliseconds(30);

float Decibels(std::span<const float> samples) {
    double sum = 0.0;
    for (float sample : samples) {
        sum += static_cast<double>(sample) * sample;
    }
    const double mean = samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
    return mean <= 0.0 ? RecordingControl::MuteDecibels
                       : std::max(RecordingControl::MuteDecibels,
                                  static_cast<float>(10.0 * std::log10(mean)));
}

// A connection to the sound server, driven here without a thread: every
// wait is bounded by a deadline, so that a server that hangs cannot.
class Session {
public:
    Session() : loop_(pa_mainloop_new()) {
        if (loop_ != nullptr) {
            context_ = pa_context_new(pa_mainloop_get_api(loop_), "tandolo-bilder");
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        if (stream_ != nullptr) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_ != nullptr) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_ != nullptr) {
            pa_mainloop_free(loop_);
        }
    }

    // Never starts a server of its own: the window asks as it opens, and a
    // desktop that records has one running.
    bool Connect() {
        if (context_ == nullptr ||
            pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return false;
        }
        const auto deadline = Clock::now() + ConnectTime;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) {
                return true;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || !Turn(deadline)) {
                return false;
            }
        }
    }

    // Whether the default source is a microphone rather than a monitor.
    MicrophoneProblem DefaultSource() {
        struct Asked {
            bool answered = false;
            std::string name;
            bool monitor = true;
        } asked;
        const auto deadline = Clock::now() + ConnectTime;
        pa_operation* server = pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* into = static_cast<Asked*>(data);
                if (info != nullptr && info->default_source_name != nullptr) {
                    into->name = info->default_source_name;
                }
                into->answered = true;
            },
            &asked);
        if (!Await(server, asked.answered, deadline)) {
            return MicrophoneProblem::Failed;
        }
        if (asked.name.empty()) {
            return MicrophoneProblem::NoMicrophone;
        }
        asked.answered = false;
        pa_operation* source = pa_context_get_source_info_by_name(
            context_, asked.name.c_str(),
            [](pa_context*, const pa_source_info* info, int end, void* data) {
                auto* into = static_cast<Asked*>(data);
                if (end == 0 && info != nullptr) {
                    into->monitor = info->monitor_of_sink != PA_INVALID_INDEX;
                } else {
                    into->answered = true;
                }
            },
            &asked);
        if (!Await(source, asked.answered, deadline)) {
            return MicrophoneProblem::Failed;
        }
        return asked.monitor ? MicrophoneProblem::NoMicrophone : MicrophoneProblem::None;
    }

    MicrophoneProblem Record(WordEnd& word, RecordingControl& control) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, NameSampleRate, 1};
        stream_ = pa_stream_new(context_, "Name", &spec, nullptr);
        if (stream_ == nullptr) {
            return MicrophoneProblem::Failed;
        }
        // Small pieces, so that the end of the word is seen soon.
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(20'000, &spec));
        if (pa_stream_connect_record(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY) < 0) {
            return MicrophoneProblem::Failed;
        }
        const auto deadline =
            Clock::now() +
            std::chrono::milliseconds(static_cast<int>(MostRecordingSeconds * 1000)) +
            RecordingSlack;
        while (!word.Ended() && !control.stop.load()) {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            if (!PA_STREAM_IS_GOOD(state)) {
                return MicrophoneProblem::Failed;
            }
            if (state == PA_STREAM_READY && pa_stream_readable_size(stream_) > 0) {
                const void* data = nullptr;
                std::size_t bytes = 0;
                if (pa_stream_peek(stream_, &data, &bytes) < 0) {
                    return MicrophoneProblem::Failed;
                }
                if (data != nullptr) {
                    const std::span<const float> piece(static_cast<const float*>(data),
                                                       bytes / sizeof(float));
                    const float level = Decibels(piece);
                    float shown = control.decibels.load();
                    while (level > shown && !control.decibels.compare_exchange_weak(shown, level)) {
                    }
                    word.Add(piece);
                }
                if (bytes > 0) {
                    pa_stream_drop(stream_);
                }
                continue;
            }
            // A server that stalls ends the recording with what came.
            if (Clock::now() >= deadline || !Turn(std::min(deadline, Clock::now() + StopCheck))) {
                break;
            }
        }
        return MicrophoneProblem::None;
    }

private:
    // One turn of the loop, waiting until the deadline at most.
    bool Turn(Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0 || pa_mainloop_prepare(loop_, static_cast<int>(left.count())) < 0 ||
            pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0) {
            return false;
        }
        return true;
    }

    bool Await(pa_operation* operation, const bool& answered, Clock::time_point deadline) {
        if (operation == nullptr) {
            return false;
        }
        while (!answered && Turn(deadline) && Clock::now() < deadline) {
        }
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return answered;
    }

    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
};

} // namespace

MicrophoneProblem CheckMicrophone() {
    Session session;
    if (!session.Connect()) {
        return MicrophoneProblem::NoSoundServer;
    }
    return session.DefaultSource();
}

MicrophoneRecording RecordWord() {
    RecordingControl control;
    return RecordWord(control);
}

MicrophoneRecording RecordWord(RecordingControl& control) {
    MicrophoneRecording recording;
    Session session;
    if (!session.Connect()) {
        recording.problem = MicrophoneProblem::NoSoundServer;
        return recording;
    }
    if (const MicrophoneProblem source = session.DefaultSource();
        source != MicrophoneProblem::None) {
        recording.problem = source;
        return recording;
    }
    WordEnd word(static_cast<int>(NameSampleRate));
    recording.problem = session.Record(word, control);
    recording.samples = word.Samples();
    return recording;
}

} // namespace tandolo
