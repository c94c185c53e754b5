#pragma once

#include <functional>
#include <string>

namespace tandolo {

// Plays the desktop's bell event sound through the session's sound server.
// Calls may block for as long as the server takes to answer, so they are
// made from a thread of their own, and always from the same one.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;

    // Connects and loads the sound ahead of the first Play(), so that the
    // first one is as quick as the later ones. False when that failed;
    // Play() then tries again.
    virtual bool Prepare(const std::string& theme) = 0;
    // Starts the sound from the named sound theme; false when no sound could
    // be started.
    virtual bool Play(const std::string& theme) = 0;
    // Has ended called, on any thread, each time the sound started last by
    // Play() has been heard to its end. Set before the first Play(); a
    // backend that cannot tell never calls it.
    virtual void WhenEnded(std::function<void()> ended) { (void)ended; }
    // Why the last call failed, in a few words.
    virtual std::string Problem() const = 0;
};

} // namespace tandolo
