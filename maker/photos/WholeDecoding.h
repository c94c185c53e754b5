#pragma once

namespace tandolo {

// A photo that cannot be decoded at a reduced size holds tens of megabytes
// while it decodes, and the window converts two photos at once: such photos
// take turns, so a batch costs no more memory than its largest photo. Held
// for as long as the object lives; the constructor waits for the turn.
class WholeDecoding {
public:
    WholeDecoding();
    ~WholeDecoding();
    WholeDecoding(const WholeDecoding&) = delete;
    WholeDecoding& operator=(const WholeDecoding&) = delete;

    // How many decodes hold a turn now: 0 or 1.
    static int InProgress();
};

} // namespace tandolo
