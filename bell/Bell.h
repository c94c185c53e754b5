#pragma once

namespace tandolo {

// What the window rings when a turn ends. Neither call waits for whatever
// the sound has to go through.
class Bell {
public:
    virtual ~Bell() = default;

    // A turn has begun: get ready for the ring that ends it.
    virtual void Prepare() {}
    virtual void Ring() = 0;
    // Whether the last ring may still be heard: from Ring() until the sound
    // server says it has ended, for a few seconds at most. Asked from any
    // thread, by what must not sound over the bell.
    virtual bool Sounding() const { return false; }
};

} // namespace tandolo
