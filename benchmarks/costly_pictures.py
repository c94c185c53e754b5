"""The costliest Picture0.bmp files for a new game, written byte by byte.

Every field reads its picture anew, so a new game reads Picture0.bmp 32 times.
These files make each read as slow or as big as the header check allows:

- rows: the most pixels it accepts (640 x 480) at the most bytes per pixel,
  32-bit rows with bit-field masks, 1.2 MB, stored top-down;
- runs: an 8-bit run-length stream of one-pixel runs that makes exactly as
  many reads as it accepts (65536);
- old-runs, old-megapixel: the costliest ones the check accepted before its
  limits were tightened, an 8 MB run-length file of jumps that go nowhere and
  a 1024 x 1024 run-length picture; both are refused now.

The limits are read from picturefiles/BitmapCheck.h and
picturefiles/RunLengthCheck.h, so the files follow them; the benchmark tells
when the program refused one meant to be accepted.
"""

import os
import re
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH = 640
OLD_MAX_FILE_BYTES = 8 * 1024 * 1024


def limit(header, name):
    """The value of `inline constexpr ... name = a * b;` in a header of picturefiles/."""
    with open(os.path.join(ROOT, "picturefiles", header)) as source:
        match = re.search(r"\b%s = ([0-9 *]+);" % name, source.read())
    if not match:
        raise ValueError("no %s in picturefiles/%s" % (name, header))
    value = 1
    for factor in match.group(1).split("*"):
        value *= int(factor)
    return value


MAX_PIXELS = limit("BitmapCheck.h", "MaxBitmapPixels")
MAX_FILE_BYTES = limit("BitmapCheck.h", "MaxBitmapFileBytes")
MAX_RUN_LENGTH_READS = limit("RunLengthCheck.h", "MaxRunLengthReads")


def bitmap(width, height, bits, compression, pixels, masks=None):
    """A Windows 3.x bitmap; 8-bit ones get a grey palette of 256 colours."""
    palette = b""
    if bits <= 8:
        palette = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(1 << bits))
    extra = struct.pack("<III", *masks) if masks else b""
    offset = 14 + 40 + len(extra) + len(palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0,
                         2835, 2835, 0, 0)
    size = offset + len(pixels)
    return b"BM" + struct.pack("<IHHI", size, 0, 0, offset) + header + extra + palette + pixels


def rows():
    width = WIDTH
    height = min(MAX_PIXELS // width, (MAX_FILE_BYTES - 14 - 40 - 12) // (width * 4))
    row = bytes(range(256)) * (width * 4 // 256) + bytes(width * 4 % 256)
    return bitmap(width, -height, 32, 3, row * height, masks=(0xFF0000, 0xFF00, 0xFF))


def runs():
    """One-pixel runs row by row, two reads each, and two for each row's end."""
    width, height = WIDTH, MAX_PIXELS // WIDTH
    stream = bytearray()
    reads = 0
    while reads < MAX_RUN_LENGTH_READS:
        for x in range(width):
            if reads + 2 > MAX_RUN_LENGTH_READS:
                break
            stream += bytes((1, x % 256))
            reads += 2
        if reads + 2 > MAX_RUN_LENGTH_READS:
            break
        stream += b"\x00\x00"
        reads += 2
    return bitmap(width, height, 8, 1, bytes(stream))


def old_runs():
    jumps = (OLD_MAX_FILE_BYTES - 14 - 40 - 1024 - 2) // 4
    return bitmap(1024, 1024, 8, 1, b"\x00\x02\x00\x00" * jumps + b"\x00\x01")


def old_megapixel():
    # One run across the bottom row; the decoder still makes 1024 x 1024 pixels.
    return bitmap(1024, 1024, 8, 1, b"\xff\x40\xff\x80\xff\xc0\xff\xff\x00\x01")


PICTURES = {
    "rows": (rows, True),
    "runs": (runs, True),
    "old-runs": (old_runs, False),
    "old-megapixel": (old_megapixel, False),
}


def write(name, path):
    """Writes picture `name`; returns whether the header check should accept it."""
    make, accepted = PICTURES[name]
    with open(path, "wb") as out:
        out.write(make())
    return accepted
