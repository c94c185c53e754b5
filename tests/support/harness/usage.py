"""What a process uses: its peak memory and its processor time, read from /proc or
from wait4."""

import os
import subprocess
import tempfile
import time

from .processes import Failure


def peak_memory_kib(pid):
    """The process's peak resident memory (VmHWM), in KiB."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise Failure("no VmHWM in /proc/%d/status" % pid)


def run_time_seconds(pid):
    """Processor time of all the process's threads so far, from their schedstat: what
    utime + stime count, in nanoseconds rather than in scheduler ticks."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as schedstat:
                total += int(schedstat.read().split()[0])
        except FileNotFoundError:
            pass  # the thread ended meanwhile
    return total / 1e9


def wait_quiet(pid, quiet, longest):
    """Waits until the process has used no processor time for `quiet` seconds; gives
    its processor time then. A process still busy after `longest` seconds fails."""
    deadline = time.monotonic() + longest
    used = run_time_seconds(pid)
    quiet_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.05)
        now = run_time_seconds(pid)
        if now > used:
            used = now
            quiet_since = time.monotonic()
        elif time.monotonic() - quiet_since >= quiet:
            return used
    raise Failure("the program was still busy %.0f s later" % longest)


def run_measured(command, env=None):
    """Runs a command to its end; gives its wall seconds, processor seconds (user +
    system) and peak resident memory in KiB. A failing command is a failure."""
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors, env=env)
        _, status, rusage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            errors.seek(0)
            raise Failure("%s failed (%d): %s" % (command[0], process.returncode,
                                                  errors.read().decode(errors="replace")))
    return wall, rusage.ru_utime + rusage.ru_stime, rusage.ru_maxrss
