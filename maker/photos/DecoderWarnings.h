#pragma once

namespace tandolo {

// Catches the warnings Qt's image decoders give on this thread while it
// lives, so that a photo whose data the decoder found damaged or cut short
// is refused rather than used with grey or garbled parts. Scopes nest;
// each thread has its own.
class DecoderWarnings final {
public:
    DecoderWarnings();
    ~DecoderWarnings();
    DecoderWarnings(const DecoderWarnings&) = delete;
    DecoderWarnings& operator=(const DecoderWarnings&) = delete;

    // A decoder said the data it read was damaged or ended too soon.
    bool SawDamage() const { return damage_; }
    // Forgets what was seen, so that it does not count in the scope around
    // this one: for data given up in favour of other data.
    void Dismiss() { damage_ = false; }

    // Installs, once for the process, what routes the decoders' messages:
    // they are always caught, and never reach the terminal, whatever the
    // logging rules say. Every other message goes where it went before.
    static void Install();

private:
    friend struct DecoderMessageRouting;
    DecoderWarnings* outer_;
    bool damage_ = false;
};

} // namespace tandolo
