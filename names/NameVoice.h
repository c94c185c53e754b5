#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tandolo {

// Says names through the desktop's sound server (PulseAudio, or PipeWire's
// PulseAudio service), from samples in memory, on a thread of its own: the
// caller never waits for the server, and a busy event loop does not hold a
// name up. libpulse-simple is loaded when the first name is said, not at
// start-up; without it or a server, names stay silent and standard error
// hears why once.
class NameVoice {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration DefaultShutdownWait = std::chrono::milliseconds(500);
    // A bell that says it still sounds for longer is not waited for.
    static constexpr Clock::duration LongestBellWait = std::chrono::seconds(2);

    // A name starts only once bellSounding says no, so that it never sounds
    // over the bell rung just before it; asked from the voice's thread.
    explicit NameVoice(std::function<bool()> bellSounding,
                       Clock::duration shutdownWait = DefaultShutdownWait);
    // Cuts a name off and waits at most shutdownWait for the thread; one
    // stuck in the sound server is left to end with the process.
    ~NameVoice();

    NameVoice(const NameVoice&) = delete;
    NameVoice& operator=(const NameVoice&) = delete;

    // Starts saying mono 16-bit samples at the rate and returns at once; a
    // name still being said is cut off.
    void Say(std::vector<std::int16_t> samples, std::uint32_t rate);
    // Returns once the name given last has been said or could not be, or
    // after the limit; true when it was heard to its end.
    bool WaitUntilSaid(Clock::duration limit);

private:
    struct Shared;
    static void Work(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    Clock::duration shutdownWait_;
    std::thread worker_;
};

} // namespace tandolo
