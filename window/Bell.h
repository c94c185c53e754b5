#pragma once

namespace tandolo {

// What the window rings when a turn ends. Ring() returns at once, whatever
// the sound has to go through.
class Bell {
public:
    virtual ~Bell() = default;

    virtual void Ring() = 0;
};

} // namespace tandolo
