"""A private headless sway, the Wayland display of the real-display tests.

sway refuses to run as root; as root it runs as nobody, who exists on every
Debian system, while the programs, grim and the pointer client reach it as the
user running the test. Clicks come from our own virtual pointer client, so a
program gets them from the compositor as from a mouse; screenshots are grim's,
at the output's scale, read in logical pixels. Close requests are sway's own
(kill), the same a title bar's close button makes. Windows are named by sway's
container ids. It has the methods of an XServer that Program and Stage use.
"""

import json
import os
import pwd
import re

from .display import Display
from .processes import (Failure, LineHelper, Skip, need_tools, run_tool, start_process,
                        stop_process, wait_until, wayland_client_env)
from .screen import Shot

# The output in logical pixels; at scale 2 its mode is twice as large.
LAYOUT = (800, 600)
# Where the pointer rests between clicks: off the window, so that neither the
# cursor nor a hover look shows in a screenshot.
PARK = (2, 2)


def unprivileged_user():
    """(uid, gid) of nobody when running as root, else None: run as we are."""
    if os.geteuid() != 0:
        return None
    entry = pwd.getpwnam("nobody")
    return entry.pw_uid, entry.pw_gid


class ScaledShot(Shot):
    """Pixels grim took at the output's scale, read in logical pixels: each is the
    top-left device pixel of its scale x scale block."""

    def __init__(self, data, width, height, scale, origin=(0, 0)):
        super().__init__(data, width, height, origin)
        self.scale = scale

    def pixel(self, x, y):
        ox, oy = self.origin
        s = self.scale
        offset = ((oy + y) * s * self.width + (ox + x) * s) * 3
        return tuple(self.data[offset:offset + 3])

    def region(self, rect):
        left, top, width, height = rect
        ox, oy = self.origin
        s = self.scale
        rows = []
        for y in range(top + oy, top + oy + height):
            offset = (y * s * self.width + (left + ox) * s) * 3
            row = self.data[offset:offset + width * s * 3]
            rows.append(row if s == 1 else
                        b"".join(row[i:i + 3] for i in range(0, len(row), 3 * s)))
        return b"".join(rows)

    def sharp(self, rect):
        """Whether every logical pixel of the rectangle is a block of one colour."""
        left, top, width, height = rect
        ox, oy = self.origin
        s = self.scale
        begin, end = (left + ox) * s * 3, (left + ox + width) * s * 3
        for y in range((top + oy) * s, (top + oy + height) * s):
            row = self.data[y * self.width * 3 + begin:y * self.width * 3 + end]
            first = (y - y % s) * self.width * 3
            reference = self.data[first + begin:first + end]
            for i in range(0, len(row), 3 * s):
                if row[i:i + 3 * s] != row[i:i + 3] * s or row[i:i + 3] != reference[i:i + 3]:
                    return False
        return True


class Sway(Display):
    """A headless sway of 800 x 600 logical pixels (or size) at the given scale,
    stopped on leaving the with block; pointer is the virtual pointer client's
    executable, None where nothing is clicked.
    Nested on an X server (nest_on, an Xorg without a window manager) it runs in
    a window of that server's whole screen, at scale 1, and passes the server's
    touches on to its clients."""

    platform = "wayland"

    def __init__(self, work_dir, scale, pointer, float_app_id, nest_on=None, size=None):
        self.work_dir = work_dir
        self.scale = scale
        self.nest_on = nest_on
        if nest_on is not None:
            size = (nest_on.width, nest_on.height)
        self.width, self.height = size or LAYOUT
        self.output = "HEADLESS-1" if nest_on is None else "X11-1"
        self.pointer_executable = pointer
        self.float_app_id = float_app_id
        self.runtime = os.path.join(work_dir, "sway")
        self.log_path = os.path.join(work_dir, "sway.log")
        self.process = None
        self.pointer = None
        self.socket = None
        self.ipc = None

    def __enter__(self):
        need_tools("sway", "swaymsg", "grim", packages="sway, grim")
        if self.pointer_executable is not None and (
                not self.pointer_executable or not os.path.exists(self.pointer_executable)):
            raise Skip("the virtual pointer client was not built (libwayland-dev, "
                       "libwayland-bin)")
        os.makedirs(self.runtime, mode=0o700)
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as out:
            out.write("xwayland disable\n"
                      "output %s mode %dx%d scale %d position 0 0\n"
                      "default_border none\ndefault_floating_border none\n"
                      "for_window [app_id=\"%s\"] floating enable\n"
                      % (self.output, self.width * self.scale, self.height * self.scale,
                         self.scale, self.float_app_id))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime,
               "XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless",
               "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1", "LC_ALL": "C.UTF-8"}
        if self.nest_on is not None:
            env.update({"WLR_BACKENDS": "x11", "DISPLAY": self.nest_on.display})
        command = ["sway", "-c", config]
        user = unprivileged_user()
        if user is not None:
            # The user may pass through the test's folder to its own, no more.
            os.chmod(self.work_dir, 0o711)
            os.chown(self.runtime, *user)
            os.chown(config, *user)
            command = ["setpriv", "--reuid=%d" % user[0], "--regid=%d" % user[1],
                       "--clear-groups"] + command
        self.process = start_process(command, env=env, log_path=self.log_path)
        try:
            if not wait_until(self.started, 20, 0.1):
                raise Failure("sway did not start within 20 s: " + self.log_text())
            outputs = json.loads(self.msg("-t", "get_outputs"))
            if not outputs or outputs[0]["rect"]["width"] != self.width or \
                    outputs[0]["scale"] != self.scale:
                raise Failure("sway's output is not %dx%d at scale %d: %s" %
                              (self.width, self.height, self.scale, outputs))
            if self.pointer_executable is not None:
                self.pointer = LineHelper([self.pointer_executable, str(self.width),
                                           str(self.height)], self.env(), "the virtual pointer")
                self.pointer.ask("move %d %d" % PARK)
        except BaseException:
            self.stop()
            raise
        return self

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
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")[-3000:]

    def stop(self):
        if self.pointer is not None:
            self.pointer.stop()
            self.pointer = None
        stop_process(self.process)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def env(self):
        """Environment of a client: a runtime folder of the tools' own, sway's socket
        by its path, no X display."""
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        runtime = os.path.join(self.work_dir, "tools")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": self.socket})
        return wayland_client_env(env)

    def msg(self, *arguments):
        return run_tool(["swaymsg", "-s", self.ipc] + list(arguments), env=self.env()).decode()

    # --- windows -----------------------------------------------------------

    def _windows(self):
        """[(con id, title, pid, (x, y), (width, height))] of the visible windows."""
        found = []

        def walk(node):
            if node.get("pid") and node.get("visible", True):
                rect, inner = node["rect"], node["window_rect"]
                found.append((node["id"], node.get("name") or "", node["pid"],
                              (rect["x"] + inner["x"], rect["y"] + inner["y"]),
                              (inner["width"], inner["height"])))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.msg("-t", "get_tree")))
        return found

    def windows_named(self, pattern):
        return [str(w[0]) for w in self._windows() if re.search(pattern, w[1])]

    def _window(self, window):
        for w in self._windows():
            if str(w[0]) == window:
                return w
        raise Failure("window %s is gone" % window)

    def geometry(self, window):
        """The window's client area in logical pixels: ((left, top), (width, height))."""
        return self._window(window)[3:]

    def window_name(self, window):
        return self._window(window)[1]

    def window_pid(self, window):
        return self._window(window)[2]

    # --- input and output --------------------------------------------------

    def screenshot(self, origin=(0, 0)):
        """The layout from origin to its bottom-right corner now, read from origin."""
        x, y = origin
        data = run_tool(["grim", "-t", "ppm", "-g", "%d,%d %dx%d" %
                         (x, y, self.width - x, self.height - y), "-"], env=self.env())
        # P6, width, height, maximum, each followed by one blank.
        parts = data.split(maxsplit=4)
        if parts[0] != b"P6" or int(parts[3]) != 255:
            raise Failure("grim gave no 8-bit PPM picture")
        return ScaledShot(parts[4], int(parts[1]), int(parts[2]), self.scale)

    def click(self, x, y):
        """A click at logical pixel (x, y); the pointer then rests off the windows."""
        self.pointer.ask("click %d %d" % (x, y))
        self.pointer.ask("move %d %d" % PARK)

    def fingers(self):
        """The touch screen of the X server sway runs on; its pixels are sway's."""
        if self.nest_on is None:
            raise Failure("a headless sway has no touch screen")
        return self.nest_on

    def finger_down(self, finger, x, y):
        self.fingers().finger_down(finger, x, y)

    def finger_move(self, finger, x, y):
        self.fingers().finger_move(finger, x, y)

    def finger_up(self, finger, x, y):
        self.fingers().finger_up(finger, x, y)

    def tap(self, x, y, finger=0):
        self.fingers().tap(x, y, finger)

    def press_keys(self, window, keys):
        """Keys through the X server sway runs on, which passes them to the window
        that has sway's focus (xdotool key names)."""
        run_tool(["xdotool", "key"] + list(keys), env=self.fingers().env())

    def request_close(self, window):
        """The compositor's close request for a window."""
        self.msg("[con_id=%s]" % window, "kill")

    def keep_evidence(self, path):
        """sway's tree of windows, beside the screenshot of a failure."""
        with open(path + ".tree.json", "w") as out:
            out.write(self.msg("-t", "get_tree"))
