"""Drives the real Tandolo program on a private Xvfb display.

Starts Xvfb and the program, finds the window, clicks at places of the window
layout with xdotool and reads the screen with ImageMagick's import. Used by the
end-to-end tests and by the benchmarks. Standard library only.
"""

import ctypes
import ctypes.util
import hashlib
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768

CLIENT_WIDTH = 719
CLIENT_HEIGHT = 438

# Column and row (1-based) of each field: the left half in 2 x 2 blocks, the
# right half the left half turned by half a turn about the board's centre.
FIELD_CELLS = {
    1: (1, 1), 2: (2, 1), 3: (1, 2), 4: (2, 2),
    5: (3, 1), 6: (4, 1), 7: (3, 2), 8: (4, 2),
    9: (1, 3), 10: (2, 3), 11: (1, 4), 12: (2, 4),
    13: (3, 3), 14: (4, 3), 15: (3, 4), 16: (4, 4),
    17: (8, 4), 18: (7, 4), 19: (8, 3), 20: (7, 3),
    21: (6, 4), 22: (5, 4), 23: (6, 3), 24: (5, 3),
    25: (8, 2), 26: (7, 2), 27: (8, 1), 28: (7, 1),
    29: (6, 2), 30: (5, 2), 31: (6, 1), 32: (5, 1),
}

LEFT_HALF = list(range(1, 17))
RIGHT_HALF = list(range(17, 33))
ALL_FIELDS = list(range(1, 33))

# Controls: left, top, width, height in client pixels.
COMMAND1 = (8, 368, 89, 57)     # new game
COMMAND2 = (608, 400, 97, 25)   # parents' pages
CHECK1 = (328, 368, 121, 13)    # "offenes Spiel"
OPTION1 = (160, 368, 73, 17)    # "16 Felder"
OPTION2 = (240, 368, 65, 17)    # "32 Felder"
LABEL1 = (472, 368, 97, 17)     # "Versuche:"
LABEL2 = (608, 368, 97, 17)     # "Treffer:"
LABEL3 = (160, 408, 377, 17)    # version notice

# A spot of bare window background, left of field 1.
BACKGROUND_SPOT = (3, 40)

PICTURE_SIZE = 80
BORDER = 2
MOTIF_LETTERS = "abcdefghijklmnopqrstuvwxyz"
PICTURE_NAMES = ["Picture0.bmp"] + ["Picture%s.bmp" % c for c in MOTIF_LETTERS]


class Failure(Exception):
    """A check failed; the message says what was seen."""


class Skip(Exception):
    """The scenario cannot run here; the message says why."""


def field_outer(n):
    column, row = FIELD_CELLS[n]
    return (8 + 88 * (column - 1), 8 + 88 * (row - 1), 84, 84)


def field_client(n):
    left, top, _, _ = field_outer(n)
    return (left + BORDER, top + BORDER, PICTURE_SIZE, PICTURE_SIZE)


def centre(rect):
    left, top, width, height = rect
    return (left + width // 2, top + height // 2)


def run(command, env=None, timeout=30, stdin_bytes=None):
    """Runs a helper tool and gives back its standard output."""
    try:
        result = subprocess.run(command, env=env, input=stdin_bytes, capture_output=True,
                                timeout=timeout, check=False)
    except subprocess.TimeoutExpired as error:
        raise Failure("%s did not finish within %s s" % (command[0], timeout)) from error
    if result.returncode != 0:
        raise Failure("%s failed (exit %d): %s" % (" ".join(command), result.returncode,
                                                  result.stderr.decode(errors="replace").strip()))
    return result.stdout


def wait_until(predicate, timeout, interval=0.05):
    """Polls predicate until it gives a true value or timeout seconds pass."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return value
        time.sleep(interval)


class PictureSet:
    """The back picture and the 26 motifs of a folder, decoded to RGB."""

    def __init__(self, folder):
        self.folder = folder
        paths = [os.path.join(folder, name) for name in PICTURE_NAMES]
        for path in paths:
            if not os.path.isfile(path):
                raise Failure("picture set incomplete: %s is missing" % path)
        # One run of each tool for all 27 files: a run costs a tenth of a second.
        sizes = run(["identify", "-format", "%w %h\n"] + paths).decode().split("\n")
        for path, size in zip(paths, sizes):
            if size != "%d %d" % (PICTURE_SIZE, PICTURE_SIZE):
                raise Failure("%s is %s pixels, not 80 x 80" % (path, size))
        data = run(["convert"] + paths + ["-depth", "8", "rgb:-"])
        length = PICTURE_SIZE * PICTURE_SIZE * 3
        if len(data) != length * len(paths):
            raise Failure("convert gave %d bytes for %d pictures" % (len(data), len(paths)))
        self.pixels = {name: data[i * length:(i + 1) * length]
                       for i, name in enumerate(PICTURE_NAMES)}

    def identify(self, region):
        """The picture name whose pixels the 80 x 80 region shows, or None."""
        for name, pixels in self.pixels.items():
            if region == pixels:
                return name
        # Allow a tiny difference, in case the display rounds colours; the first
        # row rules out most pictures cheaply.
        row = PICTURE_SIZE * 3
        for name, pixels in self.pixels.items():
            if (mean_difference(region[:row], pixels[:row]) < 8.0 and
                    mean_difference(region, pixels) < 1.0):
                return name
        return None


def mean_difference(first, second):
    if len(first) != len(second):
        return 255.0
    total = sum(abs(a - b) for a, b in zip(first, second))
    return total / len(first)


def digest(data):
    return hashlib.sha1(data).hexdigest()[:12]


class Shot:
    """One screenshot of the root window, read through the program's client origin."""

    def __init__(self, data, origin):
        self.data = data
        self.origin = origin

    def pixel(self, x, y):
        """RGB of client pixel (x, y)."""
        ox, oy = self.origin
        offset = ((oy + y) * SCREEN_WIDTH + ox + x) * 3
        return tuple(self.data[offset:offset + 3])

    def region(self, rect):
        """RGB bytes of a client rectangle, row by row."""
        left, top, width, height = rect
        ox, oy = self.origin
        rows = []
        for y in range(top + oy, top + oy + height):
            offset = (y * SCREEN_WIDTH + left + ox) * 3
            rows.append(self.data[offset:offset + width * 3])
        return b"".join(rows)

    def background(self):
        return self.pixel(*BACKGROUND_SPOT)

    def is_bare(self, rect):
        """True when the rectangle shows nothing but window background."""
        return self.region(rect) == bytes(self.background()) * (rect[2] * rect[3])

    def field_hidden(self, n):
        return self.is_bare(field_outer(n))

    def field_picture(self, n):
        """The 80 x 80 pixels of field n's client area with its border on."""
        return self.region(field_client(n))

    def field_picture_borderless(self, n):
        """The 80 x 80 pixels at field n's top-left, where a borderless field draws."""
        left, top, _, _ = field_outer(n)
        return self.region((left, top, PICTURE_SIZE, PICTURE_SIZE))

    def save_png(self, path, env):
        run(["convert", "-size", "%dx%d" % (SCREEN_WIDTH, SCREEN_HEIGHT), "-depth", "8",
             "rgb:-", "png:" + path], env=env, stdin_bytes=self.data)


class XServer:
    """A private Xvfb display, stopped on leaving the with block."""

    def __init__(self, work_dir, screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        self.work_dir = work_dir
        self.screen = screen
        self.process = None
        self.display = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.work_dir, "xvfb.log"), "wb")
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 "%dx%dx24" % self.screen, "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=log, stderr=log, stdin=subprocess.DEVNULL,
                start_new_session=True)
        finally:
            os.close(write_end)
            log.close()
        try:
            text = b""
            deadline = time.monotonic() + 30
            while not text.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(remaining, 0))
                if not ready:
                    raise Failure("Xvfb did not report a display within 30 s")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise Failure("Xvfb stopped before it reported a display: " +
                                  self.log_text())
                text += chunk
            self.display = ":" + text.decode().strip()
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)
        return self

    def __exit__(self, *exc):
        self.stop()

    def log_text(self):
        with open(os.path.join(self.work_dir, "xvfb.log"), "rb") as log:
            return log.read().decode(errors="replace")

    def stop(self):
        stop_process(self.process)

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        return env


def stop_process(process, grace=5):
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


class Program:
    """The program under test, started in a folder of the test's choice."""

    def __init__(self, xserver, executable, cwd, log_name="program.log", arguments=()):
        self.xserver = xserver
        self.executable = executable
        self.arguments = list(arguments)
        self.cwd = cwd
        self.log_path = os.path.join(xserver.work_dir, log_name)
        self.process = None
        self.started = None
        self.window_id = None
        self.origin = None
        self.size = None

    def env(self):
        env = self.xserver.env()
        env["QT_QPA_PLATFORM"] = "xcb"
        runtime = os.path.join(self.xserver.work_dir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        # No sound through the desktop's sound server, and none started for a
        # test: a test that wants sound names a server of its own.
        env.setdefault("PULSE_SERVER", "unix:" + os.path.join(runtime, "no-sound-server"))
        return env

    def start(self):
        log = open(self.log_path, "wb")
        try:
            self.started = time.monotonic()
            self.process = subprocess.Popen(
                [self.executable] + self.arguments, cwd=self.cwd, env=self.env(), stdout=log,
                stderr=log, stdin=subprocess.DEVNULL, start_new_session=True)
        finally:
            log.close()
        return self

    def output(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")

    def check_running(self, when):
        code = self.process.poll()
        if code is not None:
            raise Failure("the program ended (exit %d) %s; its output:\n%s" %
                          (code, when, self.output()))

    def find_window(self, timeout=60, interval=0.05):
        """Waits for the visible window titled Tandolo; returns seconds since start."""
        found = find_windows(self.xserver.env(), "^Tandolo$", timeout, interval,
                             lambda: self.check_running("before its window appeared"))
        if not found:
            raise Failure("no visible window named Tandolo within %d s" % timeout)
        elapsed = time.monotonic() - self.started
        self.window_id = found[0]
        info = window_info(self.xserver.env(), self.window_id)
        self.origin = (info["Absolute upper-left X"], info["Absolute upper-left Y"])
        self.size = (info["Width"], info["Height"])
        return elapsed

    def shot(self):
        self.check_running("while the test was watching it")
        data = run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                   env=self.xserver.env())
        if len(data) != SCREEN_WIDTH * SCREEN_HEIGHT * 3:
            raise Failure("screenshot has %d bytes, not %d" %
                          (len(data), SCREEN_WIDTH * SCREEN_HEIGHT * 3))
        return Shot(data, self.origin)

    def click(self, x, y):
        """Clicks at client pixel (x, y)."""
        self.check_running("before a click")
        ox, oy = self.origin
        run(["xdotool", "mousemove", "--sync", str(ox + x), str(oy + y), "click", "1"],
            env=self.xserver.env())

    def click_control(self, rect):
        self.click(*centre(rect))

    def click_field(self, n):
        self.click(*centre(field_outer(n)))

    def stop(self):
        stop_process(self.process)

    def cpu_seconds(self):
        """utime + stime of the program so far."""
        with open("/proc/%d/stat" % self.process.pid) as stat:
            parts = stat.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(parts[11]) + int(parts[12])) / ticks

    def peak_memory_kib(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise Failure("no VmHWM in /proc/%d/status" % self.process.pid)


def find_windows(env, pattern, timeout, interval=0.05, while_waiting=None):
    """Ids of visible windows whose name matches pattern, polled up to timeout."""
    def search():
        if while_waiting is not None:
            while_waiting()
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                                env=env, capture_output=True, timeout=10, check=False)
        return [line for line in result.stdout.decode().split()]
    return wait_until(search, timeout, interval)


def window_info(env, window_id):
    text = run(["xwininfo", "-id", window_id], env=env).decode(errors="replace")
    info = {}
    for line in text.splitlines():
        key, _, value = line.strip().partition(":")
        value = value.strip()
        if value.lstrip("-").isdigit():
            info[key] = int(value)
    return info


def press_keys(env, window_id, keys):
    """Gives the window the keyboard focus and presses the keys one after another
    (xdotool key names such as "Tab", "shift+Tab", "space")."""
    run(["xdotool", "windowfocus", "--sync", window_id], env=env)
    run(["xdotool", "key", "--clearmodifiers"] + list(keys), env=env)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    # Xlib's XEvent is 24 longs whatever the kind of event.
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_NO_EVENT_MASK = 0
_CURRENT_TIME = 0


def _xlib():
    name = ctypes.util.find_library("X11")
    if name is None:
        raise Failure("libX11 not found; it is needed to send a close request")
    xlib = ctypes.CDLL(name)
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetWMProtocols.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                     ctypes.POINTER(ctypes.c_int)]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return xlib


def request_close(env, window_id):
    """Asks a window to close as a window manager does for its close button.

    Sends the WM_PROTOCOLS client message WM_DELETE_WINDOW, which the window
    must have named among its protocols; the program decides what to do with
    it (xdotool windowclose would destroy the window instead).
    """
    xlib = _xlib()
    display = xlib.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        raise Failure("cannot open display %s" % env["DISPLAY"])
    try:
        window = int(window_id, 0)
        protocols = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        delete = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        atoms = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_int(0)
        named = []
        if xlib.XGetWMProtocols(display, window, ctypes.byref(atoms), ctypes.byref(count)):
            named = [atoms[i] for i in range(count.value)]
            xlib.XFree(atoms)
        if delete not in named:
            raise Failure("window %s does not take WM_DELETE_WINDOW requests" % window_id)
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = protocols
        event.xclient.format = 32
        event.xclient.data[0] = delete
        event.xclient.data[1] = _CURRENT_TIME
        if not xlib.XSendEvent(display, window, 0, _NO_EVENT_MASK, ctypes.byref(event)):
            raise Failure("XSendEvent refused the close request for window %s" % window_id)
        xlib.XSync(display, 0)
    finally:
        xlib.XCloseDisplay(display)


def press_return(env, window_id):
    """Gives the window the keyboard focus and presses Return."""
    press_keys(env, window_id, ["Return"])


class Session:
    """A temporary folder, a private display and the program started in that folder.

    prepare(folder) fills the folder before the program starts; the program
    runs with the folder as its current directory.
    """

    def __init__(self, executable, prepare=None, name="session", keep_dir=None):
        self.executable = executable
        self.prepare = prepare
        self.name = name
        self.keep_dir = keep_dir
        self.temp = None
        self.xserver = None
        self.program = None

    def __enter__(self):
        self.temp = tempfile.mkdtemp(prefix="tandolo-e2e-")
        self.folder = os.path.join(self.temp, "play")
        os.makedirs(self.folder)
        if self.prepare is not None:
            self.prepare(self.folder)
        try:
            self.xserver = XServer(self.temp).__enter__()
            self.program = Program(self.xserver, self.executable, self.folder).start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        try:
            if exc_type is not None and self.program is not None and self.keep_dir:
                self.save_evidence()
            if self.program is not None:
                self.program.stop()
        finally:
            if self.xserver is not None:
                self.xserver.stop()
            shutil.rmtree(self.temp, ignore_errors=True)

    def save_evidence(self):
        """Keeps a screenshot and the program's output for a failed check."""
        os.makedirs(self.keep_dir, exist_ok=True)
        try:
            if self.program.process.poll() is None and self.program.origin is not None:
                shot = self.program.shot()
                path = os.path.join(self.keep_dir, self.name + ".png")
                shot.save_png(path, self.xserver.env())
                print("screenshot at failure: %s" % path)
        except Failure:
            pass
        log = os.path.join(self.keep_dir, self.name + ".log")
        shutil.copyfile(self.program.log_path, log)
        print("program output: %s" % log)


def copy_pictures(source, target, names=PICTURE_NAMES):
    for name in names:
        shutil.copyfile(os.path.join(source, name), os.path.join(target, name))
