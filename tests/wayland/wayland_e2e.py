#!/usr/bin/env python3
"""End-to-end scenarios on Wayland: the built program in a headless sway.

    wayland_e2e.py --program BIN --pictures DIR --pointer BIN --scale N GROUP

sway runs headless with the pixman renderer as an unprivileged user (it
refuses to run as root); the program, grim and the pointer client reach it as
the user running the test. Clicks come from a virtual pointer, so the program
gets them from the compositor as from a mouse; screenshots are grim's, at the
output's scale. Close requests are sway's own (kill), the same a title bar's
close button makes. GROUP "play" runs the deal, a concealed turn, open play,
the end box and the parents' pages; "close" closes the window in each state.

Exit status 0 when every check holds, 1 on a failed check, 77 when a tool the
scenarios need is missing.
"""

import argparse
import json
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness.board import (  # noqa: E402
    ALL_FIELDS, CHECK1, COMMAND1, COMMAND2, LABEL1, LABEL2, LABEL3, LEFT_HALF, OPTION1,
    RIGHT_HALF, PictureSet, centre, copy_pictures, field_client, field_outer)
from harness.processes import Failure, Skip, stop_process, wait_until  # noqa: E402
from harness.processes import run_tool as run  # noqa: E402
from harness.screen import Shot as DriverShot  # noqa: E402

SKIPPED = 77
# Generous: the sanitizer build on a busy machine is slow.
REACTION = 8.0
CLIENT = (719, 438)
# The output in logical pixels; at scale 2 its mode is twice as large.
LAYOUT = (800, 600)
APP_ID = "org.tandolo.tandolo"
# Where the pointer rests between clicks: off the window, so that neither
# the cursor nor a hover look shows in a screenshot.
PARK = (2, 2)


def step(text):
    print("ok - " + text, flush=True)


def unprivileged_user():
    """sway will not run as root; as root it runs as nobody, who exists on
    every Debian system. Gives (uid, gid), or None to run as we are."""
    if os.geteuid() != 0:
        return None
    entry = pwd.getpwnam("nobody")
    return entry.pw_uid, entry.pw_gid


class Sway:
    """A headless sway of its own, stopped on leaving the with block."""

    def __init__(self, work_dir, scale):
        self.work_dir = work_dir
        self.scale = scale
        self.runtime = os.path.join(work_dir, "sway")
        self.process = None
        self.socket = None
        self.ipc = None

    def __enter__(self):
        for tool in ("sway", "swaymsg", "grim"):
            if shutil.which(tool) is None:
                raise Skip("%s is not installed (Debian packages sway, grim)" % tool)
        os.makedirs(self.runtime, mode=0o700)
        config = os.path.join(self.runtime, "config")
        width, height = LAYOUT
        with open(config, "w") as out:
            out.write("xwayland disable\n"
                      "output HEADLESS-1 mode %dx%d scale %d position 0 0\n"
                      "default_border none\ndefault_floating_border none\n"
                      "for_window [app_id=\"%s\"] floating enable\n"
                      % (width * self.scale, height * self.scale, self.scale, APP_ID))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime,
               "XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless",
               "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1", "LC_ALL": "C.UTF-8"}
        command = ["sway", "-c", config]
        user = unprivileged_user()
        if user is not None:
            # The user may pass through the test's folder to its own, no more.
            os.chmod(self.work_dir, 0o711)
            os.chown(self.runtime, *user)
            os.chown(config, *user)
            command = ["setpriv", "--reuid=%d" % user[0], "--regid=%d" % user[1],
                       "--clear-groups"] + command
        log = open(os.path.join(self.work_dir, "sway.log"), "wb")
        try:
            self.process = subprocess.Popen(command, env=env, stdout=log, stderr=log,
                                            stdin=subprocess.DEVNULL, start_new_session=True)
        finally:
            log.close()
        try:
            if not wait_until(self.started, 20, 0.1):
                raise Failure("sway did not start within 20 s: " + self.log_text())
            outputs = json.loads(self.msg("-t", "get_outputs"))
            if not outputs or outputs[0]["rect"]["width"] != width or \
                    outputs[0]["scale"] != self.scale:
                raise Failure("sway's output is not %dx%d at scale %d: %s" %
                              (width, height, self.scale, outputs))
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def started(self):
        if self.process.poll() is not None:
            raise Failure("sway ended at once: " + self.log_text())
        names = os.listdir(self.runtime)
        sockets = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        if sockets and ipc:
            self.socket = os.path.join(self.runtime, sockets[0])
            self.ipc = os.path.join(self.runtime, ipc[0])
            return True
        return False

    def log_text(self):
        with open(os.path.join(self.work_dir, "sway.log"), "rb") as log:
            return log.read().decode(errors="replace")[-3000:]

    def stop(self):
        stop_process(self.process)

    def client_env(self, runtime):
        """Environment of a client: its own runtime folder, sway's socket by path."""
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": self.socket})
        return env

    def msg(self, *arguments):
        return run(["swaymsg", "-s", self.ipc] + list(arguments),
                   env=self.client_env(os.path.join(self.work_dir, "tools"))).decode()

    def windows(self, pid):
        """{title: (con id, content rect x, y, width, height)} of the process's windows."""
        found = {}

        def walk(node):
            if node.get("pid") == pid and node.get("visible", True):
                rect, inner = node["rect"], node["window_rect"]
                found[node.get("name") or ""] = (node["id"], rect["x"] + inner["x"],
                                                 rect["y"] + inner["y"], inner["width"],
                                                 inner["height"])
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.msg("-t", "get_tree")))
        return found

    def close(self, con_id):
        """The compositor's close request for a window."""
        self.msg("[con_id=%d]" % con_id, "kill")

    def screenshot(self, rect):
        """Pixels of a logical rectangle of the layout, at the output's scale."""
        x, y, width, height = rect
        data = run(["grim", "-t", "ppm", "-g", "%d,%d %dx%d" % (x, y, width, height), "-"],
                   env=self.client_env(os.path.join(self.work_dir, "tools")))
        # P6, width, height, maximum, each followed by one blank.
        parts = data.split(maxsplit=4)
        if parts[0] != b"P6" or int(parts[3]) != 255:
            raise Failure("grim gave no 8-bit PPM picture")
        return int(parts[1]), int(parts[2]), parts[4]


class Pointer:
    """The virtual pointer client, clicking at places of the layout."""

    def __init__(self, sway, executable):
        if not executable or not os.path.exists(executable):
            raise Skip("the virtual pointer client was not built (libwayland-dev, "
                       "libwayland-bin)")
        self.process = subprocess.Popen(
            [executable, str(LAYOUT[0]), str(LAYOUT[1])],
            env=sway.client_env(os.path.join(sway.work_dir, "tools")), stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        if self.process.stdout.readline().strip() != b"ready":
            stop_process(self.process)
            raise Failure("the virtual pointer did not start: " +
                          self.process.stderr.read().decode(errors="replace"))
        self.send("move", *PARK)

    def send(self, verb, x, y):
        self.process.stdin.write(b"%s %d %d\n" % (verb.encode(), x, y))
        self.process.stdin.flush()
        if self.process.stdout.readline().strip() != b"ok":
            raise Failure("the virtual pointer did not take: %s %d %d" % (verb, x, y))

    def click(self, x, y):
        self.send("click", x, y)
        self.send("move", *PARK)

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                stop_process(self.process)


class Shot(DriverShot):
    """The program's client area as grim saw it, read in logical pixels."""

    def __init__(self, width, height, data, scale):
        super().__init__(data, width, height)
        self.scale = scale

    def pixel(self, x, y):
        offset = (y * self.scale * self.width + x * self.scale) * 3
        return tuple(self.data[offset:offset + 3])

    def region(self, rect):
        """RGB bytes of a logical rectangle, one pixel of each scale x scale block."""
        left, top, width, height = rect
        s = self.scale
        rows = []
        for y in range(top, top + height):
            offset = (y * s * self.width + left * s) * 3
            row = self.data[offset:offset + width * s * 3]
            if s == 1:
                rows.append(row)
            else:
                rows.append(b"".join(row[i:i + 3] for i in range(0, len(row), 3 * s)))
        return b"".join(rows)

    def sharp(self, rect):
        """Whether every logical pixel of the rectangle is a block of one colour."""
        left, top, width, height = rect
        s = self.scale
        for y in range(top * s, (top + height) * s):
            row = self.data[(y * self.width + left * s) * 3:(y * self.width + (left + width) * s) * 3]
            reference = self.data[((y - y % s) * self.width + left * s) * 3:
                                  ((y - y % s) * self.width + (left + width) * s) * 3]
            for i in range(0, len(row), 3 * s):
                if row[i:i + 3 * s] != row[i:i + 3] * s or row[i:i + 3] != reference[i:i + 3]:
                    return False
        return True


class Program:
    """The game on the Wayland platform, in a folder of the test's choice."""

    def __init__(self, sway, pointer, executable, cwd, name):
        self.sway = sway
        self.pointer = pointer
        self.executable = executable
        self.cwd = cwd
        self.log_path = os.path.join(sway.work_dir, name + ".log")
        env = sway.client_env(os.path.join(sway.work_dir, "runtime-" + name))
        env["QT_QPA_PLATFORM"] = "wayland"
        # No sound server for the tests, and no session bus: the bell falls back.
        env["PULSE_SERVER"] = "unix:" + os.path.join(sway.work_dir, "no-sound-server")
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(sway.work_dir, "no-bus")
        self.env = env
        self.process = None
        self.con_id = None
        self.rect = None

    def start(self):
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([self.executable], cwd=self.cwd, env=self.env,
                                            stdout=log, stderr=log, stdin=subprocess.DEVNULL,
                                            start_new_session=True)
        found = wait_until(lambda: self.window("Tandolo"), 60, 0.1)
        if not found:
            self.check_running("before its window appeared")
            raise Failure("no window named Tandolo within 60 s; the program said:\n" +
                          self.output())
        self.con_id, x, y, width, height = found
        self.rect = (x, y, width, height)
        if (width, height) != CLIENT:
            raise Failure("the window's client area is %dx%d, not %dx%d" %
                          ((width, height) + CLIENT))
        return self

    def window(self, title):
        self.check_running("while the test was looking for a window")
        return self.sway.windows(self.process.pid).get(title)

    def output(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")

    def check_running(self, when):
        code = self.process.poll()
        if code is not None:
            output = self.output()
            if "platform plugin" in output and "wayland" in output:
                raise Skip("Qt's Wayland plugin is missing (qt6-wayland)")
            raise Failure("the program ended (exit %d) %s; its output:\n%s" %
                          (code, when, output))

    def shot(self):
        self.check_running("while the test was watching it")
        width, height, data = self.sway.screenshot(self.rect)
        scale = self.sway.scale
        if (width, height) != (CLIENT[0] * scale, CLIENT[1] * scale):
            raise Failure("the screenshot of the window is %dx%d, not %dx%d" %
                          (width, height, CLIENT[0] * scale, CLIENT[1] * scale))
        return Shot(width, height, data, scale)

    def click(self, x, y):
        self.check_running("before a click")
        self.pointer.click(self.rect[0] + x, self.rect[1] + y)

    def click_field(self, n):
        self.click(*centre(field_outer(n)))

    def click_control(self, rect):
        self.click(*centre(rect))

    def wait_shot(self, predicate, what, timeout=REACTION):
        holder = {}

        def check():
            holder["shot"] = self.shot()
            return predicate(holder["shot"])
        if not wait_until(check, timeout, 0.05):
            raise Failure("%s within %.0f s" % (what, timeout))
        return holder["shot"]

    def wait_box(self, title):
        found = wait_until(lambda: self.window(title), REACTION, 0.1)
        if not found:
            raise Failure("no box named %r appeared within %.0f s" % (title, REACTION))
        return found[0]

    def request_close(self):
        self.check_running("before the close request")
        self.sway.close(self.con_id)
        return time.monotonic()

    def expect_clean_exit(self, requested):
        try:
            code = self.process.wait(max(0.0, requested + REACTION - time.monotonic()))
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs %.0f s after the close request; its "
                          "windows: %s" % (REACTION, self.sway.windows(self.process.pid)))
        ended = time.monotonic() - requested
        output = "\n".join(line for line in self.output().splitlines()
                           if not line.startswith("tandolo: no event sound")).strip()
        if code != 0:
            raise Failure("after the close request the program exited with status %d; its "
                          "output:\n%s" % (code, output))
        if output:
            raise Failure("the program exited with status 0 but wrote:\n" + output)
        step("the program ended %.1f s after the close request, with status 0 and no output"
             % ended)
        return ended

    def stop(self):
        stop_process(self.process)

    def save_evidence(self, folder, name):
        """Keeps a screenshot of the whole output and the program's output."""
        os.makedirs(folder, exist_ok=True)
        shot = os.path.join(folder, name + ".png")
        try:
            run(["grim", shot], env=self.sway.client_env(os.path.join(self.sway.work_dir,
                                                                       "tools")))
            print("screenshot at failure: %s" % shot)
        except Failure:
            pass
        try:
            with open(os.path.join(folder, name + ".tree.json"), "w") as out:
                out.write(self.sway.msg("-t", "get_tree"))
        except Failure:
            pass
        log = os.path.join(folder, name + ".log")
        shutil.copyfile(self.log_path, log)
        print("program output: %s" % log)


class Board:
    """What the fields show, named by the picture files."""

    def __init__(self, program, pictures):
        self.program = program
        self.pictures = pictures

    def name(self, shot, n):
        return self.pictures.identify(shot.field_picture(n))

    def motif(self, shot, n):
        name = self.name(shot, n)
        return name if name not in (None, "Picture0.bmp") else None

    def wait_backs(self, fields):
        return self.program.wait_shot(
            lambda s: all(self.name(s, n) == "Picture0.bmp" for n in fields),
            "not all of fields %d..%d showed the back picture" % (fields[0], fields[-1]))

    def open(self, n):
        """Clicks a covered field; gives back the motif it shows."""
        self.program.click_field(n)
        shot = self.program.wait_shot(lambda s: self.motif(s, n),
                                      "field %d showed no motif after a click" % n)
        return self.motif(shot, n)

    def concealed_pair(self, fields):
        """Opens fields until a pair is known, in a turn of its own: gives back
        (first, second) with the first open and the second covered."""
        known = {}
        first = None
        for n in fields:
            motif = self.open(n)
            if first is None:
                partner = next((k for k, m in known.items() if m == motif), None)
                if partner is not None:
                    return n, partner
                first = n
            elif motif == known[first]:
                # A pair by chance: let it leave the board.
                self.program.wait_shot(lambda s, a=first, b=n: s.field_hidden(a) and
                                       s.field_hidden(b), "pair %d/%d was not taken off" %
                                       (first, n))
                del known[first]
                first = None
                continue
            else:
                partner = next((k for k, m in known.items() if m == motif), None)
                first = None
                if partner is not None:
                    # The next click covers the unequal pair and opens the partner.
                    known[n] = motif
                    self.open(partner)
                    return partner, n
            known[n] = motif
        raise Failure("no pair among fields %s" % fields)

    def open_play(self, sixteen):
        """Starts open play as a player does; gives back {field: motif}."""
        if sixteen:
            self.program.click_control(OPTION1)
        self.program.click_control(CHECK1)
        self.program.click_control(COMMAND1)
        fields = LEFT_HALF if sixteen else ALL_FIELDS
        shot = self.program.wait_shot(
            lambda s: all(self.motif(s, n) for n in fields) and
            (not sixteen or all(s.field_hidden(n) for n in RIGHT_HALF)),
            "open play did not show all %d fields face up" % len(fields))
        return {n: self.motif(shot, n) for n in fields}

    def clear_open(self, motifs, leave=0):
        """Takes pairs off an open board, leaving the given number of pairs."""
        pairs = {}
        for n, motif in motifs.items():
            pairs.setdefault(motif, []).append(n)
        if sorted(len(p) for p in pairs.values()) != [2] * len(pairs):
            raise Failure("open play shows no pairs: %s" % motifs)
        todo = sorted(pairs.values())
        for a, b in todo[:len(todo) - leave]:
            self.program.click_field(a)
            self.program.click_field(b)
            last = leave == 0 and [a, b] == todo[-1]
            if not last:
                self.program.wait_shot(lambda s, a=a, b=b: s.field_hidden(a) and
                                       s.field_hidden(b),
                                       "open pair %d/%d was not taken off" % (a, b))
        return todo[len(todo) - leave:]


# --- scenarios -------------------------------------------------------------

def play_deal_and_turn(program, board, scale):
    shot = board.wait_backs(ALL_FIELDS)
    step("the window is whole: %dx%d logical pixels, all 32 fields show the back picture"
         % CLIENT)
    controls = {"new game": COMMAND1, "parents": COMMAND2, "attempts": LABEL1,
                "hits": LABEL2, "notice": LABEL3}
    blank = [name for name, rect in controls.items() if shot.is_bare(rect)]
    if blank:
        raise Failure("controls show nothing: %s" % blank)
    if scale > 1:
        blurred = [n for n in ALL_FIELDS if not shot.sharp(field_client(n))]
        if blurred:
            raise Failure("at scale %d the pictures of fields %s are not sharp" %
                          (scale, blurred))
        step("at scale %d every picture pixel is a sharp %dx%d block of its own colour" %
             (scale, scale, scale))

    # A field opened by a real click shows its picture file exactly.
    before = shot
    program.click_field(7)
    opened = program.wait_shot(lambda s: board.motif(s, 7), "field 7 did not open on a click")
    region = opened.field_picture(7)
    motif = board.motif(opened, 7)
    if region != board.pictures.pixels[motif]:
        raise Failure("field 7 shows %s, but not pixel for pixel" % motif)
    changed = [n for n in ALL_FIELDS if n != 7 and
               opened.field_picture(n) != before.field_picture(n)]
    if changed:
        raise Failure("a click on field 7 changed fields %s too" % changed)
    if scale > 1 and not opened.sharp(field_client(7)):
        raise Failure("the opened picture is not sharp at scale %d" % scale)
    step("a real click opens field 7: its 80x80 pixels are %s's exactly, the other fields "
         "are unchanged" % motif)

    # A concealed turn: the second field counts an attempt; an unequal pair
    # is covered again about two seconds later.
    second = next(n for n in ALL_FIELDS if n != 7)
    program.click_field(second)
    clicked = time.monotonic()
    shot = program.wait_shot(lambda s: s.region(LABEL1) != opened.region(LABEL1),
                             "the attempts counter did not change on the second click")
    if board.motif(shot, second) == motif:
        program.wait_shot(lambda s: s.field_hidden(7) and s.field_hidden(second),
                          "the found pair 7/%d was not taken off" % second)
        step("fields 7 and %d were a pair and left the board after the pause" % second)
    else:
        program.wait_shot(lambda s: board.name(s, 7) == board.name(s, second) == "Picture0.bmp",
                          "the unequal pair 7/%d was not covered again" % second)
        took = time.monotonic() - clicked
        if took < 1.5:
            raise Failure("the unequal pair was covered after %.1f s, not about 2 s" % took)
        step("the unequal pair 7/%d is covered again %.1f s after the second click" %
             (second, took))


def play_open_game_to_end_box(program, board):
    motifs = board.open_play(sixteen=True)
    step("open play with 16 fields: the left half face up, the right half bare")
    board.clear_open(motifs)
    box = program.wait_box("Glückwunsch")
    step("taking the 8 pairs off brings the box Glückwunsch")
    program.sway.close(box)
    program.wait_shot(lambda s: all(s.field_hidden(n) for n in ALL_FIELDS) and
                      not program.window("Glückwunsch"),
                      "the board was not empty after the box was closed")
    step("the box closes on its close request; the board is empty, the game runs on")


def play_parents_pages(program):
    program.click_control(COMMAND2)
    for page in range(1, 5):
        title = "Hinweise für die Eltern (%d)" % page
        box = program.wait_box(title)
        others = [t for t in program.sway.windows(program.process.pid)
                  if t.startswith("Hinweise") and t != title]
        if others:
            raise Failure("while page %d is open, %s is open too" % (page, others))
        # Under the page the window takes no click.
        if page == 1:
            before = program.shot()
            program.click_field(1)
            time.sleep(0.5)
            if program.shot().field_picture(1) != before.field_picture(1):
                raise Failure("a click on field 1 under the first page opened it")
            step("under the first page a click on a field does nothing")
        program.sway.close(box)
    time.sleep(1.0)
    left = [t for t in program.sway.windows(program.process.pid) if t.startswith("Hinweise")]
    if left:
        raise Failure("after page 4 another page opened: %s" % left)
    step("the four pages come one after the other, each alone, and no fifth")


def with_program(args, sway, pointer, folder, name, body):
    """Runs body(program) on a program of its own, keeping evidence of a failure."""
    program = Program(sway, pointer, args.program, folder, name)
    try:
        program.start()
        body(program)
    except Failure:
        if args.evidence and program.process is not None:
            program.save_evidence(args.evidence, "wayland_%s_scale%d" % (name, sway.scale))
        raise
    finally:
        program.stop()


def group_play(args, sway, pointer, folder):
    pictures = PictureSet(args.pictures)

    def play(program):
        board = Board(program, pictures)
        play_deal_and_turn(program, board, sway.scale)
        play_open_game_to_end_box(program, board)
        play_parents_pages(program)
        program.expect_clean_exit(program.request_close())
    with_program(args, sway, pointer, folder, "play", play)


def close_at_parents_page(program, board):
    program.click_control(COMMAND2)
    program.wait_box("Hinweise für die Eltern (1)")
    step("the first parents' page is open")
    program.expect_clean_exit(program.request_close())


def close_at_end_box(program, board):
    board.clear_open(board.open_play(sixteen=True))
    program.wait_box("Glückwunsch")
    step("open play to the end: the box Glückwunsch is open")
    program.expect_clean_exit(program.request_close())


def close_during_pause(program, board):
    first, second = board.concealed_pair(ALL_FIELDS)
    program.click_field(second)
    clicked = time.monotonic()
    # The pair is shown just before the pause begins; a busy machine may take
    # a while to get there.
    program.wait_shot(lambda s: board.motif(s, second), "field %d did not open" % second)
    requested = program.request_close()
    time.sleep(0.5)
    shot = program.shot()
    for n in (first, second):
        if board.motif(shot, n) is None:
            raise Failure("during the pause after pair %d/%d field %d no longer shows its "
                          "motif: the close cut the pause short" % (first, second, n))
    step("close request %.1f s after the second click of pair %d/%d; the pair stays in view"
         % (requested - clicked, first, second))
    program.expect_clean_exit(requested)
    if time.monotonic() - clicked < 1.5:
        raise Failure("the program ended before the two-second pause was over")


def close_mid_game(program, board):
    while True:
        shot = program.shot()
        a, b = [n for n in ALL_FIELDS if not shot.field_hidden(n)][:2]
        first = board.open(a)
        program.click_field(b)
        shot = program.wait_shot(lambda s: board.motif(s, b), "field %d did not open" % b)
        if board.motif(shot, b) != first:
            break
        program.wait_shot(lambda s: s.field_hidden(a) and s.field_hidden(b),
                          "pair %d/%d was not taken off" % (a, b))
    step("an unequal pair %d/%d is face up, its cover-up due" % (a, b))
    program.expect_clean_exit(program.request_close())


CLOSES = [("parents' page", close_at_parents_page), ("end box", close_at_end_box),
          ("pause after a pair", close_during_pause), ("game in progress", close_mid_game)]


def group_close(args, sway, pointer, folder):
    pictures = PictureSet(args.pictures)
    for what, scenario in CLOSES:
        print("# close at: %s" % what, flush=True)

        def close(program, scenario=scenario):
            board = Board(program, pictures)
            # The first clicks wait for the dealt board on the screen.
            board.wait_backs(ALL_FIELDS)
            scenario(program, board)
        with_program(args, sway, pointer, folder, scenario.__name__, close)


GROUPS = {"play": group_play, "close": group_close}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--pointer", default="", help="the virtual pointer client")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--evidence", default="", help="folder for screenshots of failures")
    parser.add_argument("group", choices=sorted(GROUPS))
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.pictures = os.path.abspath(args.pictures)
    print("wayland %s at scale %d" % (args.group, args.scale), flush=True)
    temp = tempfile.mkdtemp(prefix="tandolo-wayland-")
    try:
        folder = os.path.join(temp, "play")
        os.makedirs(folder)
        copy_pictures(args.pictures, folder)
        with Sway(temp, args.scale) as sway:
            pointer = Pointer(sway, args.pointer)
            try:
                GROUPS[args.group](args, sway, pointer, folder)
            finally:
                pointer.stop()
    except Skip as skip:
        print("skipped: %s" % skip)
        return SKIPPED
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    except Exception:  # a fault of the test itself; show where
        traceback.print_exc()
        return 1
    finally:
        shutil.rmtree(temp, ignore_errors=True)
    print("passed: wayland %s at scale %d" % (args.group, args.scale))
    return 0


if __name__ == "__main__":
    sys.exit(main())
