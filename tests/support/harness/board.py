"""The game window's layout in client pixels, and the picture files it shows."""

import hashlib
import os
import shutil

from .processes import Failure, run_tool

CLIENT_WIDTH = 719
CLIENT_HEIGHT = 438

# Column and row (1-based) of each field: the left half in 2 x 2 blocks, the
# right half the left half turned by half a turn about the board's centre.
FIELD_CELLS = {
    1: (1, 1), 2: (2, 1), 3: (1, 2), 4: (2, 2),
    5: (3, 1), 6: (4, 1), 7: (3, 2), 8: (4, 2),
    9: (1, 3), 10: (2, 3), 11: (1, 4), 12: (2, 4),
    13: (3, 3), 14: (4, 3), 15: (3, 4), 16: (4, 4),
    17: (8, 4), 18: (7, 4), 19: (8, 3), 20: (7, 3),
    21: (6, 4), 22: (5, 4), 23: (6, 3), 24: (5, 3),
    25: (8, 2), 26: (7, 2), 27: (8, 1), 28: (7, 1),
    29: (6, 2), 30: (5, 2), 31: (6, 1), 32: (5, 1),
}

LEFT_HALF = list(range(1, 17))
RIGHT_HALF = list(range(17, 33))
ALL_FIELDS = list(range(1, 33))

# Controls: left, top, width, height in client pixels.
COMMAND1 = (8, 368, 89, 57)     # new game
COMMAND2 = (608, 400, 97, 25)   # parents' pages
CHECK1 = (328, 368, 121, 13)    # "offenes Spiel"
OPTION1 = (160, 368, 73, 17)    # "16 Felder"
OPTION2 = (240, 368, 65, 17)    # "32 Felder"
LABEL1 = (472, 368, 97, 17)     # "Versuche:"
LABEL2 = (608, 368, 97, 17)     # "Treffer:"
LABEL3 = (160, 408, 377, 17)    # version notice

# A spot of bare window background, left of field 1.
BACKGROUND_SPOT = (3, 40)

PICTURE_SIZE = 80
BORDER = 2
MOTIF_LETTERS = "abcdefghijklmnopqrstuvwxyz"
PICTURE_NAMES = ["Picture0.bmp"] + ["Picture%s.bmp" % c for c in MOTIF_LETTERS]


def field_outer(n):
    column, row = FIELD_CELLS[n]
    return (8 + 88 * (column - 1), 8 + 88 * (row - 1), 84, 84)


def field_client(n):
    left, top, _, _ = field_outer(n)
    return (left + BORDER, top + BORDER, PICTURE_SIZE, PICTURE_SIZE)


def centre(rect):
    left, top, width, height = rect
    return (left + width // 2, top + height // 2)


def picture_pixels(path):
    """The 8-bit RGB pixels of one 80 x 80 picture file."""
    data = run_tool(["convert", path, "-depth", "8", "rgb:-"])
    if len(data) != PICTURE_SIZE * PICTURE_SIZE * 3:
        raise Failure("%s is not 80 x 80 pixels" % path)
    return data


class PictureSet:
    """The back picture and the 26 motifs of a folder, decoded to RGB."""

    def __init__(self, folder):
        self.folder = folder
        paths = [os.path.join(folder, name) for name in PICTURE_NAMES]
        for path in paths:
            if not os.path.isfile(path):
                raise Failure("picture set incomplete: %s is missing" % path)
        # One run of each tool for all 27 files: a run costs a tenth of a second.
        sizes = run_tool(["identify", "-format", "%w %h\n"] + paths).decode().split("\n")
        for path, size in zip(paths, sizes):
            if size != "%d %d" % (PICTURE_SIZE, PICTURE_SIZE):
                raise Failure("%s is %s pixels, not 80 x 80" % (path, size))
        data = run_tool(["convert"] + paths + ["-depth", "8", "rgb:-"])
        length = PICTURE_SIZE * PICTURE_SIZE * 3
        if len(data) != length * len(paths):
            raise Failure("convert gave %d bytes for %d pictures" % (len(data), len(paths)))
        self.pixels = {name: data[i * length:(i + 1) * length]
                       for i, name in enumerate(PICTURE_NAMES)}

    def identify(self, region):
        """The picture name whose pixels the 80 x 80 region shows, or None."""
        for name, pixels in self.pixels.items():
            if region == pixels:
                return name
        # Allow a tiny difference, in case the display rounds colours; the first
        # row rules out most pictures cheaply.
        row = PICTURE_SIZE * 3
        for name, pixels in self.pixels.items():
            if (mean_difference(region[:row], pixels[:row]) < 8.0 and
                    mean_difference(region, pixels) < 1.0):
                return name
        return None


def mean_difference(first, second):
    if len(first) != len(second):
        return 255.0
    total = sum(abs(a - b) for a, b in zip(first, second))
    return total / len(first)


def digest(data):
    return hashlib.sha1(data).hexdigest()[:12]


def copy_pictures(source, target, names=PICTURE_NAMES):
    for name in names:
        shutil.copyfile(os.path.join(source, name), os.path.join(target, name))
