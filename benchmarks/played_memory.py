#!/usr/bin/env python3
"""Peak memory of two builds of Tandolo once a game is played, side by side.

    played_memory.py --program A --other B --pictures DIR [--rounds N] [--sound-server]

Each round starts both programs in turn on one Xvfb display, the first one
changing from round to round, plays one turn in each (two fields opened, the
turn's end awaited) and reads VmHWM. Prints the medians and their ratio B / A.
The sound is readied at the first click of a game, so this is where its cost
shows; run.py's start-up rounds click nothing.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

from harness import bench  # noqa: E402
from harness.board import copy_pictures  # noqa: E402
from harness.processes import Failure, Skip  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.sound import SoundServer  # noqa: E402
from harness.xserver import XServer  # noqa: E402

# The turn's end comes two seconds after the second click; the sound just after.
TURN_END = 3.0


def played_peak(xserver, executable, folder, sound):
    program = Program(xserver, executable, folder, sound=sound)
    try:
        program.start()
        program.find_window()
        time.sleep(1.0)
        program.click_field(1)
        program.click_field(2)
        time.sleep(TURN_END)
        program.check_running("after a turn")
        return program.peak_memory_kib() / 1024.0
    finally:
        program.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the first build (A)")
    parser.add_argument("--other", required=True, help="the second build (B)")
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--sound-server", action="store_true",
                        help="give the programs a private PulseAudio server")
    args = parser.parse_args()
    programs = {"A": os.path.abspath(args.program), "B": os.path.abspath(args.other)}
    temp = tempfile.mkdtemp(prefix="tandolo-played-")
    server = None
    try:
        folder = os.path.join(temp, "play")
        os.makedirs(folder)
        copy_pictures(args.pictures, folder)
        if args.sound_server:
            server = SoundServer(temp, silence=False).__enter__()
        peaks = {"A": [], "B": []}
        with XServer(temp) as xserver:
            for _, name in bench.rounds(peaks, args.rounds, progress=False):
                peaks[name].append(played_peak(xserver, programs[name], folder, server))
    except (Failure, Skip) as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        if server is not None:
            server.stop()
        shutil.rmtree(temp, ignore_errors=True)
    a, b = bench.median(peaks["A"]), bench.median(peaks["B"])
    print("peak memory after one turn, medians of %d rounds%s:" %
          (args.rounds, " with a sound server" if args.sound_server else ""))
    print("  A %.1f MiB (%s)" % (a, ", ".join("%.1f" % v for v in peaks["A"])))
    print("  B %.1f MiB (%s)" % (b, ", ".join("%.1f" % v for v in peaks["B"])))
    print("  B / A %.2f, B - A %+.1f MiB" % (b / a, b - a))
    return 0


if __name__ == "__main__":
    sys.exit(main())
