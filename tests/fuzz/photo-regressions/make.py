#!/usr/bin/env python3
"""Writes the photo regression files into this folder, each the smallest
known form of a fault the photo path once had. Needs ImageMagick's convert
and libheif's heif-enc; the files are committed, so the tests and the fuzzer
need neither.

    tests/fuzz/photo-regressions/make.py
"""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def transparent_sixteen_bit_png():
    """4 x 4, 16 bits a channel with alpha, gamma 1.0 and its own primaries:
    colours with an alpha of one or two steps, which premultiplied and scaled
    can end above their alpha."""
    alphas = [0, 1, 2, 3, 5, 0x100, 0xFFFF]
    colours = [0, 0x1234, 0x8000, 0xFFFF]
    rows = b""
    state = 1
    for _ in range(4):
        rows += b"\0"
        for _ in range(4):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            alpha = alphas[state % len(alphas)]
            colour = colours[(state >> 8) % len(colours)]
            rows += struct.pack(">HHHH", colour, 0xFFFF - colour, colour, alpha)
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 16, 6, 0, 0, 0))
            + png_chunk(b"gAMA", struct.pack(">I", 100000))
            + png_chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000,
                                              30000, 60000, 15000, 6000))
            + png_chunk(b"IDAT", zlib.compress(rows, 9))
            + png_chunk(b"IEND", b""))


def small_progressive_jpeg(work):
    path = os.path.join(work, "small.jpg")
    subprocess.run(["convert", "-size", "16x16", "gradient:red-blue", "-interlace", "JPEG",
                    "-quality", "90", "-strip", path], check=True)
    with open(path, "rb") as f:
        return f.read()


def with_frame(jpeg, width, height, before_frame):
    """The JPEG with its frame header claiming width x height and the given
    bytes just before the frame header's marker."""
    at = jpeg.index(b"\xFF\xC2")
    frame = bytearray(jpeg[at:])
    struct.pack_into(">HH", frame, 5, height, width)
    return jpeg[:at] + before_frame + bytes(frame)


def damaged_heic(work):
    """A HEIC whose coded pixels are overwritten in the middle: libde265
    decodes it without an error and leaves parts of the picture unwritten."""
    source = os.path.join(work, "scene.png")
    heic = os.path.join(work, "scene.heic")
    subprocess.run(["convert", "-size", "1024x768", "gradient:red-blue", "-swirl", "200",
                    source], check=True)
    subprocess.run(["heif-enc", "-q", "60", "--no-thumb", "-o", heic, source], check=True,
                   stdout=subprocess.DEVNULL)
    with open(heic, "rb") as f:
        data = bytearray(f.read())
    start = data.index(b"mdat") + 4
    # Sixteen bytes a third into the coded picture.
    at = start + (len(data) - start) // 3
    for i in range(16):
        data[at + i] = (0x5A + 37 * i) & 0xFF
    return bytes(data)


def item_extents(heic):
    """{item id: (offset, length, where the length is written)} of each item's
    first extent, from the iloc box of a file libheif wrote (versions 0 and 1)."""
    at = heic.index(b"iloc") + 4
    version = heic[at]
    sizes = heic[at + 4], heic[at + 5]
    offset_size, length_size = sizes[0] >> 4, sizes[0] & 15
    base_size, index_size = sizes[1] >> 4, (sizes[1] & 15) if version else 0
    count = struct.unpack_from(">H", heic, at + 6)[0]
    p = at + 8

    def number(size):
        nonlocal p
        value = int.from_bytes(heic[p:p + size], "big")
        p += size
        return value
    extents = {}
    for _ in range(count):
        item = number(2)
        if version:
            number(2)  # construction method
        number(2)  # data reference
        base = number(base_size)
        extent_count = number(2)
        for extent in range(extent_count):
            number(index_size)
            offset = number(offset_size)
            length_at = p
            length = number(length_size)
            if extent == 0:
                extents[item] = (base + offset, length, length_at)
    return extents


def heic_with_damaged_thumbnail(work):
    """A HEIC of a scene with a thumbnail whose coded pixels are cut short,
    while the photo itself is whole."""
    source = os.path.join(work, "thumbnailed.png")
    heic = os.path.join(work, "thumbnailed.heic")
    subprocess.run(["convert", "-size", "1024x768", "gradient:green-yellow", "-swirl", "200",
                    source], check=True)
    subprocess.run(["heif-enc", "-q", "60", "-t", "320", "-o", heic, source], check=True,
                   stdout=subprocess.DEVNULL)
    with open(heic, "rb") as f:
        data = bytearray(f.read())
    # The thumbnail is the smaller of the two images.
    _, length, length_at = min(item_extents(data).values(), key=lambda e: e[1])
    struct.pack_into(">I", data, length_at, length // 3)
    return bytes(data)


def main():
    files = {}
    files["sixteen-bit-transparent-with-colour-space.png"] = transparent_sixteen_bit_png()
    with tempfile.TemporaryDirectory() as work:
        jpeg = small_progressive_jpeg(work)
        # 100 megapixels, progressive: 600 MB of coefficients, with a few
        # bytes that libjpeg skips before the frame header.
        files["stray-bytes-before-a-large-frame.jpg"] = with_frame(
            jpeg, 10000, 10000, b"\x00\x11\x22")
        files["stray-bytes-before-the-frame.jpg"] = with_frame(jpeg, 16, 16, b"\x00\x11\x22")
        # Fill bytes may come before any marker; a quarter of a megabyte of them.
        files["fill-bytes-before-the-frame.jpg"] = with_frame(jpeg, 16, 16, b"\xFF" * (1 << 18))
        if shutil.which("heif-enc"):
            files["damaged.heic"] = damaged_heic(work)
            files["thumbnail-cut-short.heic"] = heic_with_damaged_thumbnail(work)
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
