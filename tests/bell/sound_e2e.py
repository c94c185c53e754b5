#!/usr/bin/env python3
"""The bell heard through a private PulseAudio server, recorded from its sink.

    sound_e2e.py --program BIN --turns BIN --x-helper BIN --pictures DIR SCENARIO

A null sink with a silent stream keeps running for the whole scenario, so a
place in the recording of its monitor is a time. Exit status 0 when every
check holds, 1 on a failed check, 77 when the scenario cannot run here.
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness import board  # noqa: E402
from harness import play  # noqa: E402
from harness.processes import (Failure, LineHelper, Skip, start_process,  # noqa: E402
                               stop_process, wait_until, wayland_client_env)
from harness.scenarios import run, step  # noqa: E402
from harness.sound import write_theme  # noqa: E402

# A sound must start this close to its moment.
TOLERANCE = 0.3
# A sound must start this soon after the game rang.
MAX_LATENCY = 0.1
# The program must be gone this long after it was asked to close.
EXIT_WITHIN = 5.0
FALLBACK_LINE = "tandolo: no event sound"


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
            raise Failure("%d sounds within %.1f s of the %s at %.2f s (%s)" %
                          (len(near), TOLERANCE, what, moment - moments[0][0], lines[0]))
        left.remove(near[0])
        offsets.append((what, near[0][0] - moment, near[0][1]))
    if left:
        raise Failure("%d sound(s) at no moment a turn ended: %s" % (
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
        self.looks = play.Looks(board.PictureSet(pictures))
        self.looks.learn_back(play.wait_for_backs(program, self.looks.pictures), board.ALL_FIELDS)
        self.player = play.Player(program, self.looks, board.ALL_FIELDS)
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
        known = sorted(n for n in self.player.remaining if n in self.player.known)
        # Fields outside the pair to avoid come first; but when the other seen fields
        # are a pair too, one field of the avoided pair is opened with one of them.
        unequal = sorted(((a, b) for a in known for b in known
                          if a < b and self.player.known[a] != self.player.known[b]),
                         key=lambda ab: (ab[0] in avoid) + (ab[1] in avoid))
        if not unequal:
            raise Failure("no two seen fields with different motifs")
        a, b = unequal[0]
        self.player.open_first(a)
        if self.player.open_second(a, b):
            raise Failure("fields %d and %d looked different but were a pair" % (a, b))
        return a, b

    def found_pair(self, pair):
        self.player.open_first(pair[0])
        if not self.player.open_second(pair[0], pair[1]):
            raise Failure("fields %d and %d looked alike but were no pair" % pair)
        self.player.wait_hidden(*pair)


def close_program(program, within=EXIT_WITHIN):
    """Closes the window as a window manager would; checks a quick, clean, leak-free end."""
    code, took = program.close_as_user(within)
    output = program.output()
    if code != 0:
        raise Failure("the program ended with exit status %d; its output:\n%s" %
                      (code, output))
    if "LeakSanitizer" in output or "AddressSanitizer" in output:
        raise Failure("the sanitizers reported at the end:\n" + output)
    step("closing the window ends the program in %.2f s, exit status 0, no leak reported"
         % took)
    return output


def start_game(args, stage, sound=None, env=None):
    """The game on a display of its own, started in a folder of the picture set."""
    folder = stage.folder("play")
    board.copy_pictures(args.pictures, folder)
    return stage.program(stage.xserver(), args.program, folder, sound=sound, env=env).start()


def fallback_lines(output):
    return [line for line in output.splitlines() if line.startswith(FALLBACK_LINE)]


# --- scenarios -------------------------------------------------------------

def scenario_heard(args, stage):
    server = stage.sound_server()
    recorder = stage.recorder(server)
    program = start_game(args, stage, sound=server)
    turns = Turns(program, args.pictures)
    pair = turns.player.learn_pair()
    step("learnt a pair in %d turn(s)" % len(turns.moments))
    learning = len(turns.moments)
    turns.unequal_pair(avoid=pair)
    turns.found_pair(pair)
    time.sleep(1.5)
    output = close_program(program)
    offsets = match_sounds(recorder.sounds(), turns.moments)
    if fallback_lines(output):
        raise Failure("the program fell back although the server was there:\n" + output)
    for what, offset, length in offsets:
        print("  %-12s sound %+.3f s from its moment, %.2f s long" % (what, offset, length))
    step("every one of %d turns was heard once, within %.1f s of its moment, and nothing else; "
         "the last two, an unequal pair and a found pair, at %+.3f s and %+.3f s; the first "
         "sound of the run at %+.3f s" % (len(offsets), TOLERANCE, offsets[learning][1],
                                          offsets[learning + 1][1], offsets[0][1]))


def scenario_no_server(args, stage):
    # Without a sound server the program gets the address of none.
    program = start_game(args, stage, env={"PULSE_CLIENTCONFIG": os.devnull})
    program.find_window()
    looks = play.Looks(board.PictureSet(args.pictures))
    looks.learn_back(play.start_sixteen_field_game(program, looks), board.LEFT_HALF)
    player = play.play_whole_game(program, looks, board.LEFT_HALF)
    step("without a sound server a whole game of %d turns plays" % player.turns)
    output = close_program(program)
    lines = fallback_lines(output)
    if len(lines) != 1:
        raise Failure("expected one line saying the plain beep rings instead, got:\n" + output)
    step("the program says once that it rings the window system's bell: " + lines[0])


class SettingsManager(LineHelper):
    """The helper acting as the desktop's X settings manager."""

    def __init__(self, helper, env, settings):
        super().__init__([helper, "xsettings"] + settings, env, "the settings helper")


def scenario_muted(args, stage):
    """The sound theme the desktop names is used, also when named after the bell was
    loaded, and event sounds switched off mean silence."""
    data = os.path.join(stage.temp, "share")
    tone = 0.8
    write_theme(data, tone)
    themes = {"XDG_DATA_DIRS": data + ":" + os.environ.get("XDG_DATA_DIRS",
                                                           "/usr/local/share:/usr/share")}
    server = stage.sound_server()
    recorder = stage.recorder(server)
    program = start_game(args, stage, sound=server, env=themes)
    env = program.display.env()
    turns = Turns(program, args.pictures)
    turns.player.play_turn()
    if "bell-window-system" not in server.samples():
        raise Failure("after a turn the server holds no bell sample")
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
        raise Failure("the sounds were %.2f s and %.2f s long: expected the default "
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
    output = close_program(program)
    later = [sound for sound in recorder.sounds() if sound[0] > themed[-1][0] + 1.0]
    if later:
        raise Failure("event sounds are off, yet %d sound(s) were heard in %d turns" %
                      (len(later), len(turns.moments) - len(themed)))
    if fallback_lines(output):
        raise Failure("event sounds are off, yet the program fell back:\n" + output)
    step("with event sounds switched off, %d turns make no sound and ring no other bell" %
         (len(turns.moments) - len(themed)))


def scenario_hung_server(args, stage):
    server = stage.sound_server()
    recorder = stage.recorder(server)
    program = start_game(args, stage, sound=server)
    turns = Turns(program, args.pictures)
    if server.samples():
        raise Failure("the program loaded the bell before a game was played")
    turns.player.play_turn()
    match_sounds(recorder.sounds(), turns.moments)
    if "bell-window-system" not in server.samples():
        raise Failure("after a turn the server holds no bell sample")
    step("the program loaded the bell once a game was played, and the turn was heard")
    server.hang()
    hung_at = time.monotonic()
    # Turns go on as ever; the first sound is lost in the hung server,
    # the later ones ring the plain bell.
    for _ in range(3):
        turns.player.play_turn()
    program.check_running("while the sound server hung")
    step("with the sound server stopped, %d turns played as ever" % 3)
    output = close_program(program, within=3.0)
    # The recording up to here; once running again, the server may still play
    # what it was sent, and its samples would count from where it stopped.
    heard = [sound for sound in recorder.sounds() if hung_at < sound[0]]
    server.resume()
    if heard:
        raise Failure("%d sound(s) heard from a server that was stopped" % len(heard))
    lines = fallback_lines(output)
    if len(lines) != 1 or "does not answer" not in lines[0]:
        raise Failure("expected one line saying the server does not answer, got:\n" + output)
    step("the program said once: " + lines[0])


def start_weston(stage):
    """Weston's headless compositor; gives the environment of its clients."""
    if shutil.which("weston") is None:
        raise Skip("weston is not installed")
    runtime = os.path.join(stage.temp, "wayland")
    os.makedirs(runtime, mode=0o700)
    env = wayland_client_env(dict(os.environ))
    env.pop("DISPLAY", None)
    env.update({"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-tandolo",
                "QT_QPA_PLATFORM": "wayland"})
    stage.process(["weston", "--backend=headless-backend.so", "--socket=wayland-tandolo",
                   "--idle-time=0", "--no-config"], "weston.log", env=env)
    if not wait_until(lambda: os.path.exists(os.path.join(runtime, "wayland-tandolo")), 15):
        raise Skip("weston's headless backend did not start here")
    return env


def scenario_wayland(args, stage):
    env = start_weston(stage)
    server = stage.sound_server()
    recorder = stage.recorder(server)
    env.update(server.client)
    folder = stage.folder("play")
    board.copy_pictures(args.pictures, folder)
    wayland_program(args.program, folder, env)
    latencies = inner_turns(args.turns, folder, env, "wayland", recorder)
    step("on Wayland the unequal pair and the found pair are heard at their moments, "
         "%.3f s and %.3f s after the game rang, and nothing else" % tuple(latencies))


class PortalBus:
    """A private session bus with the fake settings portal on it."""

    def __init__(self, temp, portal, settings):
        if shutil.which("dbus-daemon") is None:
            raise Skip("dbus-daemon is not installed")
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
            raise Failure("the fake settings portal did not start")

    def set(self, key, value):
        self.portal.stdin.write(b"set org.gnome.desktop.sound %s %s\n" %
                                (key.encode(), value.encode()))
        self.portal.stdin.flush()
        while self.portal.stdout.readline().strip() != b"changed":
            pass

    def stop(self):
        stop_process(self.portal)
        stop_process(self.daemon)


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
        stop_process(turns)
    errors = turns.stderr.read().decode(errors="replace")
    if turns.returncode != 0 or "done" not in lines or "platform wayland" not in lines:
        raise Failure("the turns failed (exit %s): %s %s" % (turns.returncode, lines, errors))
    if "LeakSanitizer" in errors or FALLBACK_LINE in errors:
        raise Failure("the turns program reported: " + errors)
    return moments


def scenario_portal(args, stage):
    """On Wayland the desktop's settings portal rules the bell: the theme it
    names is heard, a change of theme or of event sounds while the game runs
    takes effect at the next turn, and event sounds off mean silence."""
    data = os.path.join(stage.temp, "share")
    tone = 0.8
    write_theme(data, tone)
    env = start_weston(stage)
    env["XDG_DATA_DIRS"] = data + ":" + env.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share")
    folder = stage.folder("play")
    board.copy_pictures(args.pictures, folder)
    group = "org.gnome.desktop.sound"
    server = stage.sound_server()
    recorder = stage.recorder(server)
    env.update(server.client)
    bus = PortalBus(stage.temp, args.portal, [group, "event-sounds", "b:true",
                                              group, "theme-name", "s:freedesktop"])
    try:
        themed = portal_turns(args, folder, env, bus, ("theme-name", "s:tandolo-test"))
    finally:
        bus.stop()
    offsets = match_sounds(recorder.sounds(), [(themed[0], "unequal pair"),
                                               (themed[1], "found pair")])
    if abs(offsets[0][2] - tone) < 0.3 or abs(offsets[1][2] - tone) > 0.15:
        raise Failure("the sounds were %.2f s and %.2f s long: expected the default "
                      "bell, then the %.1f s tone of the theme the portal named "
                      "since" % (offsets[0][2], offsets[1][2], tone))
    step("the portal's theme change while the game ran: the default bell, then the "
         "new theme's %.1f s tone" % tone)

    start = time.monotonic()
    bus = PortalBus(os.path.join(stage.temp, "second"), args.portal,
                    [group, "event-sounds", "b:false", group, "theme-name",
                     "s:tandolo-test"])
    try:
        moments = portal_turns(args, folder, env, bus, ("event-sounds", "b:true"))
    finally:
        bus.stop()
    heard = [sound for sound in recorder.sounds() if sound[0] > start]
    offsets = match_sounds(heard, [(moments[1], "found pair")])
    if abs(offsets[0][2] - tone) > 0.15:
        raise Failure("the sound was %.2f s long, not the theme's %.1f s tone" %
                      (offsets[0][2], tone))
    step("with event sounds off in the portal the first turn was silent; switched on "
         "while the game ran, the next turn rang the portal's theme")


def wayland_program(program, folder, env):
    """The game itself starts on the Wayland platform, with no fallback to another."""
    process = start_process([program], cwd=folder, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    try:
        time.sleep(5)
        if process.poll() is not None:
            raise Failure("the program ended on Wayland (exit %d): %s" % (
                process.returncode, process.stdout.read().decode(errors="replace")))
    finally:
        stop_process(process)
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
        raise Failure("the turns failed (exit %d): %s %s" % (result.returncode, output, errors))
    if "platform " + platform not in output:
        raise Failure("the turns ran on another platform than %s: %s" % (platform, output))
    if "LeakSanitizer" in errors or FALLBACK_LINE in errors:
        raise Failure("the turns program reported: " + errors)

    def times(word):
        return [float(line.split()[1]) for line in output.splitlines()
                if line.startswith(word + " ")]
    moments = list(zip(times("moment"), ("unequal pair", "found pair")))
    rings = times("ring")
    if len(moments) != 2 or len(rings) != 2:
        raise Failure("expected two moments and two rings, got: " + output)
    heard = recorder.sounds()
    match_sounds(heard, moments)
    latencies = []
    for ring in rings:
        start = min((sound[0] for sound in heard if sound[0] >= ring - 0.05), default=None)
        if start is None:
            raise Failure("no sound after the ring at %.3f" % ring)
        latencies.append(start - ring)
    for latency in latencies:
        print("  sound started %.3f s after the game rang" % latency)
    if any(latency > MAX_LATENCY for latency in latencies):
        raise Failure("a sound started more than %.2f s after the game rang: %s" % (
            MAX_LATENCY, ", ".join("%.3f s" % latency for latency in latencies)))
    return latencies


def scenario_latency(args, stage):
    server = stage.sound_server()
    recorder = stage.recorder(server)
    env = stage.xserver().env()
    env.update(server.client)
    env["QT_QPA_PLATFORM"] = "xcb"
    folder = stage.folder("play")
    board.copy_pictures(args.pictures, folder)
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


def add_arguments(parser):
    parser.add_argument("--program", required=True, type=os.path.abspath)
    parser.add_argument("--turns", required=True, type=os.path.abspath,
                        help="the tandolo_sound_turns program")
    parser.add_argument("--x-helper", required=True, type=os.path.abspath,
                        help="the tandolo_x_helper program")
    parser.add_argument("--pictures", required=True, type=os.path.abspath)
    parser.add_argument("--portal", type=os.path.abspath,
                        help="the tandolo_fake_portal program")


if __name__ == "__main__":
    run(__doc__, SCENARIOS, add_arguments)
