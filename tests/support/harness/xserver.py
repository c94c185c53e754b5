"""A private Xvfb display and what a user does on it: windows found by their title,
clicks and keys through xdotool, screenshots through ImageMagick's import, and
close requests as a window manager sends them."""

import ctypes
import ctypes.util
import os
import re
import select
import subprocess
import time

from .display import Display
from .processes import Failure, need_tools, run_tool, start_process, stop_process, wait_until
from .screen import Shot

SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768


class XServer(Display):
    """A private Xvfb display of 1024 x 768 pixels, stopped on leaving the with block.

    Programs find it through env(); platform is the Qt platform plugin that draws on
    it. Windows are named by xdotool's window ids (decimal strings).
    """

    platform = "xcb"

    def __init__(self, work_dir, window_manager=False):
        self.work_dir = work_dir
        self.width = SCREEN_WIDTH
        self.height = SCREEN_HEIGHT
        self.window_manager = window_manager
        self.process = None
        self.manager = None
        self.display = None

    def __enter__(self):
        need_tools("Xvfb", "xdotool", "xwininfo", "import", "convert",
                   packages="xvfb, xdotool, x11-utils, imagemagick")
        self.start_server(["Xvfb", "-screen", "0", "%dx%dx24" % (self.width, self.height),
                           "-nolisten", "tcp", "-noreset"], "Xvfb", self.log_path())
        self.start_window_manager(self.work_dir)
        return self

    def start_window_manager(self, folder):
        """With window_manager, openbox on the display, as a desktop has a window
        manager that frames windows and honours full-screen and maximise
        requests; its home and log in folder."""
        if not self.window_manager:
            return
        try:
            need_tools("openbox", packages="openbox")
            home = os.path.join(folder, "openbox-home")
            os.makedirs(home)
            env = self.env()
            env["HOME"] = home
            self.manager = start_process(["openbox", "--sm-disable"], env=env,
                                         log_path=os.path.join(folder, "openbox.log"))
            if not wait_until(self._managed, 20, 0.1):
                raise Failure("openbox did not take the screen within 20 s")
        except BaseException:
            self.stop()
            raise

    def _managed(self):
        """Whether a window manager supporting the EWMH has said so on the root."""
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                env=self.env(), capture_output=True, timeout=10, check=False)
        return b"window id" in result.stdout

    def start_server(self, command, name, output_path):
        """Starts the X server's command, which reports its display through
        -displayfd, and keeps the display; a server that reports none is stopped."""
        read_end, write_end = os.pipe()
        try:
            self.process = start_process(command + ["-displayfd", str(write_end)],
                                         log_path=output_path, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        try:
            text = b""
            deadline = time.monotonic() + 30
            while not text.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(remaining, 0))
                if not ready:
                    raise Failure("%s did not report a display within 30 s" % name)
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise Failure("%s stopped before it reported a display: %s" %
                                  (name, self.log_text()[-2000:]))
                text += chunk
            self.display = ":" + text.decode().strip()
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)

    def log_path(self):
        return os.path.join(self.work_dir, "xvfb.log")

    def log_text(self):
        with open(self.log_path(), "rb") as log:
            return log.read().decode(errors="replace")

    def stop(self):
        stop_process(self.manager)
        self.manager = None
        stop_process(self.process)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def env(self):
        """The environment of a client of this display alone."""
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        return env

    # --- windows -----------------------------------------------------------

    def windows_named(self, pattern):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                                env=self.env(), capture_output=True, timeout=10, check=False)
        return result.stdout.decode().split()

    def geometry(self, window):
        """The window's client area: ((left, top) on the screen, (width, height))."""
        text = run_tool(["xwininfo", "-id", window], env=self.env()).decode(errors="replace")
        info = {}
        for line in text.splitlines():
            key, _, value = line.strip().partition(":")
            value = value.strip()
            if value.lstrip("-").isdigit():
                info[key] = int(value)
        return ((info["Absolute upper-left X"], info["Absolute upper-left Y"]),
                (info["Width"], info["Height"]))

    def window_name(self, window):
        return run_tool(["xdotool", "getwindowname", window], env=self.env()).decode().strip()

    def window_pid(self, window):
        """The process that owns the window, as it told the window system."""
        return int(run_tool(["xdotool", "getwindowpid", window], env=self.env()).decode())

    # --- input and output --------------------------------------------------

    def screenshot(self, origin=(0, 0)):
        """The whole screen now, read from the given origin."""
        data = run_tool(["import", "-window", "root", "-depth", "8", "rgb:-"], env=self.env())
        if len(data) != self.width * self.height * 3:
            raise Failure("screenshot has %d bytes, not %d" %
                          (len(data), self.width * self.height * 3))
        return Shot(data, self.width, self.height, origin)

    def click(self, x, y):
        """A click of the left mouse button at screen pixel (x, y)."""
        run_tool(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"],
                 env=self.env())

    def press_keys(self, window, keys):
        """Gives the window the keyboard focus and presses the keys one after another
        (xdotool key names such as "Tab", "shift+Tab", "space", "alt+f")."""
        run_tool(["xdotool", "windowfocus", "--sync", window], env=self.env())
        run_tool(["xdotool", "key", "--clearmodifiers"] + list(keys), env=self.env())

    def type_text(self, window, text):
        """Gives the window the keyboard focus and types the text."""
        run_tool(["xdotool", "windowfocus", "--sync", window], env=self.env())
        run_tool(["xdotool", "type", "--delay", "20", text], env=self.env())

    def request_close(self, window):
        """Asks a window to close as a window manager does for its close button.

        Sends the WM_PROTOCOLS client message WM_DELETE_WINDOW, which the window
        must have named among its protocols; the program decides what to do with
        it (xdotool windowclose would destroy the window instead).
        """
        xlib = _xlib()
        display = xlib.XOpenDisplay(self.display.encode())
        if not display:
            raise Failure("cannot open display %s" % self.display)
        try:
            window_id = int(window, 0)
            protocols = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
            delete = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            atoms = ctypes.POINTER(ctypes.c_ulong)()
            count = ctypes.c_int(0)
            named = []
            if xlib.XGetWMProtocols(display, window_id, ctypes.byref(atoms),
                                    ctypes.byref(count)):
                named = [atoms[i] for i in range(count.value)]
                xlib.XFree(atoms)
            if delete not in named:
                raise Failure("window %s does not take WM_DELETE_WINDOW requests" % window)
            event = _XEvent()
            event.xclient.type = _CLIENT_MESSAGE
            event.xclient.window = window_id
            event.xclient.message_type = protocols
            event.xclient.format = 32
            event.xclient.data[0] = delete
            event.xclient.data[1] = _CURRENT_TIME
            if not xlib.XSendEvent(display, window_id, 0, _NO_EVENT_MASK, ctypes.byref(event)):
                raise Failure("XSendEvent refused the close request for window %s" % window)
            xlib.XSync(display, 0)
        finally:
            xlib.XCloseDisplay(display)


class MapWatcher:
    """Tells when the next top-level window is mapped on the display, via xev."""

    def __init__(self, xserver):
        need_tools("xev", "stdbuf", packages="x11-utils, coreutils")
        self.process = start_process(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                                     env=xserver.env(), stdout=subprocess.PIPE)
        self.buffer = b""
        # xev prints its own window's events too; wait until it is listening.
        time.sleep(0.3)
        self.drain()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def drain(self):
        """Forgets every event so far."""
        while select.select([self.process.stdout], [], [], 0)[0]:
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                break
        self.buffer = b""

    def wait_map(self, timeout, check):
        """time.monotonic() when a window not override-redirect was mapped; check() is
        called while waiting."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready = select.select([self.process.stdout], [], [], 0.05)[0]
            check()
            if not ready:
                continue
            self.buffer += os.read(self.process.stdout.fileno(), 65536)
            for match in re.finditer(rb"MapNotify event.*?override (\w+)", self.buffer, re.S):
                if match.group(1) == b"NO":
                    return time.monotonic()
        raise Failure("no window was mapped within %d s" % timeout)

    def stop(self):
        stop_process(self.process)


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
