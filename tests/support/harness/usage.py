"""What a process uses: its peak memory and its processor time, read from /proc or
from wait4."""

import os
import subprocess
import sys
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


def _run_to_end(command, env, while_running=None):
    """Runs a command to its end, calling while_running(pid) every 10 ms meanwhile
    if given; gives its wall seconds and its rusage from wait4. A failing command
    is a failure."""
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors, env=env)
        while True:
            pid, status, rusage = os.wait4(process.pid, 0 if while_running is None
                                           else os.WNOHANG)
            if pid != 0:
                break
            while_running(process.pid)
            time.sleep(0.01)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            errors.seek(0)
            raise Failure("%s failed (%d): %s" % (command[0], process.returncode,
                                                  errors.read().decode(errors="replace")))
    return wall, rusage


def descendants(pid):
    """The process's children, theirs and so on, from /proc/PID/task/TID/children."""
    found = []
    waiting = [pid]
    while waiting:
        parent = waiting.pop()
        try:
            tasks = os.listdir("/proc/%d/task" % parent)
        except OSError:
            continue
        for task in tasks:
            try:
                with open("/proc/%d/task/%s/children" % (parent, task)) as children:
                    waiting += [int(child) for child in children.read().split()]
            except OSError:
                pass
        if parent != pid:
            found.append(parent)
    return found


def rollup_kib(pid):
    """The process's Rss, Pss and private pages (Private_Clean + Private_Dirty) from
    /proc/PID/smaps_rollup, in KiB."""
    fields = {}
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                fields[parts[0].rstrip(":")] = int(parts[1])
    if "Pss" not in fields:
        raise Failure("no Pss in /proc/%d/smaps_rollup" % pid)
    return (fields["Rss"], fields["Pss"],
            fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0))


def run_measured_tree(command, env=None):
    """run_measured, and the most memory the process and its descendants held at one
    time, sampled every 10 ms, in two counts: the sum of their proportional set sizes
    (each page shared with any other process of the machine divided among them), and
    the sum of their private pages plus the shared pages of the one of them with the
    most (the pages the maker, its reader and the reader's children share are the
    same libraries, counted once). Gives wall seconds, processor seconds, ru_maxrss
    and the two peaks in KiB. A short peak between two samples is missed, and
    sampling costs the measured processes a little."""
    most = [0, 0]

    def sample(pid):
        pss = private = shared = 0
        for process in [pid] + descendants(pid):
            try:
                rss, proportional, own = rollup_kib(process)
            except (OSError, Failure, KeyError):
                continue  # ending: its memory is going
            pss += proportional
            private += own
            shared = max(shared, rss - own)
        most[0] = max(most[0], pss)
        most[1] = max(most[1], private + shared)
    wall, rusage = _run_to_end(command, env, sample)
    return wall, rusage.ru_utime + rusage.ru_stime, rusage.ru_maxrss, most[0], most[1]


def run_measured(command, env=None):
    """Runs a command to its end; gives its wall seconds, processor seconds (user +
    system) and peak resident memory in KiB. A failing command is a failure."""
    wall, rusage = _run_to_end(command, env)
    return wall, rusage.ru_utime + rusage.ru_stime, rusage.ru_maxrss


# Runs in place of a helper program: starts the real one with every open file
# and argument, waits for it and appends its wait4 figures to a log.
_HELPER_WRAPPER = '''import os, sys, time
program = os.environ["TANDOLO_MEASURED_HELPER"]
start = time.monotonic()
pid = os.fork()
if pid == 0:
    try:
        os.execv(program, [program] + sys.argv[1:])
    finally:
        os._exit(127)
_, status, usage = os.wait4(pid, 0)
end = time.monotonic()
with open(os.environ["TANDOLO_MEASURED_HELPER_LOG"], "a") as log:
    log.write("%d %.6f %.6f %.6f\\n" % (usage.ru_maxrss, usage.ru_utime + usage.ru_stime,
                                          start, end))
if os.WIFSIGNALED(status):
    os.kill(os.getpid(), os.WTERMSIG(status))
sys.exit(os.waitstatus_to_exitcode(status))
'''


class TreeUsage:
    """What a process and the helper processes it started used, in KiB and seconds.

    tree_peak is ru_maxrss from wait4: on Linux the largest peak of the process and
    its reaped descendants, not their sum. own_peak is the process's alone: tree_peak
    where a helper stayed below it, else its VmHWM sampled until it ended.
    helper_peaks, helper_cpu and helper_spans (start and end on the monotonic
    clock) hold one entry per helper run."""

    def __init__(self, wall, cpu, tree_peak, own_peak, helper_peaks, helper_cpu, helper_spans):
        self.wall = wall
        self.cpu = cpu
        self.tree_peak = tree_peak
        self.own_peak = own_peak
        self.helper_peaks = helper_peaks
        self.helper_cpu = helper_cpu
        self.helper_spans = helper_spans

    def most_helpers_at_once(self):
        return max((sum(1 for s, e in self.helper_spans if s <= start < e)
                    for start, _ in self.helper_spans), default=0)

    def at_once_bound(self):
        """An upper bound of the memory in use at one time: the process's own peak
        and, at the start of each helper run, the peaks of the helpers running then."""
        helpers = max((sum(peak for peak, (s, e) in zip(self.helper_peaks, self.helper_spans)
                           if s <= start < e)
                       for start, _ in self.helper_spans), default=0)
        return self.own_peak + helpers


def run_measured_with_helper(command, env, variable, helper):
    """run_measured, with the helper program that the command finds through the
    environment variable `variable` run under a wrapper that records each helper
    run's peak memory and processor time. The wrapper costs a Python start per
    helper run: compare the times of run_measured, not these."""
    with tempfile.TemporaryDirectory(prefix="tandolo-usage-") as folder:
        wrapper = os.path.join(folder, "helper")
        with open(wrapper, "w") as script:
            script.write("#!%s -S\n%s" % (sys.executable, _HELPER_WRAPPER))
        os.chmod(wrapper, 0o755)
        log = os.path.join(folder, "helpers.log")
        open(log, "w").close()
        environment = dict(env if env is not None else os.environ)
        environment.update({variable: wrapper, "TANDOLO_MEASURED_HELPER": helper,
                            "TANDOLO_MEASURED_HELPER_LOG": log})
        sampled = [0]

        def sample(pid):
            try:
                sampled[0] = max(sampled[0], peak_memory_kib(pid))
            except (OSError, Failure):
                pass  # ending: its memory is gone
        wall, rusage = _run_to_end(command, environment, sample)
        with open(log) as records:
            runs = [line.split() for line in records if line.strip()]
    helper_peaks = [int(run[0]) for run in runs]
    own = rusage.ru_maxrss if rusage.ru_maxrss > max(helper_peaks, default=0) else sampled[0]
    return TreeUsage(wall, rusage.ru_utime + rusage.ru_stime, rusage.ru_maxrss, own,
                     helper_peaks, [float(run[1]) for run in runs],
                     [(float(run[2]), float(run[3])) for run in runs])
