#!/usr/bin/env python3
"""Writes the photo fuzz target's seeds into this folder: one small photo of
each format the maker reads, JPEGs with every EXIF turn, baseline and
progressive, PNGs of several depths, HEIC with and without a thumbnail, AVIF.
Needs ImageMagick's convert and libheif's heif-enc; the files are committed.

    tests/fuzz/photo-seeds/make.py
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = ["-size", "48x32", "gradient:red-blue", "-fill", "yellow", "-draw", "rectangle 4,4 20,14"]


def convert(arguments, name):
    subprocess.run(["convert"] + SCENE + arguments + [os.path.join(HERE, name)], check=True)


def main():
    convert(["-quality", "80", "-strip"], "baseline.jpg")
    convert(["-quality", "80", "-strip", "-interlace", "JPEG"], "progressive.jpg")
    convert(["-quality", "80", "-strip", "-sampling-factor", "1x1"], "sampled-444.jpg")
    orientations = ["top-right", "bottom-right", "bottom-left", "left-top", "right-top",
                    "right-bottom", "left-bottom"]
    for number, orientation in enumerate(orientations, start=2):
        convert(["-quality", "70", "-orient", orientation], "exif-%d.jpg" % number)
    convert(["-strip"], "rgb.png")
    convert(["-strip", "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%"], "alpha.png")
    convert(["-strip", "-depth", "16"], "deep.png")
    convert(["-strip", "-colors", "8", "-type", "Palette"], "palette.png")
    convert(["-strip", "-colors", "8", "-transparent", "yellow"], "transparent.gif")
    convert([], "bitmap.bmp")
    convert(["-quality", "70"], "lossy.webp")
    convert(["-compress", "LZW"], "lzw.tif")
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "scene.png")
        subprocess.run(["convert"] + SCENE + [source], check=True)
        for name, arguments in [("whole.heic", ["--no-thumb"]),
                                ("with-thumbnail.heic", ["-t", "24"]),
                                ("whole.avif", ["-A", "-p", "chroma=422", "--no-thumb"])]:
            subprocess.run(["heif-enc", "-q", "50"] + arguments +
                           ["-o", os.path.join(HERE, name), source],
                           check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
