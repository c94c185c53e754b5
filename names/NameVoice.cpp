#include "names/NameVoice.h"

#include "platform/SharedLibrary.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <string>

namespace tandolo {

namespace {

constexpr const char* LibraryName = "libpulse-simple.so.0";
constexpr auto BellPoll = std::chrono::milliseconds(5);
// How often a name being played looks whether it is to be cut off.
constexpr pa_usec_t PlayingPollMicroseconds = 10'000;

// The few library functions used, resolved once and kept for the whole run.
struct PulseFunctions {
    decltype(&pa_simple_new) open = nullptr;
    decltype(&pa_simple_write) write = nullptr;
    decltype(&pa_simple_drain) drain = nullptr;
    decltype(&pa_simple_flush) flush = nullptr;
    decltype(&pa_simple_free) close = nullptr;
    decltype(&pa_strerror) describe = nullptr;
    std::string problem;

    PulseFunctions() {
        // Never unloaded: the library keeps threads and handlers of its own.
        const SharedLibrary library(LibraryName);
        if (!library.Opened()) {
            problem = library.Problem();
            return;
        }
        if (!(library.Resolve("pa_simple_new", open) && library.Resolve("pa_simple_write", write) &&
              library.Resolve("pa_simple_drain", drain) &&
              library.Resolve("pa_simple_flush", flush) &&
              library.Resolve("pa_simple_free", close) &&
              library.Resolve("pa_strerror", describe))) {
            problem = std::string(LibraryName) + " lacks a function";
        }
    }
};

const PulseFunctions& Pulse() {
    static const PulseFunctions loaded;
    return loaded;
}

} // namespace

struct NameVoice::Shared {
    struct Request {
        std::vector<std::int16_t> samples;
        std::uint32_t rate = 0;
        std::uint64_t number = 0;
    };

    // Whether the worker is to drop what it says: going, or a newer name.
    bool CutOff(std::uint64_t number) {
        const std::lock_guard lock(mutex);
        return stopping || given != number;
    }

    // Says once per run why names are silent.
    void ReportOnce(const std::string& problem) {
        const std::lock_guard lock(mutex);
        if (!reported) {
            reported = true;
            std::fprintf(stderr, "tandolo: names cannot be said (%s)\n", problem.c_str());
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable said;
    std::function<bool()> bellSounding; // empty once the owner is going
    std::optional<Request> pending;
    std::uint64_t given = 0;
    std::uint64_t finished = 0;
    bool heard = false;
    bool stopping = false;
    bool done = false;
    bool reported = false;
};

NameVoice::NameVoice(std::function<bool()> bellSounding, Clock::duration shutdownWait)
    : shared_(std::make_shared<Shared>()), shutdownWait_(shutdownWait) {
    shared_->bellSounding = std::move(bellSounding);
}

NameVoice::~NameVoice() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->bellSounding = nullptr;
    }
    shared_->wake.notify_all();
    if (!worker_.joinable()) {
        return;
    }
    std::unique_lock lock(shared_->mutex);
    const bool done = shared_->said.wait_for(lock, shutdownWait_, [this] { return shared_->done; });
    lock.unlock();
    if (done) {
        worker_.join();
    } else {
        // Stuck in a call to the sound server; the shared state stays with it.
        worker_.detach();
    }
}

void NameVoice::Say(std::vector<std::int16_t> samples, std::uint32_t rate) {
    {
        const std::lock_guard lock(shared_->mutex);
        const std::uint64_t number = ++shared_->given;
        shared_->pending = Shared::Request{std::move(samples), rate, number};
    }
    if (!worker_.joinable()) {
        worker_ = std::thread(&NameVoice::Work, shared_);
    }
    shared_->wake.notify_one();
}

bool NameVoice::WaitUntilSaid(Clock::duration limit) {
    std::unique_lock lock(shared_->mutex);
    const bool finished =
        shared_->said.wait_for(lock, limit, [this] { return shared_->finished == shared_->given; });
    return finished && shared_->heard;
}

void NameVoice::Work(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&shared] { return shared->stopping || shared->pending; });
        if (shared->stopping) {
            break;
        }
        Shared::Request request = std::move(*shared->pending);
        shared->pending.reset();

        // Not over a bell rung just before.
        const Clock::time_point asked = Clock::now();
        while (!shared->stopping && shared->given == request.number && shared->bellSounding &&
               shared->bellSounding() && Clock::now() - asked < LongestBellWait) {
            lock.unlock();
            std::this_thread::sleep_for(BellPoll);
            lock.lock();
        }
        lock.unlock();

        bool heard = false;
        const PulseFunctions& pulse = Pulse();
        if (!pulse.problem.empty()) {
            shared->ReportOnce(pulse.problem);
        } else if (!shared->CutOff(request.number)) {
            const pa_sample_spec spec{PA_SAMPLE_S16LE, request.rate, 1};
            // The server holds the whole name, at most two seconds, from the
            // start: it starts at once, and a busy machine cannot break it up.
            const auto bytes =
                static_cast<std::uint32_t>(request.samples.size() * sizeof(std::int16_t));
            const pa_buffer_attr buffer{static_cast<std::uint32_t>(-1), bytes, bytes,
                                        static_cast<std::uint32_t>(-1),
                                        static_cast<std::uint32_t>(-1)};
            int error = 0;
            pa_simple* stream = pulse.open(nullptr, "Tandolo", PA_STREAM_PLAYBACK, nullptr, "Name",
                                           &spec, nullptr, &buffer, &error);
            if (stream == nullptr) {
                shared->ReportOnce(pulse.describe(error));
            } else {
                bool failed = pulse.write(stream, request.samples.data(), bytes, &error) < 0;
                // Until all but the server's own latency has played, a newer
                // name or the program's end may cut it off; then the drain
                // waits for the rest.
                const Clock::time_point end =
                    Clock::now() + std::chrono::microseconds(static_cast<std::int64_t>(
                                       request.samples.size() * 1'000'000 / request.rate));
                while (!failed && !shared->CutOff(request.number) && Clock::now() < end) {
                    std::this_thread::sleep_for(std::min<Clock::duration>(
                        end - Clock::now(), std::chrono::microseconds(PlayingPollMicroseconds)));
                }
                if (!failed && !shared->CutOff(request.number)) {
                    heard = pulse.drain(stream, &error) >= 0;
                } else if (!failed) {
                    pulse.flush(stream, &error);
                }
                if (failed) {
                    shared->ReportOnce(pulse.describe(error));
                }
                pulse.close(stream);
            }
        }

        lock.lock();
        shared->finished = std::max(shared->finished, request.number);
        shared->heard = heard && shared->finished == request.number;
        shared->said.notify_all();
    }
    shared->done = true;
    shared->said.notify_all();
}

} // namespace tandolo
