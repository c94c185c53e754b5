#pragma once

#include <atomic>
#include <vector>

namespace tandolo {

// Why the desktop's default microphone cannot be recorded from.
enum class MicrophoneProblem {
    None,
    NoSoundServer, // no sound server answers (PulseAudio or PipeWire's)
    NoMicrophone,  // the server has no source but the monitors of its outputs
    Failed,        // the server refused or dropped the recording
};

// Whether there is a microphone to record from: the sound server's default
// source, which is not the monitor of an output. Asks the server, waiting
// two seconds at most.
MicrophoneProblem CheckMicrophone();

struct MicrophoneRecording {
    std::vector<float> samples; // mono at NameSampleRate
    MicrophoneProblem problem = MicrophoneProblem::None;
};

// What a window shares with a recording running on another thread: it may
// stop it early, and it sees how loud the microphone hears.
struct RecordingControl {
    // Set to end the recording with what came so far.
    std::atomic<bool> stop{false};
    // The loudness of the loudest piece since the window last took it (and
    // put MuteDecibels back), in dBFS: a word that comes in one burst still
    // shows on a meter that looks now and then.
    std::atomic<float> decibels{MuteDecibels};

    static constexpr float MuteDecibels = -100.0F;
};

// Records from the default microphone through the sound server until the
// word has ended (WordEnd), at most MostRecordingSeconds, and a little
// longer by the clock should the server stall; or until control.stop is set,
// which is seen within a few hundredths of a second.
MicrophoneRecording RecordWord(RecordingControl& control);
MicrophoneRecording RecordWord();

} // namespace tandolo
