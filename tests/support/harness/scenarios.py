"""The scenario runner of the real-display tests: one scenario a run, named on the
command line, each run on a stage of its own.

Exit status 0 when every check of the scenario holds, 1 on a failed check (and
on a fault of the test itself), SKIPPED when the scenario cannot run here.
"""

import argparse
import contextlib
import os
import shutil
import sys
import tempfile
import traceback

from .processes import Failure, Skip, start_process, step, stop_process
from .program import Program
from .sound import Microphone, Recorder, SoundServer
from .xserver import XServer

__all__ = ["SKIPPED", "Stage", "main", "run", "step"]

SKIPPED = 77
# Lines of a failed program's output printed with the failure.
LOG_TAIL_LINES = 30


class Stage:
    """What one scenario runs in: a scratch folder, the displays, sound servers and
    programs it started (all stopped when the stage ends, the last started first), and
    the evidence of a failure: a screenshot of each display and each program's output,
    kept in the evidence folder when one is given."""

    def __init__(self, name, evidence=None):
        self.name = name
        self.evidence = evidence
        self.temp = None
        self.displays = []
        self.programs = []
        self._stack = contextlib.ExitStack()

    def __enter__(self):
        self.temp = tempfile.mkdtemp(prefix="tandolo-%s-" % self.name)
        return self

    def __exit__(self, exc_type, exc, tb):
        try:
            if exc_type is not None and not issubclass(exc_type, Skip) and self.evidence:
                self.keep_evidence()
            self._stack.close()
        finally:
            shutil.rmtree(self.temp, ignore_errors=True)

    def folder(self, *parts):
        """A new folder in the scratch folder."""
        path = os.path.join(self.temp, *parts)
        os.makedirs(path)
        return path

    def enter(self, context):
        """Enters a context manager, left when the stage ends."""
        return self._stack.enter_context(context)

    def at_end(self, function, *args):
        """Calls function(*args) when the stage ends, before what was started earlier
        is stopped."""
        self._stack.callback(function, *args)

    def display(self, display):
        """Starts a display (a context manager like XServer), stopped at the end; its
        screen is kept as evidence."""
        self.enter(display)
        self.displays.append(display)
        return display

    def xserver(self):
        return self.display(XServer(self.temp))

    def sound_server(self, silence=True, microphone=False):
        return self.enter(SoundServer(self.temp, silence, microphone))

    def microphone(self, server):
        return self.enter(Microphone(server))

    def recorder(self, server):
        return self.enter(Recorder(server))

    def program(self, display, executable, cwd, **options):
        """A Program (see there for the options), not yet started; stopped at the end."""
        program = Program(display, executable, cwd, **options)
        self.programs.append(program)
        self.at_end(program.stop)
        return program

    def process(self, command, log_name, **options):
        """Starts a helper process of the stage's own, its output into a log file."""
        process = start_process(command, log_path=os.path.join(self.temp, log_name), **options)
        self.at_end(stop_process, process)
        return process

    def keep_evidence(self):
        os.makedirs(self.evidence, exist_ok=True)
        for number, display in enumerate(self.displays):
            if not display.running():
                continue
            path = os.path.join(self.evidence, "%s%s.png" % (
                self.name, "-%d" % number if number else ""))
            try:
                display.screenshot().save_png(path)
                print("screenshot at failure: %s" % path)
                # A display may keep evidence of its own beside it.
                if hasattr(display, "keep_evidence"):
                    display.keep_evidence(path[:-len(".png")])
            except Failure:
                pass
        for program in self.programs:
            if program.process is None:
                continue
            path = os.path.join(self.evidence, "%s-%s" % (self.name,
                                                          os.path.basename(program.log_path)))
            shutil.copyfile(program.log_path, path)
            print("output of %s: %s" % (os.path.basename(program.executable), path))
            # Where only this run's printout is kept, its end is the evidence.
            with open(path, "rb") as log:
                tail = log.read().decode("utf-8", "replace").splitlines()[-LOG_TAIL_LINES:]
            for line in tail:
                print("  | " + line)


def main(doc, scenarios, add_arguments):
    """Runs the scenario named on the command line; gives the exit status.

    scenarios maps names to functions(args, stage); add_arguments(parser) adds the
    script's own options to --evidence and the scenario's name.
    """
    parser = argparse.ArgumentParser(description=doc.strip().splitlines()[0])
    add_arguments(parser)
    parser.add_argument("--evidence", type=os.path.abspath,
                        help="folder for a screenshot and the output of a failed scenario")
    parser.add_argument("scenario", choices=sorted(scenarios))
    args = parser.parse_args()
    print("scenario %s" % args.scenario, flush=True)
    try:
        with Stage(args.scenario, args.evidence) as stage:
            scenarios[args.scenario](args, stage)
    except Skip as skip:
        print("skipped: %s" % skip)
        return SKIPPED
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    except Exception:  # a fault of the test itself; show where
        traceback.print_exc()
        return 1
    print("passed: %s" % args.scenario)
    return 0


def run(doc, scenarios, add_arguments):
    """main() as the whole of a test script."""
    sys.exit(main(doc, scenarios, add_arguments))
