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
              [--stored-thumbnails]

With --stored-thumbnails each photo carries, as phones store it, a thumbnail
of 160 x 120 in its Exif data (made by ImageMagick), which the picker shows
instead of decoding the photo.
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
THUMBNAIL = "160x120"


def big_endian(value, size):
    return value.to_bytes(size, "big")


def with_stored_thumbnail(photo, target):
    """The photo with an Exif segment holding a thumbnail, as cameras write it."""
    thumbnail = subprocess.run(["convert", photo, "-thumbnail", THUMBNAIL + "!", "-quality", "85",
                                "jpg:-"], capture_output=True, check=True).stdout
    # Big-endian TIFF: an empty first directory, then the thumbnail's.
    tiff = b"MM\0\x2a" + big_endian(8, 4) + big_endian(0, 2) + big_endian(14, 4)
    offset = 14 + 2 + 2 * 12 + 4
    tiff += big_endian(2, 2)
    tiff += b"\x02\x01\x00\x04" + big_endian(1, 4) + big_endian(offset, 4)
    tiff += b"\x02\x02\x00\x04" + big_endian(1, 4) + big_endian(len(thumbnail), 4)
    tiff += big_endian(0, 4) + thumbnail
    segment = b"\xff\xe1" + big_endian(len(tiff) + 8, 2) + b"Exif\0\0" + tiff
    with open(photo, "rb") as source:
        data = source.read()
    with open(target, "wb") as out:
        out.write(data[:2] + segment + data[2:])
    return target


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="tandolo-picker-bench")
    parser.add_argument("--photos", help="folder for the 26 photos, kept between runs")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--smoke", action="store_true", help="small photos, no judgement")
    parser.add_argument("--stored-thumbnails", action="store_true",
                        help="photos carrying a thumbnail in their Exif data, as phones write them")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="tandolo-picker-bench-") as scratch:
        source = args.photos or os.path.join(scratch, "photos")
        os.makedirs(source, exist_ok=True)
        size = maker.SMOKE_PHOTO_SIZE if args.smoke else maker.PHOTO_SIZE
        photos = maker.make_photos(source, size)
        if args.stored_thumbnails:
            os.makedirs(os.path.join(scratch, "stored"))
            photos = [with_stored_thumbnail(p, os.path.join(scratch, "stored", os.path.basename(p)))
                      for p in photos]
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
