#pragma once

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

// Records from the default microphone through the sound server until the
// word has ended (WordEnd), at most MostRecordingSeconds, and a little
// longer by the clock should the server stall.
MicrophoneRecording RecordWord();

} // namespace tandolo
