#!/usr/bin/env python3
"""Measures the picture maker against ImageMagick on phone-sized photos.

Makes 26 photos of 4000 x 3000 pixels (12 megapixels, the size phones give),
JPEG at quality 92 with fine detail throughout (a plasma fractal, each photo
shifted, tinted and mirrored differently), then, round after round and in turn:

- tandolo-bilder converting all 26 in one call (`-o FOLDER PHOTO...`);
- the README's ImageMagick command converting the same 26, one call a photo:
  `convert photo.jpg -resize 80x80^ -gravity center -extent 80x80
  -colors 16 -type Palette BMP3:Picturea.bmp`.

For each: the wall time of all its calls, their processor time (user + system)
and the peak resident memory of each process (ru_maxrss from wait4). Which
one goes first changes from round to round; the figures are medians over the
rounds, and the ratios are ImageMagick / maker. Exit status 2 when the maker is
not faster.

Without --program it builds a release of tandolo-bilder into build-bench/
first. --smoke makes small photos and judges nothing, only to keep the script
working. Standard library only; needs ImageMagick.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

from harness import bench  # noqa: E402
from harness.processes import Failure  # noqa: E402
from harness.usage import run_measured  # noqa: E402

PHOTOS = 26
PHOTO_SIZE = (4000, 3000)
SMOKE_PHOTO_SIZE = (400, 300)
PICTURE_BYTES = 14 + 40 + 80 * 80 * 3


def make_photos(folder, size):
    """Writes the photos (once; an existing set of this size is kept)."""
    names = [os.path.join(folder, "foto%dx%d-%02d.jpg" % (size + (i,)))
             for i in range(1, PHOTOS + 1)]
    if all(os.path.exists(name) for name in names):
        return names
    # Each photo its own scene, as the maker refuses look-alikes; two are
    # drawn at a time.
    commands = [["convert", "-size", "%dx%d" % size, "-seed", str(12 + i), "plasma:fractal",
                 "-quality", "92", name] for i, name in enumerate(names)]
    for start in range(0, len(commands), 2):
        drawing = [subprocess.Popen(command) for command in commands[start:start + 2]]
        if any(process.wait() != 0 for process in drawing):
            sys.exit("ImageMagick could not draw the photos")
    return names


def check_pictures(folder):
    for letter in "abcdefghijklmnopqrstuvwxyz":
        path = os.path.join(folder, "Picture%s.bmp" % letter)
        if not os.path.exists(path):
            raise Failure("%s was not written" % path)


def maker_round(program, photos, folder):
    # No display: the command line must not need one.
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    wall, cpu, peak = run_measured([program, "-o", folder] + photos, environment)
    check_pictures(folder)
    for letter in "abcdefghijklmnopqrstuvwxyz":
        if os.path.getsize(os.path.join(folder, "Picture%s.bmp" % letter)) != PICTURE_BYTES:
            raise Failure("the maker wrote no 80 x 80 24-bit bitmap")
    return wall, cpu, peak


def magick_round(photos, folder):
    os.makedirs(folder)
    wall = cpu = 0.0
    peak = 0
    for letter, photo in zip("abcdefghijklmnopqrstuvwxyz", photos):
        w, c, p = run_measured(["convert", photo, "-resize", "80x80^", "-gravity", "center",
                                "-extent", "80x80", "-colors", "16", "-type", "Palette",
                                "BMP3:" + os.path.join(folder, "Picture%s.bmp" % letter)])
        wall += w
        cpu += c
        peak = max(peak, p)
    check_pictures(folder)
    return wall, cpu, peak


def magick_version():
    try:
        first = subprocess.run(["convert", "-version"], capture_output=True, text=True,
                               check=True).stdout.splitlines()[0]
    except (OSError, subprocess.CalledProcessError, IndexError):
        return "unknown"
    return first.replace("Version: ", "").split(" https:")[0]


def measure(program, args):
    """Every round: both convert the photos; gives the results of each, the photos' size
    and their mean file size in MB."""
    with tempfile.TemporaryDirectory(prefix="tandolo-maker-bench-") as scratch:
        photo_dir = args.photos or os.path.join(scratch, "photos")
        os.makedirs(photo_dir, exist_ok=True)
        size = SMOKE_PHOTO_SIZE if args.smoke else PHOTO_SIZE
        photos = make_photos(photo_dir, size)
        megabytes = sum(os.path.getsize(p) for p in photos) / PHOTOS / 1e6

        results = {"maker": [], "magick": []}
        for round_number, name in bench.rounds(results, args.rounds, progress=False):
            folder = os.path.join(scratch, "%s-%d" % (name, round_number))
            if name == "maker":
                results[name].append(maker_round(program, photos, folder))
            else:
                results[name].append(magick_round(photos, folder))
            shutil.rmtree(folder)
    return results, size, megabytes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", help="tandolo-bilder to measure (default: build a release)")
    parser.add_argument("--build-dir", default=bench.default_build_dir())
    parser.add_argument("--photos", help="folder for the photos, kept between runs "
                        "(default: a temporary folder)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--markdown", action="store_true", help="print a markdown section")
    parser.add_argument("--smoke", action="store_true",
                        help="small photos, no judgement: only checks that the script works")
    args = parser.parse_args()

    if shutil.which("convert") is None:
        sys.exit("ImageMagick's convert is needed")
    program = os.path.abspath(args.program) if args.program else \
        bench.build_release(args.build_dir, ["tandolo_bilder"]).bilder
    try:
        results, size, megabytes = measure(program, args)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1

    def med(name, index):
        return bench.median(r[index] for r in results[name])

    wall_ratio = med("magick", 0) / med("maker", 0)
    cpu_ratio = med("magick", 1) / med("maker", 1)
    info = bench.machine_description()
    lines = [
        "Machine: %d cores, %s; %s; %s." % (info["cores"], info["cpu"], magick_version(),
                                            info["system"]),
        "%d photos of %d x %d pixels, JPEG quality 92, %.1f MB each on average; "
        "%d rounds, the first program changing from round to round; medians."
        % (PHOTOS, size[0], size[1], megabytes, args.rounds),
        "",
        "| measure | tandolo-bilder | ImageMagick | ImageMagick / tandolo-bilder |",
        "|---|---|---|---|",
        "| wall time, 26 photos | %.2f s | %.2f s | %.1f |" % (med("maker", 0),
                                                              med("magick", 0), wall_ratio),
        "| processor time, 26 photos | %.2f s | %.2f s | %.1f |" % (med("maker", 1),
                                                                   med("magick", 1), cpu_ratio),
        "| peak resident memory of a process | %.1f MiB | %.1f MiB | %.1f |"
        % (med("maker", 2) / 1024, med("magick", 2) / 1024, med("magick", 2) / med("maker", 2)),
        "",
        "Every round, tandolo-bilder | ImageMagick: wall s, processor s, peak MiB:",
        "",
    ]
    for i in range(args.rounds):
        maker, magick = results["maker"][i], results["magick"][i]
        lines.append("%d. %.2f, %.2f, %.1f | %.2f, %.2f, %.1f"
                     % (i + 1, maker[0], maker[1], maker[2] / 1024,
                        magick[0], magick[1], magick[2] / 1024))
    faster = wall_ratio > 1.0
    lines += ["", "maker faster: %s" % ("yes" if faster else "**no**")]
    text = "\n".join(lines)
    if not args.markdown:
        text = text.replace("|", " ").replace("**", "")
    print(text)
    return 0 if faster or args.smoke else 2


if __name__ == "__main__":
    sys.exit(main())
