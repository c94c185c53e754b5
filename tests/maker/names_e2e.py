#!/usr/bin/env python3
"""A place's name recorded from the microphone by the maker's command line
and by its window.

    names_e2e.py --bilder BIN [--window-tests BIN] SCENARIO

A private PulseAudio server whose default microphone is a pipe: the test speaks
a known word into it once the maker records, and measures the saved name with
ffmpeg's EBU R128 meter. Exit status 0 when every check holds, 1 on a failed
check, 77 when the scenario cannot run here.
"""

import array
import math
import os
import re
import subprocess
import sys
import time
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness.processes import Failure, need_tools, run_tool, step, wait_for  # noqa: E402
from harness.scenarios import run  # noqa: E402
from harness.sound import MICROPHONE_RATE  # noqa: E402

# The word the test says: a voiced buzz with two syllables' swell, this long.
WORD_SECONDS = 0.9
# How long the maker may take, from the word's end, to stop and save.
SAVED_WITHIN = 6.0
TARGET_LOUDNESS = -19.0
LOUDNESS_TOLERANCE = 1.5
MAX_TRUE_PEAK = -1.0
KEPT_SILENCE = 0.15


def spoken_word(seconds, peak):
    """16-bit samples of a word at MICROPHONE_RATE, its peak near peak (0..1)."""
    count = int(seconds * MICROPHONE_RATE)
    samples = array.array("h")
    for i in range(count):
        t = i / MICROPHONE_RATE
        buzz = sum(math.sin(2 * math.pi * 150 * k * t) / k for k in range(1, 9))
        along = t / seconds
        swell = math.sin(math.pi * along) * (0.6 + 0.4 * math.cos(4 * math.pi * along))
        samples.append(int(32767 * peak * 0.55 * buzz * swell))
    return samples


def loudness(path):
    """(integrated LUFS, true peak dBTP) of a sound file, by ffmpeg's meter."""
    result = subprocess.run(["ffmpeg", "-nostats", "-hide_banner", "-i", path, "-af",
                             "ebur128=peak=true", "-f", "null", "-"],
                            capture_output=True, timeout=30, check=False)
    summary = result.stderr.decode(errors="replace").split("Summary:")[-1]
    integrated = re.search(r"I:\s+(-?[\d.]+|-inf) LUFS", summary)
    peak = re.search(r"True peak:\s+Peak:\s+(-?[\d.]+|-inf) dBFS", summary)
    if result.returncode != 0 or not integrated or not peak:
        raise Failure("ffmpeg could not measure %s:\n%s" % (path, summary))
    return float(integrated.group(1)), float(peak.group(1))


def run_maker(args, stage, server, place, env_extra=None):
    folder = stage.folder("Bilder")
    env = dict(os.environ)
    env.update(server.client if server else {})
    env.update(env_extra or {})
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    log = os.path.join(stage.temp, "bilder.log")
    process = stage.process([args.bilder, "-o", folder, "--name", place], "bilder.log",
                            env=env)
    return process, folder, log


def output_of(log):
    with open(log, "rb") as text:
        return text.read().decode(errors="replace")


def say_word_once_recording(server, voice, process, log, who, within):
    """Says the word into the microphone once the process records from it;
    gives the time the word ends."""
    wait_for("a recording stream on the server", lambda: server.recording_streams() > 0
             or process.poll() is not None, within)
    if process.poll() is not None:
        raise Failure("%s ended before recording:\n%s" % (who, output_of(log)))
    # A pause, then the word, quiet as from across a room, then the room's silence.
    voice.say(array.array("h", [0] * (MICROPHONE_RATE // 2)))
    voice.say(spoken_word(WORD_SECONDS, 0.05))
    return time.monotonic() + 0.5 + WORD_SECONDS


def microphone(args, stage):
    """The word said into the microphone is saved as the place's name, cut to the
    word and levelled."""
    need_tools("ffmpeg", packages="ffmpeg")
    server = stage.sound_server(microphone=True)
    voice = stage.microphone(server)
    process, folder, log = run_maker(args, stage, server, "c")
    step("the maker records from the default microphone")
    said = say_word_once_recording(server, voice, process, log, "tandolo-bilder", 10)
    try:
        code = process.wait(timeout=SAVED_WITHIN + 1.5)
    except subprocess.TimeoutExpired:
        raise Failure("tandolo-bilder was still recording %.1f s after the word"
                      % (time.monotonic() - said))
    after = time.monotonic() - said
    output = output_of(log)
    if code != 0:
        raise Failure("tandolo-bilder exited with %s:\n%s" % (code, output))
    print("the maker stopped and saved %.2f s after the word ended" % after)
    if after > 2.5:
        raise Failure("the recording did not stop soon after the word: %.2f s" % after)
    check_name(folder, output)


def check_name(folder, output):
    """Picturec.wav in the folder is the word, cut and levelled."""
    name = os.path.join(folder, "Picturec.wav")
    if not os.path.isfile(name):
        raise Failure("no Picturec.wav in %s:\n%s" % (folder, output))
    with wave.open(name) as sound:
        if (sound.getnchannels(), sound.getsampwidth(), sound.getframerate()) != (1, 2, 48000):
            raise Failure("Picturec.wav is not mono 16-bit at 48 kHz")
        seconds = sound.getnframes() / sound.getframerate()
    integrated, peak = loudness(name)
    print("Picturec.wav: %.2f s, %.1f LUFS, true peak %.1f dBTP" % (seconds, integrated, peak))
    if not WORD_SECONDS - 0.1 <= seconds <= WORD_SECONDS + 2 * KEPT_SILENCE:
        raise Failure("the name is %.2f s long for a word of %.2f s" % (seconds, WORD_SECONDS))
    if abs(integrated - TARGET_LOUDNESS) > LOUDNESS_TOLERANCE or peak > MAX_TRUE_PEAK:
        raise Failure("the name is not levelled: %.1f LUFS, %.1f dBTP" % (integrated, peak))
    if "Sanitizer" in output:
        raise Failure("a sanitizer reported on the maker:\n" + output)
    return seconds


def run_window_test(args, stage, server, test):
    """Starts one test of the window's test program that records into the
    folder "Bilder"; gives the process, the folder and its log."""
    if not args.window_tests:
        raise Failure("--window-tests is needed for this scenario")
    folder = stage.folder("Bilder")
    env = dict(os.environ)
    env.update(server.client)
    env.update({"TANDOLO_TEST_NAME_FOLDER": folder, "QT_QPA_PLATFORM": "offscreen"})
    log = os.path.join(stage.temp, "window.log")
    process = stage.process([args.window_tests, "--gtest_filter=NameFromTheMicrophone." + test],
                            "window.log", env=env)
    return process, folder, log


def window_test_passed(process, log, within):
    """The window's test ended and passed; gives its output."""
    try:
        code = process.wait(timeout=within)
    except subprocess.TimeoutExpired:
        raise Failure("the window's test had not ended after %d s" % within)
    output = output_of(log)
    if code != 0 or "[  PASSED  ] 1 test" not in output:
        raise Failure("the window's test failed (%s):\n%s" % (code, output))
    return output


def window(args, stage):
    """The word said into the microphone while the window records is saved as
    the place's name, cut to the word and levelled, and heard with Anhören."""
    need_tools("ffmpeg", packages="ffmpeg")
    server = stage.sound_server(microphone=True)
    voice = stage.microphone(server)
    played = stage.recorder(server)
    process, folder, log = run_window_test(args, stage, server, "IsRecordedFromTheWindowAndSaved")
    step("the window records from the default microphone")
    say_word_once_recording(server, voice, process, log, "the window", 20)
    seconds = check_name(folder, window_test_passed(process, log, SAVED_WITHIN + 15))
    sounds = played.sounds()
    print("played: %s" % ", ".join("%.2f s" % length for _, length in sounds))
    if not any(abs(length - seconds) < 0.3 for _, length in sounds):
        raise Failure("the name was not heard through the sound server: %s" % sounds)


def window_stop(args, stage):
    """Nothing is said while the window records: a second tap on its button ends
    the recording at once, and nothing is saved."""
    server = stage.sound_server(microphone=True)
    stage.microphone(server)
    process, folder, log = run_window_test(args, stage, server, "StopsAtASecondTap")
    window_test_passed(process, log, 60)
    if os.listdir(folder):
        raise Failure("something was written: %s" % os.listdir(folder))


def refused_without(expected, server_kind):
    def scenario(args, stage):
        if server_kind == "none":
            server = None
            extra = {"PULSE_SERVER": "unix:" + os.path.join(stage.temp, "no-sound-server"),
                     "PULSE_CLIENTCONFIG": os.devnull}
        else:
            server = stage.sound_server()
            extra = {}
        process, folder, log = run_maker(args, stage, server, "a", extra)
        try:
            code = process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("tandolo-bilder did not give up")
        output = output_of(log)
        print(output.strip())
        if code != 1 or expected not in output:
            raise Failure("expected exit status 1 and „%s“, got %s:\n%s"
                          % (expected, code, output))
        if os.listdir(folder):
            raise Failure("something was written: %s" % os.listdir(folder))
    return scenario


def add_arguments(parser):
    parser.add_argument("--bilder", required=True, type=os.path.abspath,
                        help="the tandolo-bilder program")
    parser.add_argument("--window-tests", type=os.path.abspath,
                        help="the maker's window tests, for the window scenario")


if __name__ == "__main__":
    run(__doc__, {
        "microphone": microphone,
        "window": window,
        "window_stop": window_stop,
        # A server whose only source is its output's monitor.
        "no_microphone": refused_without("kein Mikrofon", "monitor"),
        "no_sound_server": refused_without("Kein Tondienst", "none"),
    }, add_arguments)
