#!/usr/bin/env python3
"""Measures how soon the photo picker shows the first photos of a folder of 200.

Makes 200 photos of 4000 x 3000 pixels (12 megapixels), JPEG at quality 92: the
26 of benchmarks/maker.py, each linked under several names, since reading a
thumbnail costs the same whatever the scene. Then opens the folder in the
picker (tandolo-picker-bench, offscreen, a window of 1024 x 600) round after
round and prints the time to the first thumbnail and to all the thumbnails the
window shows at first, and the ratio of that time to the one second a parent
should wait at most.

    picker.py --program build/benchmarks/tandolo-picker-bench [--photos DIR]
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import maker  # noqa: E402

COUNT = 200


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="tandolo-picker-bench")
    parser.add_argument("--photos", help="folder for the 26 photos, kept between runs")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--smoke", action="store_true", help="small photos, no judgement")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="tandolo-picker-bench-") as scratch:
        source = args.photos or os.path.join(scratch, "photos")
        os.makedirs(source, exist_ok=True)
        size = maker.SMOKE_PHOTO_SIZE if args.smoke else maker.PHOTO_SIZE
        photos = maker.make_photos(source, size)
        folder = os.path.join(scratch, "Kamera")
        os.makedirs(folder)
        for i in range(COUNT):
            os.link(photos[i % len(photos)], os.path.join(folder, "IMG_%04d.jpg" % (i + 1)))
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=scratch)
        output = subprocess.run([args.program, folder, str(args.rounds)], env=environment,
                                capture_output=True, text=True, check=True).stdout
    print(output, end="")
    rounds = re.findall(r"first thumbnail (-?\d+) ms, all (\d+) shown (-?\d+) ms", output)
    if len(rounds) != args.rounds or any(int(r[0]) < 0 or int(r[2]) < 0 for r in rounds):
        print("FAILED: not every round showed its thumbnails")
        return 1
    first = statistics.median(int(r[0]) for r in rounds)
    screen = statistics.median(int(r[2]) for r in rounds)
    print("median: first thumbnail %d ms, the %s shown at first %d ms; %.2f of a second"
          % (first, rounds[0][1], screen, screen / 1000.0))
    return 0 if args.smoke or screen <= 1000 else 2


if __name__ == "__main__":
    sys.exit(main())
