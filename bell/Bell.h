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
};

} // namespace tandolo
