#pragma once

#include "bell/Bell.h"
#include "bell/DesktopSoundSettings.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace tandolo {

class SoundBackend;

// The desktop's bell event sound, played by a worker thread that alone talks
// to the sound server, so the event loop never waits for the server. Where no
// sound can be played, the fallback bell rings instead, on the thread that
// made this object; where the desktop has event sounds switched off, nothing
// rings. A server that stops answering costs the sound of the beep in hand;
// while it keeps the worker busy, later beeps ring the fallback.
class EventSound final : public Bell {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration DefaultStuckAfter = std::chrono::seconds(1);
    static constexpr Clock::duration DefaultShutdownWait = std::chrono::milliseconds(500);

    EventSound(std::unique_ptr<SoundBackend> backend, std::function<SoundSettings()> settings,
               std::function<void()> fallback, Clock::duration stuckAfter = DefaultStuckAfter,
               Clock::duration shutdownWait = DefaultShutdownWait);
    // Waits at most shutdownWait for the worker; one stuck in the sound
    // server is left to end with the process.
    ~EventSound() override;

    EventSound(const EventSound&) = delete;
    EventSound& operator=(const EventSound&) = delete;

    // The first call lets the worker connect and load the sound, so that the
    // first Ring() is as quick as the later ones; later calls do nothing.
    void Prepare() override;
    void Ring() override;
    bool Sounding() const override;

    // Longer than any bell; a ring whose end is not heard counts as over then.
    static constexpr Clock::duration LongestRing = std::chrono::seconds(2);

private:
    struct Shared;
    static void Work(const std::shared_ptr<Shared>& shared);
    void StartWorker();

    std::function<SoundSettings()> settings_;
    std::function<void()> fallback_;
    Clock::duration shutdownWait_;
    // Receives the fallback calls the worker posts; dropping it drops them.
    QObject receiver_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    bool prepared_ = false;
};

} // namespace tandolo
