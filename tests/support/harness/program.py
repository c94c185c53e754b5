"""A program under test, started on a display in a folder of the test's choice and
ended as a user ends it."""

import os
import subprocess
import time

from .board import centre, field_outer
from .processes import Failure, Skip, start_process, step, stop_process
from .usage import peak_memory_kib, run_time_seconds


class Program:
    """One program on a display (an XServer, or anything with the same methods).

    It runs with cwd as its current folder. Without a sound server it gets the
    address of none, so it never plays through the desktop's; with home it gets
    that home folder and none of the desktop's folder or theme settings; env adds
    variables of the test's own.
    """

    def __init__(self, display, executable, cwd, arguments=(), log_name="program.log",
                 sound=None, home=None, env=None):
        self.display = display
        self.executable = executable
        self.arguments = list(arguments)
        self.cwd = cwd
        self.sound = sound
        self.home = home
        self.extra_env = dict(env or {})
        self.log_path = os.path.join(display.work_dir, log_name)
        self.process = None
        self.started = None
        self.window_id = None
        self.origin = None
        self.size = None

    def env(self):
        env = self.display.env()
        env["QT_QPA_PLATFORM"] = self.display.platform
        runtime = os.path.join(self.display.work_dir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        if self.sound is not None:
            env.update(self.sound.client)
        else:
            env["PULSE_SERVER"] = "unix:" + os.path.join(runtime, "no-sound-server")
        if self.home is not None:
            for key in list(env):
                if key.startswith("QT_QPA_PLATFORMTHEME") or \
                        key in ("XDG_CONFIG_HOME", "XDG_PICTURES_DIR"):
                    del env[key]
            env["HOME"] = self.home
        env.update(self.extra_env)
        return env

    def start(self):
        self.started = time.monotonic()
        self.process = start_process([self.executable] + self.arguments, cwd=self.cwd,
                                     env=self.env(), log_path=self.log_path)
        return self

    def output(self):
        """What the program wrote to its standard output and error so far."""
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")

    def check_running(self, when):
        code = self.process.poll()
        if code is not None:
            output = self.output()
            if "Could not find the Qt platform plugin" in output:
                raise Skip("Qt's platform plugin %r is not installed" % self.display.platform)
            raise Failure("the program ended (exit %d) %s; its output:\n%s" %
                          (code, when, output))

    def find_window(self, title="^Tandolo$", timeout=60, interval=0.05):
        """Waits for the program's visible window of that title; gives the seconds
        since the start and keeps the window's id, client origin and size."""
        self.window_id = self.display.wait_window(
            title, timeout, lambda: self.check_running("before its window appeared"),
            interval)
        elapsed = time.monotonic() - self.started
        self.origin, self.size = self.display.geometry(self.window_id)
        return elapsed

    def shot(self):
        """A screenshot read from the window's client area."""
        self.check_running("while the test was watching it")
        return self.display.screenshot(self.origin)

    def click(self, x, y):
        """Clicks at client pixel (x, y)."""
        self.check_running("before a click")
        ox, oy = self.origin
        self.display.click(ox + x, oy + y)

    def click_control(self, rect):
        self.click(*centre(rect))

    def click_field(self, n):
        self.click(*centre(field_outer(n)))

    def press_keys(self, keys):
        self.display.press_keys(self.window_id, keys)

    def request_close(self):
        """Asks the window to close, as a window manager's close button does; gives the
        time of the request."""
        self.check_running("before the close request")
        self.display.request_close(self.window_id)
        return time.monotonic()

    def wait_end(self, since, timeout):
        """Waits for the program to end by itself; gives its exit status and the seconds
        from `since`. Still running after timeout seconds from `since` is a failure."""
        try:
            code = self.process.wait(max(0.0, since + timeout - time.monotonic()))
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs %.0f s after it was asked to close" %
                          timeout) from None
        return code, time.monotonic() - since

    def close_as_user(self, timeout):
        """Closes the window as a user does and waits for the program to end: its exit
        status and how long it took."""
        return self.wait_end(self.request_close(), timeout)

    def stop(self):
        stop_process(self.process)

    def peak_memory_kib(self):
        return peak_memory_kib(self.process.pid)

    def run_time_seconds(self):
        return run_time_seconds(self.process.pid)


# The tests give programs no sound server, so the bell says once that it falls back
# to the window system's bell; the one line a clean end may have.
FALLBACK_LINE = "tandolo: no event sound"


def expect_clean_exit(program, requested, timeout):
    """The program ends by itself within timeout seconds of `requested` (a close
    request's time) with status 0 and says nothing on its way: leak and sanitizer
    reports, Qt's warnings and our own complaints all land in its output. Gives the
    seconds it took."""
    code, ended = program.wait_end(requested, timeout)
    output = "\n".join(line for line in program.output().splitlines()
                       if not line.startswith(FALLBACK_LINE)).strip()
    if code != 0:
        raise Failure("after the close request the program exited with status %d; its "
                      "output:\n%s" % (code, output))
    if output:
        raise Failure("the program exited with status 0 but wrote:\n" + output)
    step("the program ended %.1f s after the close request, with status 0 and no output"
         % ended)
    return ended
