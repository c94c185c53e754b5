"""A private PulseAudio server with a null sink, a recorder of what it plays, and
the sounds the tests give the program: a bell's sound theme and tone bursts."""

import array
import math
import os
import signal
import subprocess
import sys
import threading
import time
import wave

from .processes import Failure, need_tools, run_tool, start_process, stop_process, wait_until

RATE = 16000
SINK = "tandolo_test"
# Samples louder than this are sound; the silent stream gives exact zeros.
LOUD = 300
# Loud samples less than this far apart belong to one sound.
GAP = 0.25
# Tones are told apart in windows of this length.
TONE_WINDOW = 0.01
# A window whose pitch is this much off its tone's starts another tone.
TONE_STEP = 0.15


def write_theme(root, seconds, name="tandolo-test"):
    """A sound theme under root/sounds whose bell is a 400 Hz square tone of the
    given length, as a WAV file; gives its folder. Put root first in XDG_DATA_DIRS."""
    folder = os.path.join(root, "sounds", name)
    os.makedirs(os.path.join(folder, "stereo"))
    with open(os.path.join(folder, "index.theme"), "w") as out:
        out.write("[Sound Theme]\nName=Tandolo test\nDirectories=stereo\n\n"
                  "[stereo]\nOutputProfile=stereo\n")
    frames = array.array("h", (8000 if (i // 20) % 2 else -8000
                               for i in range(int(RATE * seconds))))
    write_wav(os.path.join(folder, "stereo", "bell.wav"), frames, RATE)
    return folder


def write_wav(path, frames, rate):
    """Mono 16-bit samples as a canonical WAV file."""
    if sys.byteorder != "little":
        frames = array.array("h", frames)
        frames.byteswap()
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames.tobytes())


def tone_burst(hertz, seconds, rate=48000, level=8000):
    """A sine tone of the given pitch and length, faded in and out over 5 ms."""
    count = int(rate * seconds)
    fade = int(rate * 0.005)
    return array.array("h", (int(level * min(1.0, k / fade, (count - 1 - k) / fade) *
                                 math.sin(2 * math.pi * hertz * k / rate))
                             for k in range(count)))


class SoundServer:
    """A private PulseAudio server with one null sink and, unless told otherwise, a
    silent stream on it, so that the sink renders all the time and a place in the
    recording of its monitor is a time. Its clients get client (a Program given
    sound=server does)."""

    def __init__(self, work_dir, silence=True):
        self.dir = os.path.join(work_dir, "pulse")
        os.makedirs(self.dir, mode=0o700)
        self.socket = os.path.join(self.dir, "native")
        self.log_path = os.path.join(self.dir, "server.log")
        self.process = None
        self.silence = None
        self.with_silence = silence
        config = os.path.join(self.dir, "client.conf")
        with open(config, "w") as out:
            out.write("autospawn = no\n")
        self.client = {
            "PULSE_SERVER": "unix:" + self.socket,
            "PULSE_CLIENTCONFIG": config,
            "PULSE_COOKIE": os.path.join(self.dir, "cookie"),
        }

    def env(self):
        """The environment of the server and of its tools."""
        env = dict(os.environ)
        env.update(self.client)
        env["HOME"] = self.dir
        env["XDG_RUNTIME_DIR"] = self.dir
        env["XDG_CONFIG_HOME"] = os.path.join(self.dir, "config")
        env["PULSE_STATE_PATH"] = os.path.join(self.dir, "state")
        env["PULSE_RUNTIME_PATH"] = self.dir
        return env

    def __enter__(self):
        need_tools("pulseaudio", "pactl", "pacat", "parec",
                   packages="pulseaudio, pulseaudio-utils")
        # Not the system-wide server, also when started as root.
        command = ["pulseaudio", "-n", "--daemonize=no", "--system=false",
                   "--exit-idle-time=-1", "--use-pid-file=false", "--realtime=false",
                   "--high-priority=false", "--log-target=stderr",
                   "-L", "module-null-sink sink_name=%s" % SINK,
                   "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket]
        self.process = start_process(command, env=self.env(), log_path=self.log_path)
        try:
            if not wait_until(self.answers, 15, 0.1):
                raise Failure("the private PulseAudio server did not start: " + self.log())
            if not self.with_silence:
                return self
            # A silent stream with a short latency: the sink renders in small
            # blocks all the time, so sounds are mixed in at once.
            with open("/dev/zero", "rb") as zeros:
                self.silence = start_process(
                    ["pacat", "--playback", "--raw", "--format=s16le", "--rate=%d" % RATE,
                     "--channels=1", "--latency-msec=10", "--device=" + SINK],
                    env=self.env(), stdin=zeros)
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def answers(self):
        if self.process.poll() is not None:
            raise Failure("the private PulseAudio server ended: " + self.log())
        result = subprocess.run(["pactl", "info"], env=self.env(), capture_output=True,
                                timeout=10, check=False)
        return result.returncode == 0

    def log(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")[-2000:]

    def samples(self):
        """Names of the samples cached in the server."""
        output = run_tool(["pactl", "list", "samples", "short"], env=self.env()).decode()
        return [line.split("\t")[1] for line in output.splitlines() if "\t" in line]

    def hang(self):
        """Stops the server as if it hung: it takes connections but answers nothing."""
        os.kill(self.process.pid, signal.SIGSTOP)

    def resume(self):
        os.kill(self.process.pid, signal.SIGCONT)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.resume()
        stop_process(self.silence)
        stop_process(self.process)


class Recorder:
    """Records the sink's monitor and tells when sounds started, on time.monotonic()."""

    def __init__(self, server):
        self.server = server
        self.data = bytearray()
        self.arrivals = []  # (arrival time, samples received up to then)
        self.process = None
        self.thread = None

    def __enter__(self):
        self.process = start_process(
            ["parec", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=1",
             "--latency-msec=10", "--device=%s.monitor" % SINK],
            env=self.server.env(), stdout=subprocess.PIPE)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()
        if not wait_until(lambda: len(self.data) >= RATE // 5, 10):
            self.stop()
            raise Failure("parec recorded nothing from the sink's monitor")
        return self

    def __exit__(self, *exc):
        self.stop()

    def read(self):
        stream = self.process.stdout.fileno()
        while True:
            chunk = os.read(stream, 4096)
            if not chunk:
                return
            self.data += chunk
            self.arrivals.append((time.monotonic(), len(self.data) // 2))

    def stop(self):
        stop_process(self.process)
        if self.thread is not None:
            self.thread.join(5)

    def sounds(self):
        """(start, length) of every sound so far, in seconds on time.monotonic().

        Times count samples from the recording's start, so they hold only while the
        server renders without a break.
        """
        # A sample reaches us some time after it was taken; the chunk that came
        # soonest after its samples tells when the recording started.
        origin = min(arrival - count / RATE for arrival, count in self.arrivals)
        samples = array.array("h")
        samples.frombytes(bytes(self.data[:len(self.data) // 2 * 2]))
        if sys.byteorder != "little":
            samples.byteswap()
        found = []
        start = last = None
        for index, value in enumerate(samples):
            if -LOUD <= value <= LOUD:
                continue
            if last is not None and index - last <= GAP * RATE:
                last = index
                continue
            if start is not None:
                found.append((start, last))
            start = last = index
        if start is not None:
            found.append((start, last))
        return [(origin + first / RATE, (end - first) / RATE) for first, end in found]

    def tones(self):
        """(start, length, pitch in Hz) of every tone so far, on time.monotonic().

        A tone is a run of loud windows of about one pitch, counted by zero
        crossings; a tone that follows another without a pause, or sounds over it,
        starts a tone of its own. Its pitch leaves out its first and last window,
        which it fills only in part. Very short runs (a window where two tones
        meet) are left out.
        """
        origin = min(arrival - count / RATE for arrival, count in self.arrivals)
        samples = array.array("h")
        samples.frombytes(bytes(self.data[:len(self.data) // 2 * 2]))
        if sys.byteorder != "little":
            samples.byteswap()
        size = int(RATE * TONE_WINDOW)
        runs = []  # [first window, [crossings of each window]]
        for index in range(len(samples) // size):
            window = samples[index * size:(index + 1) * size]
            if max(abs(value) for value in window) <= LOUD:
                continue
            # With the sample before the window, so no crossing falls between two.
            edge = samples[max(0, index * size - 1):(index + 1) * size]
            crossings = sum(1 for a, b in zip(edge, edge[1:]) if (a < 0) != (b < 0))
            if runs and runs[-1][0] + len(runs[-1][1]) == index:
                counts = runs[-1][1]
                inner = counts[1:] or counts
                average = sum(inner) / len(inner)
                if abs(crossings - average) <= TONE_STEP * average:
                    counts.append(crossings)
                    continue
            runs.append([index, [crossings]])
        return [(origin + first * TONE_WINDOW, len(counts) * TONE_WINDOW,
                 sum(counts[1:-1]) / 2 / ((len(counts) - 2) * TONE_WINDOW))
                for first, counts in runs if len(counts) >= 3]
