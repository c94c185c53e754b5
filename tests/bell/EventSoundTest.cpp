// The bell's worker thread, with a backend that the test scripts: what is
// played, what falls back, and that nothing waits for a stuck sound server.
#include "bell/EventSound.h"

#include "bell/SoundBackend.h"

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tandolo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the fake backend was asked, and a gate that holds its calls like a
// server that does not answer. Shared, since a stuck worker outlives the bell.
struct Script {
    std::mutex mutex;
    std::condition_variable changed;
    bool prepareWorks = true;
    bool playWorks = true;
    bool gateOpen = true;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    bool destroyed = false;
    // What the backend calls when the sound it played last has ended.
    std::function<void()> ended;

    void Record(const std::string& call) {
        std::unique_lock lock(mutex);
        calls.push_back(call);
        threads.push_back(std::this_thread::get_id());
        changed.notify_all();
        changed.wait(lock, [this] { return gateOpen; });
    }

    void SetGate(bool open) {
        const std::lock_guard lock(mutex);
        gateOpen = open;
        changed.notify_all();
    }

    // Waits until the backend has seen the given number of calls.
    bool WaitCalls(std::size_t count, Clock::duration timeout = 5s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return calls.size() >= count; });
    }

    bool WaitDestroyed(Clock::duration timeout = 5s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return destroyed; });
    }

    std::vector<std::string> Calls() {
        const std::lock_guard lock(mutex);
        return calls;
    }
};

class FakeBackend final : public SoundBackend {
public:
    explicit FakeBackend(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    ~FakeBackend() override {
        const std::lock_guard lock(script_->mutex);
        script_->destroyed = true;
        script_->changed.notify_all();
    }

    bool Prepare(const std::string& theme) override {
        script_->Record("Prepare " + theme);
        return script_->prepareWorks;
    }
    bool Play(const std::string& theme) override {
        script_->Record("Play " + theme);
        const std::lock_guard lock(script_->mutex);
        return script_->playWorks;
    }
    void WhenEnded(std::function<void()> ended) override { script_->ended = std::move(ended); }
    std::string Problem() const override { return "scripted failure"; }

private:
    std::shared_ptr<Script> script_;
};

struct Rig {
    std::shared_ptr<Script> script = std::make_shared<Script>();
    SoundSettings settings;
    int fallbacks = 0;
    std::thread::id fallbackThread;

    std::unique_ptr<EventSound>
    MakeBell(Clock::duration stuckAfter = EventSound::DefaultStuckAfter,
             Clock::duration shutdownWait = EventSound::DefaultShutdownWait) {
        return std::make_unique<EventSound>(
            std::make_unique<FakeBackend>(script), [this] { return settings; },
            [this] {
                ++fallbacks;
                fallbackThread = std::this_thread::get_id();
            },
            stuckAfter, shutdownWait);
    }
};

// Handles posted calls for a while, or until the fallback count is reached.
void ProcessEventsFor(const Rig& rig, int fallbacks, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && rig.fallbacks < fallbacks) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(1ms);
    }
}

struct RingCase {
    const char* what;
    bool eventSounds;
    bool playWorks;
    int expectedPlays;     // of two rings
    int expectedFallbacks; // of two rings
};

void PrintTo(const RingCase& c, std::ostream* out) {
    *out << c.what;
}

class EventSoundRing : public testing::TestWithParam<RingCase> {};

TEST_P(EventSoundRing, PlaysFallsBackOrStaysSilent) {
    const RingCase& c = GetParam();
    Rig rig;
    rig.settings.eventSounds = c.eventSounds;
    rig.settings.theme = "ocean";
    rig.script->playWorks = c.playWorks;
    testing::internal::CaptureStderr();
    {
        auto bell = rig.MakeBell();
        for (int ring = 1; ring <= 2; ++ring) {
            bell->Ring();
            if (c.expectedPlays > 0) {
                ASSERT_TRUE(rig.script->WaitCalls(static_cast<std::size_t>(ring))) << c.what;
            }
            ProcessEventsFor(rig, c.expectedFallbacks == 0 ? 1 : ring, 300ms);
        }
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    std::vector<std::string> plays(static_cast<std::size_t>(c.expectedPlays), "Play ocean");
    EXPECT_EQ(rig.script->Calls(), plays) << c.what;
    EXPECT_EQ(rig.fallbacks, c.expectedFallbacks) << c.what;
    if (c.expectedFallbacks > 0) {
        EXPECT_EQ(rig.fallbackThread, std::this_thread::get_id()) << c.what;
        // Said once, however often the fallback rings.
        const std::string line = "tandolo: no event sound (scripted failure)";
        EXPECT_EQ(errors.find(line), errors.rfind(line)) << errors;
        EXPECT_NE(errors.find(line), std::string::npos) << errors;
    } else {
        EXPECT_EQ(errors, "") << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EventSoundRing,
                         testing::Values(RingCase{"sound plays", true, true, 2, 0},
                                         RingCase{"no sound can be played", true, false, 2, 2},
                                         RingCase{"event sounds switched off", false, false, 0,
                                                  0}));

TEST(EventSoundTest, PreparesOnceOnItsWorkerBeforeTheFirstRing) {
    Rig rig;
    auto bell = rig.MakeBell();
    bell->Prepare();
    ASSERT_TRUE(rig.script->WaitCalls(1));
    bell->Prepare();
    bell->Ring();
    ASSERT_TRUE(rig.script->WaitCalls(2));
    EXPECT_EQ(rig.script->Calls(),
              (std::vector<std::string>{"Prepare freedesktop", "Play freedesktop"}));
    const std::lock_guard lock(rig.script->mutex);
    EXPECT_NE(rig.script->threads[0], std::this_thread::get_id());
    EXPECT_EQ(rig.script->threads[0], rig.script->threads[1]);
}

// What a name waits for: the bell sounds from the ring until the server says
// its sound ended, and not at all when it could not be played or is off.
TEST(EventSoundTest, SoundsFromTheRingUntilItsSoundHasEnded) {
    Rig rig;
    auto bell = rig.MakeBell();
    ASSERT_TRUE(rig.script->ended);
    EXPECT_FALSE(bell->Sounding());
    rig.script->SetGate(false);
    bell->Ring();
    // Already before the worker has it played.
    EXPECT_TRUE(bell->Sounding());
    ASSERT_TRUE(rig.script->WaitCalls(1));
    rig.script->SetGate(true);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(bell->Sounding()) << "the sound has not ended yet";
    rig.script->ended();
    EXPECT_FALSE(bell->Sounding());

    {
        const std::lock_guard lock(rig.script->mutex);
        rig.script->playWorks = false;
    }
    bell->Ring();
    ASSERT_TRUE(rig.script->WaitCalls(2));
    const auto deadline = Clock::now() + 5s;
    while (bell->Sounding() && Clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(bell->Sounding()) << "a sound that could not be played";

    rig.settings.eventSounds = false;
    bell->Ring();
    EXPECT_FALSE(bell->Sounding()) << "event sounds switched off";
}

TEST(EventSoundTest, AStuckServerNeverHoldsTheCaller) {
    Rig rig;
    rig.script->playWorks = false;
    rig.script->SetGate(false);
    auto bell = rig.MakeBell(200ms, 300ms);

    const auto first = Clock::now();
    bell->Ring();
    EXPECT_LT(Clock::now() - first, 100ms) << "the first ring waited for the backend";
    ASSERT_TRUE(rig.script->WaitCalls(1));

    // While the worker hangs, a ring brings the fallback at once, on this thread.
    std::this_thread::sleep_for(250ms);
    const auto second = Clock::now();
    bell->Ring();
    EXPECT_LT(Clock::now() - second, 100ms);
    EXPECT_EQ(rig.fallbacks, 1);

    // The late failure of the first ring rings nothing more.
    rig.script->SetGate(true);
    ProcessEventsFor(rig, 2, 300ms);
    EXPECT_EQ(rig.fallbacks, 1);
    EXPECT_EQ(rig.script->Calls(), std::vector<std::string>{"Play freedesktop"});
}

TEST(EventSoundTest, EndsWithinItsWaitWhileTheServerHangs) {
    Rig rig;
    rig.script->SetGate(false);
    auto bell = rig.MakeBell(1s, 200ms);
    bell->Ring();
    ASSERT_TRUE(rig.script->WaitCalls(1));
    const auto start = Clock::now();
    bell.reset();
    EXPECT_LT(Clock::now() - start, 1s);
    {
        const std::lock_guard lock(rig.script->mutex);
        EXPECT_FALSE(rig.script->destroyed);
    }
    // Once the server answers, the left-behind worker lets go of the backend.
    rig.script->SetGate(true);
    EXPECT_TRUE(rig.script->WaitDestroyed());
    ProcessEventsFor(rig, 1, 100ms);
    EXPECT_EQ(rig.fallbacks, 0);
}

} // namespace
} // namespace tandolo
