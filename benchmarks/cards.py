#!/usr/bin/env python3
"""Measures the cards to print beside the pictures made from the same photos.

Makes the 26 photos of benchmarks/maker.py (4000 x 3000 pixels, 12 megapixels,
JPEG at quality 92), makes them into the pictures of a folder once, then,
round after round and in turn:

- pictures: tandolo-bilder converting the 26 photos (`-o FOLDER PHOTO...`),
  the work the parent waits for already;
- cards: tandolo-bilder writing the folder's 52 cards (`-o FOLDER --karten
  FILE.pdf`), each photo read again through the photo reader and cut at card
  size, the back drawn afresh;
- drawn: the same for a folder without own pictures, the game's pictures
  drawn afresh from their shapes and no photo read.

For each: the wall time, the processor time (user + system) and the peak
resident memory of a process (ru_maxrss: the maker's, or a reader's where
larger). The first changes from round to round; the figures are medians over
the rounds, and the ratios are cards / pictures. One more call of the cards
records each photo reader's run, to show that one photo is read at a time.
Checks the PDF: 6 pages, and every own picture's image at least 590 pixels
across. Exit status 2 when the cards take longer than CARDS_SECONDS.

Without --program it builds a release of tandolo-bilder into build-bench/
first. --smoke makes small photos and judges nothing, only to keep the
script working. Standard library and poppler-utils (pdfinfo, pdfimages);
ImageMagick makes the photos.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "support"))

import maker  # noqa: E402
from harness import bench  # noqa: E402
from harness.processes import Failure  # noqa: E402
from harness.usage import run_measured, run_measured_with_helper  # noqa: E402

# "A few seconds" for the 52 cards of 26 phone photos.
CARDS_SECONDS = 10.0
CARD_PAGES = 6


def check_pdf(pdf, photos):
    """The PDF has its pages and each photo's image is sharp enough to print."""
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    if pages != CARD_PAGES:
        raise Failure("%s has %d pages, not %d" % (pdf, pages, CARD_PAGES))
    listing = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True,
                             check=True).stdout.splitlines()[2:]
    sharp = [line for line in listing if int(line.split()[3]) >= 590]
    # Both cards of each photo's pair show its image.
    if photos and len(sharp) < 2 * photos:
        raise Failure("%d images of at least 590 pixels in %s, not %d"
                      % (len(sharp), pdf, 2 * photos))


def cards_call(program, folder, pdf):
    return [program, "-o", folder, "--karten", pdf]


def main():
    args = maker.argument_parser(__doc__).parse_args()
    for tool in ("convert", "pdfinfo", "pdfimages"):
        if shutil.which(tool) is None:
            sys.exit("%s is needed" % tool)
    program = os.path.abspath(args.program) if args.program else \
        bench.build_release(args.build_dir, ["tandolo_bilder"]).bilder
    environment = maker.maker_environment()
    size = maker.SMOKE_PHOTO_SIZE if args.smoke else maker.PHOTO_SIZE
    results = {"pictures": [], "cards": [], "drawn": []}
    try:
        with tempfile.TemporaryDirectory(prefix="tandolo-cards-bench-") as scratch:
            photo_dir = args.photos or os.path.join(scratch, "photos")
            os.makedirs(photo_dir, exist_ok=True)
            photos = maker.make_photos(photo_dir, size)
            own = os.path.join(scratch, "own")
            run_measured([program, "-o", own] + photos, environment)
            maker.check_pictures(own)
            empty = os.path.join(scratch, "empty")
            os.makedirs(empty)
            for number, name in bench.rounds(results, args.rounds, progress=False):
                pdf = os.path.join(scratch, "%s-%d.pdf" % (name, number))
                if name == "pictures":
                    folder = os.path.join(scratch, "pictures-%d" % number)
                    results[name].append(run_measured([program, "-o", folder] + photos,
                                                      environment))
                    maker.check_pictures(folder)
                    shutil.rmtree(folder)
                    continue
                results[name].append(run_measured(
                    cards_call(program, own if name == "cards" else empty, pdf), environment))
                check_pdf(pdf, maker.PHOTOS if name == "cards" else 0)
                os.remove(pdf)
            readers = run_measured_with_helper(
                cards_call(program, own, os.path.join(scratch, "memory.pdf")), environment,
                maker.READER_VARIABLE, maker.reader_of(program))
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1

    def med(name, index):
        return bench.median(r[index] for r in results[name])

    info = bench.machine_description()
    lines = [
        bench.machine_line(info),
        "%d photos of %d x %d pixels, JPEG quality 92; %d rounds, the first changing from "
        "round to round; medians." % (maker.PHOTOS, size[0], size[1], args.rounds),
        "",
        "| measure | pictures (26 photos) | cards (52, from the photos) | cards / pictures "
        "| drawn (52, no photo) | drawn / pictures |",
        "|---|---|---|---|---|---|",
    ]
    for label, index, unit, scale in (("wall time", 0, "s", 1), ("processor time", 1, "s", 1),
                                      ("peak resident memory of a process", 2, "MiB", 1024)):
        lines.append("| %s | %.2f %s | %.2f %s | %.2f | %.2f %s | %.2f |"
                     % (label, med("pictures", index) / scale, unit,
                        med("cards", index) / scale, unit,
                        med("cards", index) / med("pictures", index),
                        med("drawn", index) / scale, unit,
                        med("drawn", index) / med("pictures", index)))
    lines += ["", maker.memory_line("Cards, one more call", readers)]
    quick = med("cards", 0) <= CARDS_SECONDS
    lines += ["", "cards within %.0f s: %s" % (CARDS_SECONDS, "yes" if quick else "**no**")]
    text = "\n".join(lines)
    if not args.markdown:
        text = text.replace("|", " ").replace("**", "")
    print(text)
    return 0 if quick or args.smoke else 2


if __name__ == "__main__":
    sys.exit(main())
