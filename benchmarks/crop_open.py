#!/usr/bin/env python3
"""Measures the opening of the maker's crop editor, side by side with an earlier build.

Two photos as phones give them: a JPEG of 4000 x 3000 pixels (drawn as
benchmarks/maker.py draws its photos) and a HEIC of another such photo with a
320-pixel thumbnail. tandolo-crop-open (benchmarks/crop_open/) converts each
into a place of an offscreen maker window, then opens its crop editor
--openings times: from asking to crop the place to the editor's first paint
of the photo, which for the window is the photo read and the editor built.

Round after round this build's program and, with --before, an earlier
build's run in turn, the first changing from round to round; the figures are
medians over all openings. A program built with the photo reader process is
given the reader of its own build (bin/tandolo-fotoleser), through
TANDOLO_FOTOLESER.

Without --program it builds a release into build-bench/ first. --smoke makes
small photos and judges nothing, only to keep the script working. Standard
library only; needs ImageMagick and heif-enc.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import bench  # noqa: E402
from harness.processes import Failure  # noqa: E402

import maker  # noqa: E402


def environment_for(program):
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", maker.READER_VARIABLE)}
    reader = os.path.join(os.path.dirname(program), os.pardir, "bin", maker.READER)
    if os.path.exists(reader):
        environment[maker.READER_VARIABLE] = os.path.abspath(reader)
    return environment


def open_editors(program, photos, openings):
    """One call of the program: the seconds of each opening, for each photo."""
    done = subprocess.run([program, str(openings)] + photos, capture_output=True, text=True,
                          env=environment_for(program))
    if done.returncode != 0:
        raise Failure("%s failed (%d): %s" % (program, done.returncode, done.stderr))
    lines = done.stdout.splitlines()
    if len(lines) != len(photos):
        raise Failure("%s answered %r" % (program, done.stdout))
    return [[float(seconds) for seconds in line.split()[1:]] for line in lines]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", help="tandolo-crop-open to measure (default: build a release)")
    parser.add_argument("--before", help="tandolo-crop-open of an earlier build, measured beside")
    parser.add_argument("--build-dir", default=bench.default_build_dir())
    parser.add_argument("--photos", help="folder for the photos, kept between runs "
                        "(default: a temporary folder)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--openings", type=int, default=3, help="openings a photo and call")
    parser.add_argument("--smoke", action="store_true",
                        help="small photos, no judgement: only checks that the script works")
    args = parser.parse_args()
    for tool in ("convert", "heif-enc"):
        if shutil.which(tool) is None:
            sys.exit("%s is needed (ImageMagick, libheif-examples)" % tool)
    if args.program:
        program = os.path.abspath(args.program)
    else:
        build = args.build_dir
        bench.build_release(build, ["tandolo_crop_open", "tandolo_fotoleser"])
        program = os.path.join(build, "benchmarks", "tandolo-crop-open")
    programs = {"now": program}
    if args.before:
        programs["before"] = os.path.abspath(args.before)

    with tempfile.TemporaryDirectory(prefix="tandolo-crop-open-") as scratch:
        photo_dir = args.photos or os.path.join(scratch, "photos")
        os.makedirs(photo_dir, exist_ok=True)
        size = maker.SMOKE_PHOTO_SIZE if args.smoke else maker.PHOTO_SIZE
        jpegs = maker.make_photos(photo_dir, size)
        photos = {"JPEG": jpegs[0], "HEIC": maker.make_heic_photos(photo_dir, [jpegs[1]], True)[0]}
        times = {name: {kind: [] for kind in photos} for name in programs}
        try:
            for _, name in bench.rounds(times, args.rounds, progress=False):
                for kind, seconds in zip(photos, open_editors(programs[name],
                                                              list(photos.values()),
                                                              args.openings)):
                    times[name][kind] += seconds
        except Failure as failure:
            print("FAILED: %s" % failure)
            return 1

    info = bench.machine_description()
    print("Machine: %d cores, %s; %s." % (info["cores"], info["cpu"], info["system"]))
    print("Photos of %d x %d pixels; %d rounds of %d openings a photo, the first program "
          "changing from round to round; medians." % (size + (args.rounds, args.openings)))
    for kind in photos:
        now = statistics.median(times["now"][kind])
        line = "%s: opening %.3f s" % (kind, now)
        if args.before:
            before = statistics.median(times["before"][kind])
            line += ", before %.3f s, now / before %.2f" % (before, now / before)
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
