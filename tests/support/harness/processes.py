"""Starting, waiting for and ending processes; what a check says when it holds and
raises when it fails."""

import os
import shutil
import signal
import subprocess
import time


def step(text):
    """Reports a check that held."""
    print("ok - " + text, flush=True)


class Failure(Exception):
    """A check failed; the message says what was seen."""


class Skip(Exception):
    """The scenario cannot run here; the message says why."""


def need_tools(*names, packages=""):
    """Raises Skip unless every named tool is on PATH."""
    missing = [name for name in names if shutil.which(name) is None]
    if missing:
        raise Skip("%s not installed%s" % (", ".join(missing),
                                           " (packages %s)" % packages if packages else ""))


def run_tool(command, env=None, timeout=30, stdin_bytes=None):
    """Runs a helper tool to its end and gives back its standard output."""
    try:
        result = subprocess.run(command, env=env, input=stdin_bytes, capture_output=True,
                                timeout=timeout, check=False)
    except subprocess.TimeoutExpired as error:
        raise Failure("%s did not finish within %s s" % (command[0], timeout)) from error
    if result.returncode != 0:
        raise Failure("%s failed (exit %d): %s" % (
            " ".join(command), result.returncode,
            result.stderr.decode(errors="replace").strip()))
    return result.stdout


def wait_until(predicate, timeout, interval=0.05):
    """Polls predicate until it gives a true value or timeout seconds pass; its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def wait_for(what, probe, timeout, interval=0.2):
    """Like wait_until, but a probe that never holds is a failure naming what."""
    value = wait_until(probe, timeout, interval)
    if not value:
        raise Failure("%s: not within %.0f s" % (what, timeout))
    return value


def wayland_client_env(env):
    """The environment of a program under test on a Wayland display."""
    if env.get("ASAN_OPTIONS"):
        # Mesa's EGL driver, which Qt opens on Wayland, has no frame pointers and
        # is unloaded before the leak check: only the full unwinder sees that what
        # it keeps is its own (see the suppressions).
        env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
    return env


def start_process(command, cwd=None, env=None, log_path=None, **popen):
    """Starts a command in a session of its own (so stop_process ends all it started),
    its output into log_path, or nowhere."""
    log = open(log_path, "wb") if log_path else subprocess.DEVNULL
    popen.setdefault("stdin", subprocess.DEVNULL)
    popen.setdefault("stdout", log)
    popen.setdefault("stderr", log)
    try:
        return subprocess.Popen(command, cwd=cwd, env=env, start_new_session=True, **popen)
    finally:
        if log_path:
            log.close()


def stop_process(process, grace=5):
    """Ends a process started by start_process and all it started: SIGTERM, then SIGKILL."""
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


class LineHelper:
    """A helper program of the tests' own that talks in lines: it says "ready" once it
    is set up, answers each request with "ok", and ends when its input closes."""

    def __init__(self, command, env, what):
        self.what = what
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, start_new_session=True)
        if self.process.stdout.readline().strip() != b"ready":
            self.stop()
            raise Failure("%s did not start (its output is above)" % what)

    def ask(self, request):
        self.process.stdin.write(request.encode() + b"\n")
        self.process.stdin.flush()
        if self.process.stdout.readline().strip() != b"ok":
            raise Failure("%s did not take: %s" % (self.what, request))

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                stop_process(self.process)


def executable_of(pid):
    """The resolved path of the program a process runs, or None once it is gone."""
    try:
        return os.path.realpath(os.readlink("/proc/%d/exe" % pid))
    except OSError:
        return None


def folder_of(pid):
    """The current folder of a process, or None once it is gone."""
    try:
        return os.readlink("/proc/%d/cwd" % pid)
    except OSError:
        return None


def process_gone(pid):
    """True when the process has ended (a zombie nobody reaps counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def processes_running(executable, under):
    """Processes of the executable whose current folder is under the folder: those
    another program started, so not our children."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        folder = folder_of(pid)
        if executable_of(pid) == executable and folder is not None and \
                folder.startswith(under):
            found.append(pid)
    return found
