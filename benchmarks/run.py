#!/usr/bin/env python3
"""Measures Tandolo against the floor program, side by side on one Xvfb display.

Three programs: Tandolo, the floor (benchmarks/floor: 32 labels showing
Picture0.bmp, nothing else) and the floor with the game's other controls and
their captions (tandolo-floor --with-controls). In each round every program is
started once, in turn, the first one changing from round to round, each in a
folder holding the picture set, and measured:

- start-up: from the start of the process to the MapNotify of its window;
- start-up processor time: up to 1 s after the mapping, so that work done
  after the mapping (fonts, the first paint) counts too;
- peak resident memory: VmHWM just before the process is stopped;
- idle processor time: from the window's mapping to +IDLE seconds, and from
  the end of the notice flash (+5 s) to +IDLE seconds;
- for Tandolo only, processor time during the two-second pause after a found
  pair in concealed play: from the second click of the pair to 2.5 s later.

Processor time is the run time of all the process's threads from
/proc/<pid>/task/*/schedstat: what utime + stime count, in nanoseconds rather
than 10 ms ticks. Prints medians and ratios (--markdown: as markdown, for
docs/benchmarks.md). Exit status 2 when a target is missed. Without --program
it builds a release of the game and the floor into build-bench/ first.

With --costly-picture it measures instead what the costliest Picture0.bmp
files do to a new game (benchmarks/costly_pictures.py), side by side with the
shipped picture: start-up, the processor time of a new game started with the
"Neues Spiel" button, and peak memory; with --before, an earlier build in the
same rounds.

Standard library only; needs Xvfb, xev, xdotool and ImageMagick, and for
--sound-server PulseAudio's server and tools.
"""

import os
import shutil
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

import costly_pictures  # noqa: E402
from harness import board  # noqa: E402
from harness import play  # noqa: E402
from harness import bench  # noqa: E402
from harness.bench import machine_line, median, start_until_mapped  # noqa: E402
from harness.processes import Failure, Skip  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.sound import SoundServer, tone_burst, write_wav  # noqa: E402
from harness.usage import run_time_seconds, wait_quiet  # noqa: E402
from harness.xserver import XServer  # noqa: E402

# The notice flash ends 4.5 s after the window is loaded; idle from here on.
FLASH_END = 5.0
PAUSE_WINDOW = 2.5
STARTUP_CPU_WINDOW = 1.0

TARGETS = {
    "startup": 1.10,   # ratio to the floor
    "memory": 1.10,    # ratio to the floor
    "idle_after_flash": 0.001,  # processor seconds: below one scheduler tick
    "pause": 0.05,     # share of one core
}


def measure_start(xserver, command, folder, idle_seconds, label, sound):
    """Starts one program and measures start-up, idle processor time and memory."""
    program = Program(xserver, command[0], folder, log_name=label + ".log",
                      arguments=command[1:], sound=sound)
    try:
        mapped = start_until_mapped(program)
        startup = mapped - program.started
        cpu_at_map = run_time_seconds(program.process.pid)
        # Work a program defers until after its window is mapped (fonts, the
        # first paint) still counts: its processor time up to +1 s, before the
        # first notice flash tick.
        time.sleep(max(0.0, mapped + STARTUP_CPU_WINDOW - time.monotonic()))
        startup_cpu = run_time_seconds(program.process.pid)
        time.sleep(max(0.0, mapped + min(FLASH_END, idle_seconds) - time.monotonic()))
        cpu_at_flash_end = run_time_seconds(program.process.pid)
        time.sleep(max(0.0, mapped + idle_seconds - time.monotonic()))
        cpu_at_end = run_time_seconds(program.process.pid)
        memory = program.peak_memory_kib()
        program.check_running("during the idle time")
        return {
            "startup": startup,
            "startup_cpu": startup_cpu,
            "memory": memory,
            "idle": cpu_at_end - cpu_at_map,
            "idle_after_flash": cpu_at_end - cpu_at_flash_end,
        }
    finally:
        program.stop()


def measure_pauses(xserver, executable, folder, pictures, count, sound):
    """Processor time across the pauses after `count` found pairs, as shares of a core."""
    program = Program(xserver, executable, folder, log_name="pause.log", sound=sound)
    shares = []
    try:
        program.start()
        program.find_window()
        looks = play.Looks(board.PictureSet(pictures))
        looks.learn_back(play.wait_for_backs(program, looks.pictures), board.ALL_FIELDS)
        player = play.Player(program, looks, board.ALL_FIELDS)
        while len(shares) < count:
            pair = player.learn_pair()
            if len(player.remaining) <= 2:
                break  # the last pair ends the game with a message box, not a pause
            player.open_first(pair[0])
            time.sleep(0.3)
            before = run_time_seconds(program.process.pid)
            clicked = time.monotonic()
            program.click_field(pair[1])
            time.sleep(max(0.0, clicked + PAUSE_WINDOW - time.monotonic()))
            used = run_time_seconds(program.process.pid) - before
            shares.append(used / PAUSE_WINDOW)
            player.remaining -= set(pair)
            player.wait_hidden(*pair)
        return shares
    finally:
        program.stop()


def bar(value, scale, width=40):
    filled = int(round(min(value / scale, 1.0) * width)) if scale > 0 else 0
    return "#" * filled + "." * (width - filled)


PROGRAMS = ("tandolo", "floor", "controls")

MEASURES = (
    # key, name, unit, factor from the measured value
    ("startup", "start-up to window mapped", "ms", 1000.0),
    ("startup_cpu", "processor time to 1 s after mapping", "ms", 1000.0),
    ("memory", "peak resident memory (VmHWM)", "MiB", 1 / 1024.0),
    ("idle", "processor time, first {idle:g} s", "ms", 1000.0),
    ("idle_after_flash", "processor time, {flash:g} s to {idle:g} s", "ms", 1000.0),
)


def report(results, pauses, machine, rounds, idle_seconds):
    """Markdown: the figures, ratios, a bar chart and every round."""
    names = {key: name.format(idle=idle_seconds, flash=min(FLASH_END, idle_seconds))
             for key, name, _, _ in MEASURES}
    medians = {program: {key: median([r[key] for r in results[program]])
                         for key, _, _, _ in MEASURES} for program in PROGRAMS}

    def ratio(key, base):
        below = medians[base][key]
        return medians["tandolo"][key] / below if below > 0 else None

    verdicts = {
        "startup": ratio("startup", "floor") <= TARGETS["startup"],
        "memory": ratio("memory", "floor") <= TARGETS["memory"],
        "idle_after_flash": max(r["idle_after_flash"] for r in results["tandolo"]) <=
        TARGETS["idle_after_flash"],
    }
    if pauses:
        verdicts["pause"] = max(pauses) < TARGETS["pause"]
    targets = {"startup": "floor x 1.10", "startup_cpu": "", "memory": "floor x 1.10",
               "idle": "",
               "idle_after_flash": "under 1 ms in every round"}

    def shown(value):
        return "-" if value is None else "%.2f" % value

    lines = [
        machine_line(machine),
        "Rounds: %d; in each round every program is started once, in turn, the first one "
        "changing from round to round. Medians over the rounds." % rounds,
        "",
        "| measure | Tandolo | floor | Tandolo / floor | floor with controls | "
        "Tandolo / floor with controls | target | met |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for key, _, unit, factor in MEASURES:
        met = {True: "yes", False: "**no**"}.get(verdicts.get(key), "")
        lines.append("| %s | %.1f %s | %.1f %s | %s | %.1f %s | %s | %s | %s |" % (
            names[key], medians["tandolo"][key] * factor, unit,
            medians["floor"][key] * factor, unit, shown(ratio(key, "floor")),
            medians["controls"][key] * factor, unit, shown(ratio(key, "controls")),
            targets[key], met))
    if pauses:
        lines.append("| processor time in the pause after a found pair, share of one core | "
                     "%.2f %% | | | | | under 5 %% | %s |" %
                     (100 * median(pauses), "yes" if verdicts["pause"] else "**no**"))
    lines += ["", "```",
              "Tandolo / floor, 0 .. 2 (| is 1.0, the floor; + is the 1.10 target)"]
    for key in ("startup", "startup_cpu", "memory"):
        for base, label in (("floor", "floor"), ("controls", "floor with controls")):
            value = ratio(key, base)
            lines.append("%-15s / %-19s %s %s" % (key, label, ratio_bar(value), shown(value)))
    if pauses:
        lines.append("%-35s %s %.1f %% (0 .. 10 %%)" %
                     ("pause, share of one core", bar(median(pauses), 0.10), 100 * median(pauses)))
    lines += ["```", "",
              "Every round, Tandolo | floor | floor with controls: start-up ms, start-up "
              "processor ms, memory MiB, processor ms in the first %g s, processor ms after "
              "the flash:" % idle_seconds, ""]
    for number, rounds_of in enumerate(zip(*(results[p] for p in PROGRAMS)), 1):
        lines.append("%d. " % number + " | ".join(
            "%.0f, %.0f, %.1f, %.1f, %.2f" % (
                r["startup"] * 1000, r["startup_cpu"] * 1000, r["memory"] / 1024,
                r["idle"] * 1000, r["idle_after_flash"] * 1000)
            for r in rounds_of))
    if pauses:
        lines += ["", "Pauses, share of one core: " +
                  ", ".join("%.2f %%" % (100 * p) for p in pauses)]
    return "\n".join(lines), verdicts


def before_report(results):
    """Markdown: Tandolo against the earlier build measured in the same rounds."""
    lines = ["Tandolo against the earlier build (--before), started in the same rounds:", "",
             "| measure | Tandolo | before | Tandolo / before |", "|---|---|---|---|"]
    for key, name, unit, factor in MEASURES:
        if key not in ("startup", "startup_cpu", "memory"):
            continue
        now = median([r[key] for r in results["tandolo"]])
        before = median([r[key] for r in results["before"]])
        lines.append("| %s | %.1f %s | %.1f %s | %s |" % (
            name, now * factor, unit, before * factor, unit,
            "%.3f" % (now / before) if before > 0 else "-"))
    lines += ["", "Every round, before: start-up ms, start-up processor ms, memory MiB: " +
              "; ".join("%.0f, %.0f, %.1f" % (r["startup"] * 1000, r["startup_cpu"] * 1000,
                                               r["memory"] / 1024) for r in results["before"])]
    return "\n".join(lines)


def ratio_bar(ratio, width=40):
    """A bar from 0 to 2 with the floor (1.0) and the 1.10 target marked."""
    if ratio is None:
        return " " * width
    filled = int(round(min(max(ratio, 0.0), 2.0) / 2.0 * width))
    cells = ["#" if i < filled else "." for i in range(width)]
    cells[width // 2] = "|"
    cells[int(round(1.10 / 2.0 * width))] = "+"
    return "".join(cells)


# --- Costly pictures: what the most expensive Picture0.bmp costs a new game ---

# A new game counts as over once the program has used no processor time for
# this long; the notice flash is over by then, so nothing else runs.
NEW_GAME_QUIET = 0.5
NEW_GAME_LONGEST = 60.0
COSTLY_VARIANTS = ("shipped",) + tuple(costly_pictures.PICTURES)
REFUSAL_MARKS = ("cannot load Picture0.bmp", "Picture0.bmp in ")


def measure_new_game(xserver, executable, folder, label):
    """Start-up, processor time of one new game after the flash, peak memory."""
    program = Program(xserver, executable, folder, log_name=label + ".log")
    try:
        mapped = start_until_mapped(program)
        startup = mapped - program.started
        program.find_window()
        time.sleep(max(0.0, mapped + FLASH_END - time.monotonic()))
        before = run_time_seconds(program.process.pid)
        program.click_control(board.COMMAND1)
        new_game = wait_quiet(program.process.pid, NEW_GAME_QUIET, NEW_GAME_LONGEST) - before
        memory = program.peak_memory_kib()
        program.check_running("after a new game")
        output = program.output()
        return {
            "startup": startup,
            "new_game": new_game,
            "memory": memory,
            "refused": any(mark in output for mark in REFUSAL_MARKS),
        }
    finally:
        program.stop()


def costly_folders(temp, pictures):
    """One folder per variant: the shipped set, Picture0.bmp replaced but in the first."""
    folders = {}
    accepted = {}
    for variant in COSTLY_VARIANTS:
        folder = os.path.join(temp, variant)
        os.makedirs(folder)
        board.copy_pictures(pictures, folder)
        if variant != "shipped":
            accepted[variant] = costly_pictures.write(variant,
                                                      os.path.join(folder, "Picture0.bmp"))
        folders[variant] = folder
    return folders, accepted


def run_costly(programs, pictures, count):
    """Every (program, variant) once per round, the first one changing each round."""
    temp = tempfile.mkdtemp(prefix="tandolo-costly-")
    try:
        folders, accepted = costly_folders(temp, pictures)
        runs = [(name, variant) for name in programs for variant in COSTLY_VARIANTS]
        results = {run: [] for run in runs}
        with XServer(temp) as xserver:
            for _, (name, variant) in bench.rounds(runs, count):
                results[(name, variant)].append(measure_new_game(
                    xserver, programs[name], folders[variant], "%s-%s" % (name, variant)))
        # The program as built now must show the files meant to be accepted.
        for variant, meant in accepted.items():
            if meant and any(r["refused"] for r in results[("now", variant)]):
                raise Failure("the program refused the %s picture, which the header check "
                              "should accept: benchmarks/costly_pictures.py is out of step "
                              "with the limits" % variant)
        return results, accepted
    finally:
        shutil.rmtree(temp, ignore_errors=True)


def costly_report(results, accepted, programs, machine, rounds):
    lines = [
        machine_line(machine),
        "Rounds: %d; in each round every program is started once in every folder, in turn, "
        "the first one changing from round to round. Medians over the rounds; ratios to the "
        "same program with the shipped picture." % rounds,
        "",
        "| program | Picture0.bmp | shown | start-up to window mapped | ratio | "
        "processor time of a new game | ratio | peak memory | ratio |",
        "|---|---|---|---|---|---|---|---|---|",
    ]
    medians = {}
    for (name, variant), rows in results.items():
        medians[(name, variant)] = {key: median([r[key] for r in rows])
                                    for key in ("startup", "new_game", "memory")}
        medians[(name, variant)]["refused"] = any(r["refused"] for r in rows)
    for name in programs:
        base = medians[(name, "shipped")]
        for variant in COSTLY_VARIANTS:
            m = medians[(name, variant)]
            shown = "refused" if m["refused"] else "yes"
            if variant != "shipped" and accepted[variant] and m["refused"]:
                shown = "**refused**"
            lines.append("| %s | %s | %s | %.0f ms | %.2f | %.1f ms | %.2f | %.1f MiB | %.2f |" % (
                name, variant, shown, m["startup"] * 1000, m["startup"] / base["startup"],
                m["new_game"] * 1000,
                m["new_game"] / base["new_game"] if base["new_game"] > 0 else float("nan"),
                m["memory"] / 1024, m["memory"] / base["memory"]))
    if "before" in programs:
        now = medians[("now", "shipped")]
        before = medians[("before", "shipped")]
        lines += ["", "With the shipped picture, now / before: start-up %.2f, processor time of "
                  "a new game %.2f, peak memory %.2f." % (
                      now["startup"] / before["startup"],
                      now["new_game"] / before["new_game"] if before["new_game"] > 0
                      else float("nan"),
                      now["memory"] / before["memory"])]
    lines += ["", "Every round, start-up ms, new game processor ms, memory MiB:", ""]
    for (name, variant), rows in results.items():
        lines.append("- %s, %s: " % (name, variant) + "; ".join(
            "%.0f, %.1f, %.1f" % (r["startup"] * 1000, r["new_game"] * 1000, r["memory"] / 1024)
            for r in rows))
    return "\n".join(lines)


def main():
    companions = {"floor": "the tandolo-floor executable"}
    parser = bench.argument_parser(__doc__, 10, companions)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--pauses", type=int, default=3,
                        help="found pairs whose pause is measured")
    parser.add_argument("--sound-server", action="store_true",
                        help="give the programs a private PulseAudio server, as a desktop "
                             "session has, instead of none")
    parser.add_argument("--costly-picture", action="store_true",
                        help="measure the costliest Picture0.bmp files against the shipped one")
    parser.add_argument("--before", help="an earlier tandolo build, measured in the same "
                        "rounds: start-up and memory, or with --costly-picture the pictures")
    parser.add_argument("--names", action="store_true",
                        help="give every place a spoken name of 1.8 s beside its picture")
    args = parser.parse_args()

    given = bench.programs_to_measure(parser, args, companions,
                                      ["tandolo", "tandolo_floor", "tandolo_pictures"])
    program, floor, pictures = given.tandolo, given.floor, given.pictures
    if args.smoke:
        args.pauses = min(args.pauses, 1)

    if args.costly_picture:
        programs = {"now": program}
        if args.before:
            programs["before"] = os.path.abspath(args.before)
        try:
            results, accepted = run_costly(programs, pictures, args.rounds)
        except (Failure, Skip) as failure:
            print("FAILED: %s" % failure)
            return 1
        text = costly_report(results, accepted, programs, bench.machine_description(), args.rounds)
        print(text if args.markdown else text.replace("**", ""))
        return 0

    commands = {"tandolo": [program], "floor": [floor], "controls": [floor, "--with-controls"]}
    names = PROGRAMS
    if args.before:
        commands["before"] = [os.path.abspath(args.before)]
        names = PROGRAMS + ("before",)
    temp = tempfile.mkdtemp(prefix="tandolo-bench-")
    server = None
    try:
        folder = os.path.join(temp, "play")
        os.makedirs(folder)
        board.copy_pictures(pictures, folder)
        if args.names:
            for number, letter in enumerate(board.MOTIF_LETTERS):
                write_wav(os.path.join(folder, "Picture%s.wav" % letter),
                          tone_burst(500 + 50 * number, 1.8), 48000)
        results = {name: [] for name in names}
        if args.sound_server:
            server = SoundServer(temp, silence=False).__enter__()
        with XServer(temp) as xserver:
            for _, name in bench.rounds(names, args.rounds):
                results[name].append(measure_start(xserver, commands[name], folder,
                                                   args.idle_seconds, name, server))
            pauses = measure_pauses(xserver, program, folder, pictures, args.pauses,
                                    server) if args.pauses > 0 else []
        text, verdicts = report(results, pauses, bench.machine_description(), args.rounds,
                                args.idle_seconds)
        if args.before:
            text += "\n\n" + before_report(results)
    except (Failure, Skip) as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        if server is not None:
            server.stop()
        shutil.rmtree(temp, ignore_errors=True)

    print(text if args.markdown else text.replace("**", ""))
    if args.smoke:
        return 0
    missed = [key for key, met in verdicts.items() if not met]
    if missed:
        print("\ntargets missed: " + ", ".join(missed))
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
