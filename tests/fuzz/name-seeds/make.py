#!/usr/bin/env python3
"""Writes the name fuzz target's seeds into this folder: short name files as
the game reads them, with and without chunks to skip, and near misses of the
format. The files are committed.

    tests/fuzz/name-seeds/make.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 48000


def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def riff(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def fmt(tag=1, channels=1, rate=RATE, bits=16):
    align = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits))


def tone(count, hertz=1000):
    return b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * hertz * k / RATE)))
                    for k in range(count))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def main():
    write("canonical.wav", riff([fmt(), chunk(b"data", tone(240))]))
    write("list-chunk.wav", riff([chunk(b"LIST", b"INFOISFT\x05\0\0\0Lavf\0"), fmt(),
                                  chunk(b"data", tone(120, 440))]))
    write("odd-chunk-after.wav", riff([fmt(), chunk(b"data", tone(60)), chunk(b"id3 ", b"abc")]))
    write("stereo.wav", riff([fmt(channels=2), chunk(b"data", tone(100))]))
    write("rate-44100.wav", riff([fmt(rate=44100), chunk(b"data", tone(100))]))


if __name__ == "__main__":
    main()
