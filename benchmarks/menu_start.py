#!/usr/bin/env python3
"""Measures the game's start from the menu against a direct start, side by side.

Three ways to start the game on one Xvfb display, each once in every round, in
turn, the first one changing from round to round:

- direct: `tandolo` started in the own-pictures folder, as
  `cd ~/Bilder/Tandolo && tandolo` does;
- menu: `tandolo --eigene-bilder`, the command of the desktop entry, started in
  the home folder as a desktop starts an entry without Path=; the game chooses
  the own-pictures folder itself;
- old menu: `tandolo-bilder --spielen`, what the desktop entry ran before: the
  picture maker chooses the folder and then becomes the game.

All three run with one temporary home folder whose user-dirs.dirs names ~/Bilder
the pictures folder and whose ~/Bilder/Tandolo holds the picture set, so every
start reads the same files; every start is checked to run the game there.
Measured, as benchmarks/run.py does: start-up from the start of the process to
the MapNotify of the game's window, and the processor time of the process's
threads up to then. Prints medians and the ratios to the direct start
(--markdown: as markdown, for docs/benchmarks.md). Exit status 2 when the menu
start takes more than 1.05 times the direct one. Without --program it builds a
release into build-bench/ first. Standard library only; needs Xvfb, xev,
xdotool and ImageMagick.
"""

import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

from harness import bench  # noqa: E402
from harness.board import copy_pictures  # noqa: E402
from harness.home import make_home, own_pictures_folder  # noqa: E402
from harness.processes import Failure, Skip, folder_of  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.usage import run_time_seconds  # noqa: E402
from harness.xserver import XServer  # noqa: E402

TARGET = 1.05  # menu / direct, start-up to the window mapped

STARTS = ("direct", "menu", "old menu")


def commands(game, bilder, home, own):
    """Each way's command and the folder it is started in."""
    return {
        "direct": ([game], own),
        "menu": ([game, "--eigene-bilder"], home),
        "old menu": ([bilder, "--spielen"], home),
    }


def measure(xserver, command, folder, home, own, label):
    """One start: seconds to the window mapped and processor seconds up to then."""
    program = Program(xserver, command[0], folder, arguments=command[1:],
                      log_name=label.replace(" ", "-") + ".log", home=home)
    try:
        mapped = bench.start_until_mapped(program)
        cpu = run_time_seconds(program.process.pid)
        runs_in = folder_of(program.process.pid)
        if runs_in != os.path.realpath(own):
            raise Failure("started as %s, the game runs in %s, not in %s" %
                          (" ".join(command), runs_in, own))
        program.check_running("after its window was mapped")
        return {"startup": mapped - program.started, "cpu": cpu}
    finally:
        program.stop()


def run_rounds(game, bilder, pictures, count):
    temp = tempfile.mkdtemp(prefix="tandolo-menu-start-")
    try:
        home = make_home(temp)
        own = own_pictures_folder(home)
        os.makedirs(own)
        copy_pictures(pictures, own)
        ways = commands(game, bilder, home, own)
        results = {name: [] for name in STARTS}
        with XServer(temp) as xserver:
            for _, name in bench.rounds(STARTS, count):
                command, folder = ways[name]
                results[name].append(measure(xserver, command, folder, home, own, name))
        return results
    finally:
        shutil.rmtree(temp, ignore_errors=True)


def report(results, machine, count):
    medians = {name: {key: bench.median(r[key] for r in results[name])
                      for key in ("startup", "cpu")} for name in STARTS}

    def ratio(name, key):
        return medians[name][key] / medians["direct"][key]

    met = ratio("menu", "startup") <= TARGET
    described = {
        "direct": "`tandolo` in ~/Bilder/Tandolo",
        "menu": "`tandolo --eigene-bilder` in ~",
        "old menu": "`tandolo-bilder --spielen` in ~",
    }
    lines = [
        bench.machine_line(machine),
        "Rounds: %d; in each round the game is started once each way, in turn, the first "
        "way changing from round to round. Medians over the rounds." % count,
        "",
        "| start | command | start-up to window mapped | / direct | processor time to "
        "mapping | / direct |",
        "|---|---|---|---|---|---|",
    ]
    for name in STARTS:
        lines.append("| %s | %s | %.0f ms | %.2f | %.0f ms | %.2f |" % (
            name, described[name], medians[name]["startup"] * 1000, ratio(name, "startup"),
            medians[name]["cpu"] * 1000, ratio(name, "cpu")))
    lines += ["", "Target: menu / direct at most %.2f in start-up: %s." %
              (TARGET, "met" if met else "**missed**"), "",
              "Every round, direct | menu | old menu: start-up ms, processor ms:", ""]
    for number, starts in enumerate(zip(*(results[name] for name in STARTS)), 1):
        lines.append("%d. " % number + " | ".join(
            "%.0f, %.0f" % (r["startup"] * 1000, r["cpu"] * 1000) for r in starts))
    return "\n".join(lines), met


def main():
    companions = {"bilder": "the tandolo-bilder executable beside it"}
    parser = bench.argument_parser(__doc__, 20, companions)
    args = parser.parse_args()
    programs = bench.programs_to_measure(parser, args, companions,
                                         ["tandolo", "tandolo_bilder", "tandolo_pictures"])
    try:
        results = run_rounds(programs.tandolo, programs.bilder, programs.pictures, args.rounds)
    except (Failure, Skip) as failure:
        print("FAILED: %s" % failure)
        return 1
    text, met = report(results, bench.machine_description(), args.rounds)
    print(text if args.markdown else text.replace("**", ""))
    return 0 if met or args.smoke else 2


if __name__ == "__main__":
    sys.exit(main())
