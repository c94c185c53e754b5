"""What the benchmarks share: a release build to measure, the machine they ran on, and
rounds in which every contender runs once, the first one changing from round to
round."""

import os
import platform
import statistics
import subprocess
import sys

from .xserver import MapWatcher

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))


class ReleaseBuild:
    """Where a build folder keeps the programs and the picture set."""

    def __init__(self, build_dir):
        self.dir = build_dir
        self.tandolo = os.path.join(build_dir, "bin", "tandolo")
        self.bilder = os.path.join(build_dir, "bin", "tandolo-bilder")
        self.floor = os.path.join(build_dir, "benchmarks", "tandolo-floor")
        self.pictures = os.path.join(build_dir, "share", "tandolo", "pictures")


def build_release(build_dir, targets):
    """Configures a release without sanitizers and tests and builds the CMake targets."""
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DTANDOLO_SANITIZE=OFF",
                    "-DTANDOLO_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target"] + list(targets),
                   check=True, stdout=subprocess.DEVNULL)
    return ReleaseBuild(build_dir)


def default_build_dir():
    return os.path.join(ROOT, "build-bench")


def machine_description():
    """Cores, processor, Qt and kernel, for the head of a report."""
    model = "unknown"
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            for line in cpuinfo:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    qt = "unknown"
    try:
        qt = subprocess.run(["pkg-config", "--modversion", "Qt6Core"], capture_output=True,
                            text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        pass
    return {
        "cores": os.cpu_count(),
        "cpu": model,
        "qt": qt,
        "system": "%s %s" % (platform.system(), platform.release()),
    }


def machine_line(machine):
    return "Machine: %d cores, %s; Qt %s; %s." % (machine["cores"], machine["cpu"],
                                                  machine["qt"], machine["system"])


def rounds(names, count, progress=True):
    """(round number, name) for every name once in each of count rounds, the first
    name of a round moving on by one from round to round."""
    names = list(names)
    for number in range(count):
        shift = number % len(names)
        for name in names[shift:] + names[:shift]:
            yield number, name
        if progress:
            print("round %d of %d done" % (number + 1, count), file=sys.stderr, flush=True)


def start_until_mapped(program, timeout=60):
    """Starts the program and waits for its window to be mapped (the MapNotify of the
    first top-level window on the display); gives that time on time.monotonic(), so
    that mapped - program.started is the start-up."""
    with MapWatcher(program.display) as watcher:
        program.start()
        return watcher.wait_map(timeout, lambda: program.check_running("before its window"))


def median(values):
    values = list(values)
    return statistics.median(values) if values else float("nan")
