#!/usr/bin/env python3
"""The bell heard through a private PulseAudio server, recorded from its sink.

    sound_e2e.py --program BIN --turns BIN --x-helper BIN --pictures DIR SCENARIO

A null sink with a silent stream keeps running for the whole scenario, so a
place in the recording of its monitor is a time. Exit status 0 when every
check holds, 1 on a failed check, 77 when the scenario cannot run here.
"""

import argparse
import array
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import tandolo_driver as d  # noqa: E402
import tandolo_e2e as e2e  # noqa: E402

SKIPPED = 77
RATE = 16000
SINK = "tandolo_test"
# A sound must start this close to its moment.
TOLERANCE = 0.3
# Samples louder than this are sound; the silent stream gives exact zeros.
LOUD = 300
# Loud samples less than this far apart belong to one sound.
GAP = 0.25
# A sound must start this soon after the game rang.
MAX_LATENCY = 0.1
# The program must be gone this long after it was asked to close.
EXIT_WITHIN = 5.0
FALLBACK_LINE = "tandolo: no event sound"


def step(text):
    print("ok - " + text, flush=True)


class SoundServer:
    """A private PulseAudio server with one null sink and, unless told otherwise, a
    silent stream on it."""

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
        env = dict(os.environ)
        env.update(self.client)
        env["HOME"] = self.dir
        env["XDG_RUNTIME_DIR"] = self.dir
        env["XDG_CONFIG_HOME"] = os.path.join(self.dir, "config")
        env["PULSE_STATE_PATH"] = os.path.join(self.dir, "state")
        env["PULSE_RUNTIME_PATH"] = self.dir
        return env

    def __enter__(self):
        for tool in ("pulseaudio", "pactl", "pacat", "parec"):
            if shutil.which(tool) is None:
                raise d.Skip("%s is not installed (packages pulseaudio, pulseaudio-utils)" % tool)
        # Not the system-wide server, also when started as root.
        command = ["pulseaudio", "-n", "--daemonize=no", "--system=false",
                   "--exit-idle-time=-1", "--use-pid-file=false", "--realtime=false",
                   "--high-priority=false", "--log-target=stderr",
                   "-L", "module-null-sink sink_name=%s" % SINK,
                   "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket]
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(command, env=self.env(), stdout=log, stderr=log,
                                            stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            if not d.wait_until(self.answers, 15, 0.1):
                raise d.Failure("the private PulseAudio server did not start: " + self.log())
            if not self.with_silence:
                return self
            # A silent stream with a short latency: the sink renders in small
            # blocks all the time, so sounds are mixed in at once.
            with open("/dev/zero", "rb") as zeros:
                self.silence = subprocess.Popen(
                    ["pacat", "--playback", "--raw", "--format=s16le", "--rate=%d" % RATE,
                     "--channels=1", "--latency-msec=10", "--device=" + SINK],
                    env=self.env(), stdin=zeros, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL, start_new_session=True)
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def answers(self):
        if self.process.poll() is not None:
            raise d.Failure("the private PulseAudio server ended: " + self.log())
        result = subprocess.run(["pactl", "info"], env=self.env(), capture_output=True,
                                timeout=10, check=False)
        return result.returncode == 0

    def log(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")[-2000:]

    def samples(self):
        """Names of the samples cached in the server."""
        output = d.run(["pactl", "list", "samples", "short"], env=self.env()).decode()
        return [line.split("\t")[1] for line in output.splitlines() if "\t" in line]

    def hang(self):
        os.kill(self.process.pid, signal.SIGSTOP)

    def resume(self):
        os.kill(self.process.pid, signal.SIGCONT)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.resume()
        d.stop_process(self.silence)
        d.stop_process(self.process)


class Recorder:
    """Records the sink's monitor and tells when sounds started, on time.monotonic()."""

    def __init__(self, server):
        self.server = server
        self.data = bytearray()
        self.arrivals = []  # (arrival time, samples received up to then)
        self.process = None
        self.thread = None

    def __enter__(self):
        self.process = subprocess.Popen(
            ["parec", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=1",
             "--latency-msec=10", "--device=%s.monitor" % SINK],
            env=self.server.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL, start_new_session=True)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()
        if not d.wait_until(lambda: len(self.data) >= RATE // 5, 10):
            self.stop()
            raise d.Failure("parec recorded nothing from the sink's monitor")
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
        d.stop_process(self.process)
        if self.thread is not None:
            self.thread.join(5)

    def sounds(self):
        """(start, length) of every sound so far, in seconds on time.monotonic()."""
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


def match_sounds(heard, moments):
    """Pairs every expected moment with one sound; fails on a missing or extra sound."""
    lines = ["heard %d sound(s) at %s" % (len(heard), ", ".join(
        "%.2f s (%.2f s long)" % (start - moments[0][0] if moments else start, length)
        for start, length in heard))]
    print(lines[0])
    offsets = []
    left = list(heard)
    for moment, what in moments:
        near = [sound for sound in left if abs(sound[0] - moment) <= TOLERANCE]
        if len(near) != 1:
            raise d.Failure("%d sounds within %.1f s of the %s at %.2f s (%s)" %
                            (len(near), TOLERANCE, what, moment - moments[0][0], lines[0]))
        left.remove(near[0])
        offsets.append((what, near[0][0] - moment, near[0][1]))
    if left:
        raise d.Failure("%d sound(s) at no moment a turn ended: %s" % (
            len(left), ", ".join("%.2f s" % (s[0] - moments[0][0]) for s in left)))
    return offsets


class Turns:
    """Plays concealed turns, noting when each turn's sound is due."""

    def __init__(self, program, pictures):
        self.program = program
        self.moments = []
        original_click = program.click

        def click(x, y):
            original_click(x, y)
            program.last_click = time.monotonic()
        program.click = click
        program.find_window()
        self.looks = e2e.Looks(d.PictureSet(pictures))
        self.looks.learn_back(e2e.wait_for_backs(program, self.looks.pictures), d.ALL_FIELDS)
        self.player = e2e.Player(program, self.looks, d.ALL_FIELDS)
        original_second = self.player.open_second

        def open_second(first, n):
            found = original_second(first, n)
            # Covered again or taken off two seconds after the second click, with the sound.
            moment = program.last_click + 2.0
            self.moments.append((moment, "found pair" if found else "unequal pair"))
            # No screenshots around the moment: they keep the X server busy.
            time.sleep(max(0.0, moment + 0.4 - time.monotonic()))
            if not found:
                self.player.wait_covered()
            return found
        self.player.open_second = open_second

    def unequal_pair(self, avoid=()):
        """Plays a turn on two seen fields known to differ."""
        known = sorted(n for n in self.player.remaining
                       if n in self.player.known and n not in avoid)
        for a in known:
            for b in known:
                if a < b and self.player.known[a] != self.player.known[b]:
                    self.player.open_first(a)
                    if self.player.open_second(a, b):
                        raise d.Failure("fields %d and %d looked different but were a pair" %
                                        (a, b))
                    return a, b
        raise d.Failure("no two seen fields with different motifs")

    def found_pair(self, pair):
        self.player.open_first(pair[0])
        if not self.player.open_second(pair[0], pair[1]):
            raise d.Failure("fields %d and %d looked alike but were no pair" % pair)
        self.player.wait_hidden(*pair)


def close_program(session, helper, within=EXIT_WITHIN):
    """Closes the window as a window manager would; checks a quick, clean, leak-free end."""
    program = session.program
    asked = time.monotonic()
    d.run([helper, "close", program.window_id], env=session.xserver.env())
    try:
        code = program.process.wait(within)
    except subprocess.TimeoutExpired:
        raise d.Failure("the program was still running %.0f s after its window was closed"
                        % within) from None
    took = time.monotonic() - asked
    output = program.output()
    if code != 0:
        raise d.Failure("the program ended with exit status %d; its output:\n%s" %
                        (code, output))
    if "LeakSanitizer" in output or "AddressSanitizer" in output:
        raise d.Failure("the sanitizers reported at the end:\n" + output)
    step("closing the window ends the program in %.2f s, exit status 0, no leak reported"
         % took)
    return output


def copy_pictures(args):
    return lambda folder: d.copy_pictures(args.pictures, folder)


def fallback_lines(output):
    return [line for line in output.splitlines() if line.startswith(FALLBACK_LINE)]


# --- scenarios -------------------------------------------------------------

def scenario_heard(args, temp):
    with SoundServer(temp) as server, Recorder(server) as recorder:
        os.environ.update(server.client)
        with d.Session(args.program, copy_pictures(args), name="sound_heard") as session:
            turns = Turns(session.program, args.pictures)
            pair = turns.player.learn_pair()
            step("learnt a pair in %d turn(s)" % len(turns.moments))
            learning = len(turns.moments)
            turns.unequal_pair(avoid=pair)
            turns.found_pair(pair)
            time.sleep(1.5)
            output = close_program(session, args.x_helper)
        offsets = match_sounds(recorder.sounds(), turns.moments)
    if fallback_lines(output):
        raise d.Failure("the program fell back although the server was there:\n" + output)
    for what, offset, length in offsets:
        print("  %-12s sound %+.3f s from its moment, %.2f s long" % (what, offset, length))
    step("every one of %d turns was heard once, within %.1f s of its moment, and nothing else; "
         "the last two, an unequal pair and a found pair, at %+.3f s and %+.3f s; the first "
         "sound of the run at %+.3f s" % (len(offsets), TOLERANCE, offsets[learning][1],
                                          offsets[learning + 1][1], offsets[0][1]))


def scenario_no_server(args, temp):
    os.environ.update({"PULSE_SERVER": "unix:" + os.path.join(temp, "no-server"),
                       "PULSE_CLIENTCONFIG": os.devnull})
    with d.Session(args.program, copy_pictures(args), name="sound_no_server") as session:
        program = session.program
        program.find_window()
        looks = e2e.Looks(d.PictureSet(args.pictures))
        looks.learn_back(e2e.start_sixteen_field_game(program, looks), d.LEFT_HALF)
        player = e2e.play_whole_game(program, looks, d.LEFT_HALF)
        step("without a sound server a whole game of %d turns plays" % player.turns)
        output = close_program(session, args.x_helper)
    lines = fallback_lines(output)
    if len(lines) != 1:
        raise d.Failure("expected one line saying the plain beep rings instead, got:\n" + output)
    step("the program says once that it rings the window system's bell: " + lines[0])


def write_theme(root, seconds):
    """A sound theme whose bell is a tone of the given length, as a WAV file."""
    folder = os.path.join(root, "sounds", "tandolo-test")
    os.makedirs(os.path.join(folder, "stereo"))
    with open(os.path.join(folder, "index.theme"), "w") as out:
        out.write("[Sound Theme]\nName=Tandolo test\nDirectories=stereo\n\n"
                  "[stereo]\nOutputProfile=stereo\n")
    frames = array.array("h", (8000 if (i // 20) % 2 else -8000
                               for i in range(int(RATE * seconds))))
    if sys.byteorder != "little":
        frames.byteswap()
    with wave.open(os.path.join(folder, "stereo", "bell.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames.tobytes())


class SettingsManager:
    """The helper acting as the desktop's X settings manager."""

    def __init__(self, helper, env, settings):
        self.process = subprocess.Popen([helper, "xsettings"] + settings, env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        start_new_session=True)
        if self.process.stdout.readline().strip() != b"ready":
            self.stop()
            raise d.Failure("the settings helper did not take the settings selection")

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                d.stop_process(self.process)


def scenario_muted(args, temp):
    """The sound theme the desktop names is used, also when named after the bell was
    loaded, and event sounds switched off mean silence."""
    data = os.path.join(temp, "share")
    tone = 0.8
    write_theme(data, tone)
    os.environ["XDG_DATA_DIRS"] = data + ":" + os.environ.get("XDG_DATA_DIRS",
                                                              "/usr/local/share:/usr/share")
    with SoundServer(temp) as server, Recorder(server) as recorder:
        os.environ.update(server.client)
        with d.Session(args.program, copy_pictures(args), name="sound_muted") as session:
            env = session.xserver.env()
            turns = Turns(session.program, args.pictures)
            turns.player.play_turn()
            if "bell-window-system" not in server.samples():
                raise d.Failure("after a turn the server holds no bell sample")
            manager = SettingsManager(args.x_helper, env, ["Net/SoundThemeName=s:tandolo-test",
                                                           "Net/EnableEventSounds=i:1"])
            try:
                turns.player.play_turn()
                time.sleep(1.5)
            finally:
                manager.stop()
            themed = list(turns.moments)
            offsets = match_sounds(recorder.sounds(), themed)
            if abs(offsets[0][2] - tone) < 0.3 or abs(offsets[1][2] - tone) > 0.15:
                raise d.Failure("the sounds were %.2f s and %.2f s long: expected the default "
                                "bell, then the theme's %.1f s tone" %
                                (offsets[0][2], offsets[1][2], tone))
            step("with a sound theme named after the bell was loaded, the theme's %.1f s bell "
                 "is heard" % tone)

            manager = SettingsManager(args.x_helper, env, ["Net/EnableEventSounds=i:0"])
            try:
                pair = turns.player.learn_pair()
                turns.unequal_pair(avoid=pair)
                turns.found_pair(pair)
                time.sleep(1.5)
            finally:
                manager.stop()
            output = close_program(session, args.x_helper)
        later = [sound for sound in recorder.sounds() if sound[0] > themed[-1][0] + 1.0]
    if later:
        raise d.Failure("event sounds are off, yet %d sound(s) were heard in %d turns" %
                        (len(later), len(turns.moments) - len(themed)))
    if fallback_lines(output):
        raise d.Failure("event sounds are off, yet the program fell back:\n" + output)
    step("with event sounds switched off, %d turns make no sound and ring no other bell" %
         (len(turns.moments) - len(themed)))


def scenario_hung_server(args, temp):
    with SoundServer(temp) as server, Recorder(server) as recorder:
        os.environ.update(server.client)
        with d.Session(args.program, copy_pictures(args), name="sound_hung") as session:
            turns = Turns(session.program, args.pictures)
            if server.samples():
                raise d.Failure("the program loaded the bell before a game was played")
            turns.player.play_turn()
            match_sounds(recorder.sounds(), turns.moments)
            if "bell-window-system" not in server.samples():
                raise d.Failure("after a turn the server holds no bell sample")
            step("the program loaded the bell once a game was played, and the turn was heard")
            server.hang()
            hung_at = time.monotonic()
            # Turns go on as ever; the first sound is lost in the hung server,
            # the later ones ring the plain bell.
            for _ in range(3):
                turns.player.play_turn()
            session.program.check_running("while the sound server hung")
            step("with the sound server stopped, %d turns played as ever" % 3)
            output = close_program(session, args.x_helper, within=3.0)
        # Once running again, the server may still play what it was sent.
        resumed_at = time.monotonic()
        server.resume()
        heard = [sound for sound in recorder.sounds() if hung_at < sound[0] < resumed_at]
    if heard:
        raise d.Failure("%d sound(s) heard from a server that was stopped" % len(heard))
    lines = fallback_lines(output)
    if len(lines) != 1 or "does not answer" not in lines[0]:
        raise d.Failure("expected one line saying the server does not answer, got:\n" + output)
    step("the program said once: " + lines[0])


def start_weston(temp):
    """Weston's headless compositor; gives it and the environment of its clients."""
    if shutil.which("weston") is None:
        raise d.Skip("weston is not installed")
    runtime = os.path.join(temp, "wayland")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.update({"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-tandolo",
                "QT_QPA_PLATFORM": "wayland"})
    log_path = os.path.join(temp, "weston.log")
    with open(log_path, "wb") as log:
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=wayland-tandolo",
             "--idle-time=0", "--no-config"], env=env, stdout=log, stderr=log,
            stdin=subprocess.DEVNULL, start_new_session=True)
    if not d.wait_until(lambda: os.path.exists(os.path.join(runtime, "wayland-tandolo")), 15):
        d.stop_process(weston)
        raise d.Skip("weston's headless backend did not start here")
    return weston, env


def scenario_wayland(args, temp):
    weston, env = start_weston(temp)
    try:
        with SoundServer(temp) as server, Recorder(server) as recorder:
            env.update(server.client)
            folder = os.path.join(temp, "play")
            os.makedirs(folder)
            d.copy_pictures(args.pictures, folder)
            wayland_program(args.program, folder, env)
            latencies = inner_turns(args.turns, folder, env, "wayland", recorder)
        step("on Wayland the unequal pair and the found pair are heard at their moments, "
             "%.3f s and %.3f s after the game rang, and nothing else" % tuple(latencies))
    finally:
        d.stop_process(weston)


class PortalBus:
    """A private session bus with the fake settings portal on it."""

    def __init__(self, temp, portal, settings):
        if shutil.which("dbus-daemon") is None:
            raise d.Skip("dbus-daemon is not installed")
        folder = os.path.join(temp, "bus")
        os.makedirs(folder)
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as out:
            out.write("<busconfig><type>session</type><listen>unix:dir=%s</listen>"
                      "<auth>EXTERNAL</auth><policy context=\"default\">"
                      "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n"
                      % folder)
        self.daemon = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork",
                                        "--print-address=1"], stdout=subprocess.PIPE,
                                       stdin=subprocess.DEVNULL, start_new_session=True)
        self.address = self.daemon.stdout.readline().decode().strip()
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.portal = subprocess.Popen([portal] + settings, env=env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, start_new_session=True)
        if self.portal.stdout.readline().strip() != b"ready":
            self.stop()
            raise d.Failure("the fake settings portal did not start")

    def set(self, key, value):
        self.portal.stdin.write(b"set org.gnome.desktop.sound %s %s\n" %
                                (key.encode(), value.encode()))
        self.portal.stdin.flush()
        while self.portal.stdout.readline().strip() != b"changed":
            pass

    def stop(self):
        d.stop_process(self.portal)
        d.stop_process(self.daemon)


def portal_turns(args, folder, env, bus, change):
    """The turns on Wayland with the portal's settings; after the first ring,
    one setting changes. Gives the moments and what the turns said."""
    env = dict(env, DBUS_SESSION_BUS_ADDRESS=bus.address)
    turns = subprocess.Popen([args.turns, folder], cwd=folder, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                             start_new_session=True)
    moments, rings, lines = [], 0, []
    try:
        for raw in turns.stdout:
            line = raw.decode().strip()
            lines.append(line)
            if line.startswith("moment "):
                moments.append(float(line.split()[1]))
            elif line.startswith("ring "):
                rings += 1
                if rings == 1:
                    bus.set(*change)
        turns.wait(60)
    finally:
        d.stop_process(turns)
    errors = turns.stderr.read().decode(errors="replace")
    if turns.returncode != 0 or "done" not in lines or "platform wayland" not in lines:
        raise d.Failure("the turns failed (exit %s): %s %s" % (turns.returncode, lines, errors))
    if "LeakSanitizer" in errors or FALLBACK_LINE in errors:
        raise d.Failure("the turns program reported: " + errors)
    return moments


def scenario_portal(args, temp):
    """On Wayland the desktop's settings portal rules the bell: the theme it
    names is heard, a change of theme or of event sounds while the game runs
    takes effect at the next turn, and event sounds off mean silence."""
    data = os.path.join(temp, "share")
    tone = 0.8
    write_theme(data, tone)
    weston, env = start_weston(temp)
    env["XDG_DATA_DIRS"] = data + ":" + env.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share")
    folder = os.path.join(temp, "play")
    os.makedirs(folder)
    d.copy_pictures(args.pictures, folder)
    group = "org.gnome.desktop.sound"
    try:
        with SoundServer(temp) as server, Recorder(server) as recorder:
            env.update(server.client)
            bus = PortalBus(temp, args.portal, [group, "event-sounds", "b:true",
                                                group, "theme-name", "s:freedesktop"])
            try:
                themed = portal_turns(args, folder, env, bus, ("theme-name", "s:tandolo-test"))
            finally:
                bus.stop()
            offsets = match_sounds(recorder.sounds(), [(themed[0], "unequal pair"),
                                                       (themed[1], "found pair")])
            if abs(offsets[0][2] - tone) < 0.3 or abs(offsets[1][2] - tone) > 0.15:
                raise d.Failure("the sounds were %.2f s and %.2f s long: expected the default "
                                "bell, then the %.1f s tone of the theme the portal named "
                                "since" % (offsets[0][2], offsets[1][2], tone))
            step("the portal's theme change while the game ran: the default bell, then the "
                 "new theme's %.1f s tone" % tone)

            start = time.monotonic()
            bus = PortalBus(os.path.join(temp, "second"), args.portal,
                            [group, "event-sounds", "b:false", group, "theme-name",
                             "s:tandolo-test"])
            try:
                moments = portal_turns(args, folder, env, bus, ("event-sounds", "b:true"))
            finally:
                bus.stop()
            heard = [sound for sound in recorder.sounds() if sound[0] > start]
            offsets = match_sounds(heard, [(moments[1], "found pair")])
            if abs(offsets[0][2] - tone) > 0.15:
                raise d.Failure("the sound was %.2f s long, not the theme's %.1f s tone" %
                                (offsets[0][2], tone))
        step("with event sounds off in the portal the first turn was silent; switched on "
             "while the game ran, the next turn rang the portal's theme")
    finally:
        d.stop_process(weston)


def wayland_program(program, folder, env):
    """The game itself starts on the Wayland platform, with no fallback to another."""
    process = subprocess.Popen([program], cwd=folder, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        time.sleep(5)
        if process.poll() is not None:
            raise d.Failure("the program ended on Wayland (exit %d): %s" % (
                process.returncode, process.stdout.read().decode(errors="replace")))
    finally:
        d.stop_process(process)
    step("the program runs on the Wayland platform")


def inner_turns(turns, folder, env, platform, recorder):
    """The game window and the program's bell, its turns clicked from inside.

    Checks that both turns are heard at their moments and nothing else, and
    that each sound starts well under a tenth of a second after the game rang.
    """
    result = subprocess.run([turns, folder], cwd=folder, env=env, capture_output=True,
                            timeout=120, check=False)
    output = result.stdout.decode(errors="replace")
    errors = result.stderr.decode(errors="replace")
    if result.returncode != 0 or "done" not in output:
        raise d.Failure("the turns failed (exit %d): %s %s" % (result.returncode, output, errors))
    if "platform " + platform not in output:
        raise d.Failure("the turns ran on another platform than %s: %s" % (platform, output))
    if "LeakSanitizer" in errors or FALLBACK_LINE in errors:
        raise d.Failure("the turns program reported: " + errors)

    def times(word):
        return [float(line.split()[1]) for line in output.splitlines()
                if line.startswith(word + " ")]
    moments = list(zip(times("moment"), ("unequal pair", "found pair")))
    rings = times("ring")
    if len(moments) != 2 or len(rings) != 2:
        raise d.Failure("expected two moments and two rings, got: " + output)
    heard = recorder.sounds()
    match_sounds(heard, moments)
    latencies = []
    for ring in rings:
        start = min((sound[0] for sound in heard if sound[0] >= ring - 0.05), default=None)
        if start is None:
            raise d.Failure("no sound after the ring at %.3f" % ring)
        latencies.append(start - ring)
    for latency in latencies:
        print("  sound started %.3f s after the game rang" % latency)
    if any(latency > MAX_LATENCY for latency in latencies):
        raise d.Failure("a sound started more than %.2f s after the game rang: %s" % (
            MAX_LATENCY, ", ".join("%.3f s" % latency for latency in latencies)))
    return latencies


def scenario_latency(args, temp):
    with SoundServer(temp) as server, Recorder(server) as recorder, \
            d.XServer(temp) as xserver:
        env = xserver.env()
        env.update(server.client)
        env["QT_QPA_PLATFORM"] = "xcb"
        folder = os.path.join(temp, "play")
        os.makedirs(folder)
        d.copy_pictures(args.pictures, folder)
        latencies = inner_turns(args.turns, folder, env, "xcb", recorder)
    step("on X11 the first sound started %.3f s and the second %.3f s after the game rang, "
         "both at their moments, nothing else heard" % tuple(latencies))


SCENARIOS = {
    "heard": scenario_heard,
    "no_server": scenario_no_server,
    "muted": scenario_muted,
    "hung_server": scenario_hung_server,
    "latency": scenario_latency,
    "wayland": scenario_wayland,
    "portal": scenario_portal,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--turns", required=True, help="the tandolo_sound_turns program")
    parser.add_argument("--x-helper", required=True, help="the tandolo_x_helper program")
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--portal", default="", help="the tandolo_fake_portal program")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    for name in ("program", "turns", "x_helper", "pictures", "portal"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    print("scenario %s" % args.scenario, flush=True)
    temp = tempfile.mkdtemp(prefix="tandolo-sound-")
    try:
        SCENARIOS[args.scenario](args, temp)
    except d.Skip as skip:
        print("skipped: %s" % skip)
        return SKIPPED
    except d.Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    except Exception:  # a fault of the test itself; show where
        traceback.print_exc()
        return 1
    finally:
        shutil.rmtree(temp, ignore_errors=True)
    print("passed: %s" % args.scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
