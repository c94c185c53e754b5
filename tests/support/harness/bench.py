"""What the benchmarks share: a release build to measure, the machine they ran on, and
rounds in which every contender runs once, the first one changing from round to
round."""

import argparse
import os
import platform
import statistics
import subprocess
import sys

from .xserver import MapWatcher

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))


class Programs:
    """The programs to measure and the picture set they show."""

    def __init__(self, tandolo=None, bilder=None, floor=None, pictures=None):
        self.tandolo = tandolo
        self.bilder = bilder
        self.floor = floor
        self.pictures = pictures

    @classmethod
    def of_build(cls, build_dir):
        """Where a build folder keeps them."""
        return cls(tandolo=os.path.join(build_dir, "bin", "tandolo"),
                   bilder=os.path.join(build_dir, "bin", "tandolo-bilder"),
                   floor=os.path.join(build_dir, "benchmarks", "tandolo-floor"),
                   pictures=os.path.join(build_dir, "share", "tandolo", "pictures"))


def build_release(build_dir, targets):
    """Configures a release without sanitizers and tests and builds the CMake targets."""
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DTANDOLO_SANITIZE=OFF",
                    "-DTANDOLO_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target"] + list(targets),
                   check=True, stdout=subprocess.DEVNULL)
    return Programs.of_build(build_dir)


def default_build_dir():
    return os.path.join(ROOT, "build-bench")


def argument_parser(doc, rounds, companions):
    """The options every game benchmark has: --program (a built tandolo; without it a
    release is built), the programs that must come with it (companions: name to help
    text), --pictures, --build-dir, --rounds, --markdown and --smoke."""
    parser = argparse.ArgumentParser(description=doc.strip().splitlines()[0])
    parser.add_argument("--program", help="the tandolo executable (release build)")
    for name, text in companions.items():
        parser.add_argument("--" + name, help=text)
    parser.add_argument("--pictures", help="folder of the picture set")
    parser.add_argument("--build-dir", default=default_build_dir(),
                        help="where to build a release when --program is not given")
    parser.add_argument("--rounds", type=int, default=rounds)
    parser.add_argument("--markdown", action="store_true", help="print markdown")
    parser.add_argument("--smoke", action="store_true",
                        help="only check that the measurements run; judge no target")
    return parser


def programs_to_measure(parser, args, companions, targets):
    """The programs named on the command line, or those of a release built of targets."""
    if args.program is None:
        return build_release(args.build_dir, targets)
    missing = [name for name in list(companions) + ["pictures"] if not getattr(args, name)]
    if missing:
        parser.error("--program needs " + " and ".join("--" + name for name in missing))
    return Programs(tandolo=os.path.abspath(args.program), pictures=os.path.abspath(args.pictures),
                    **{name: os.path.abspath(getattr(args, name)) for name in companions})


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
