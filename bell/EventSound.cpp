#include "bell/EventSound.h"

#include "bell/SoundBackend.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

namespace tandolo {

struct EventSound::Shared {
    struct Request {
        Clock::time_point made;
        std::string theme;
        std::uint64_t number = 0;
    };

    // Says once per run why the fallback rings.
    void ReportOnce(const std::string& problem) {
        if (!reported) {
            reported = true;
            std::fprintf(stderr, "tandolo: no event sound (%s); ringing the window system's bell\n",
                         problem.c_str());
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    // Used by the worker alone once it runs.
    std::unique_ptr<SoundBackend> backend;
    Clock::duration stuckAfter{};
    std::optional<std::string> prepareTheme;
    std::optional<Request> pending;
    std::optional<Clock::time_point> busySince;
    // Hands the fallback to the owner's thread; empty once the owner is going.
    std::function<void()> postFallback;
    bool stopping = false;
    bool done = false;
    bool reported = false;
    // Rings are numbered; the last one sounds until its number has ended.
    std::uint64_t rung = 0;
    std::atomic<std::uint64_t> lastRung{0};
    std::atomic<Clock::rep> lastRungAt{0};
    std::atomic<std::uint64_t> playing{0};
    std::atomic<std::uint64_t> ended{0};
};

EventSound::EventSound(std::unique_ptr<SoundBackend> backend,
                       std::function<SoundSettings()> settings, std::function<void()> fallback,
                       Clock::duration stuckAfter, Clock::duration shutdownWait)
    : settings_(std::move(settings)), fallback_(std::move(fallback)), shutdownWait_(shutdownWait),
      shared_(std::make_shared<Shared>()) {
    shared_->backend = std::move(backend);
    shared_->stuckAfter = stuckAfter;
    // The backend lives in the shared state and goes before it.
    shared_->backend->WhenEnded(
        [shared = shared_.get()] { shared->ended = shared->playing.load(); });
    shared_->postFallback = [this] {
        QMetaObject::invokeMethod(
            &receiver_, [fallback = fallback_] { fallback(); }, Qt::QueuedConnection);
    };
}

EventSound::~EventSound() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->postFallback = nullptr;
    }
    shared_->wake.notify_all();
    if (!worker_.joinable()) {
        return;
    }
    std::unique_lock lock(shared_->mutex);
    const bool done =
        shared_->finished.wait_for(lock, shutdownWait_, [this] { return shared_->done; });
    lock.unlock();
    if (done) {
        worker_.join();
    } else {
        // Stuck in a call to the sound server; the shared state stays with it.
        worker_.detach();
    }
}

void EventSound::StartWorker() {
    if (!worker_.joinable()) {
        worker_ = std::thread(&EventSound::Work, shared_);
    }
}

void EventSound::Prepare() {
    if (prepared_) {
        return;
    }
    const SoundSettings settings = settings_();
    if (!settings.eventSounds) {
        return;
    }
    prepared_ = true;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->prepareTheme = settings.theme;
    }
    StartWorker();
    shared_->wake.notify_one();
}

void EventSound::Ring() {
    const SoundSettings settings = settings_();
    if (!settings.eventSounds) {
        return;
    }
    bool stuck = false;
    {
        const std::lock_guard lock(shared_->mutex);
        const Clock::time_point now = Clock::now();
        stuck = shared_->busySince && now - *shared_->busySince >= shared_->stuckAfter;
        if (stuck) {
            shared_->ReportOnce("the sound server does not answer");
        } else {
            const std::uint64_t number = ++shared_->rung;
            shared_->pending = Shared::Request{now, settings.theme, number};
            shared_->lastRungAt = now.time_since_epoch().count();
            shared_->lastRung = number;
        }
    }
    if (stuck) {
        fallback_();
        return;
    }
    StartWorker();
    shared_->wake.notify_one();
}

bool EventSound::Sounding() const {
    const std::uint64_t last = shared_->lastRung;
    if (last == 0 || shared_->ended >= last) {
        return false;
    }
    const Clock::time_point rungAt{Clock::duration(shared_->lastRungAt.load())};
    return Clock::now() - rungAt < LongestRing;
}

void EventSound::Work(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&shared] {
            return shared->stopping || shared->pending || shared->prepareTheme;
        });
        if (shared->stopping) {
            break;
        }
        shared->busySince = Clock::now();
        if (shared->pending) {
            const Shared::Request request = std::move(*shared->pending);
            shared->pending.reset();
            // Playing connects and loads the sound as well.
            shared->prepareTheme.reset();
            lock.unlock();
            const bool played = shared->backend->Play(request.theme);
            // The backend tells the end of the sound it started last only.
            (played ? shared->playing : shared->ended) = request.number;
            const std::string problem = played ? std::string() : shared->backend->Problem();
            lock.lock();
            // An answer that comes late rings nothing: the beep's moment has passed.
            const bool inTime = Clock::now() - request.made < shared->stuckAfter;
            if (!played && inTime && shared->postFallback) {
                shared->ReportOnce(problem);
                shared->postFallback();
            }
        } else {
            const std::string theme = std::move(*shared->prepareTheme);
            shared->prepareTheme.reset();
            lock.unlock();
            shared->backend->Prepare(theme);
            lock.lock();
        }
        shared->busySince.reset();
    }
    lock.unlock();
    // Let go of the sound server from the thread that talked to it.
    shared->backend.reset();
    lock.lock();
    shared->done = true;
    shared->finished.notify_all();
}

} // namespace tandolo
