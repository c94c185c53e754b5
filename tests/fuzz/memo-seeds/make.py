#!/usr/bin/env python3
"""Writes the memo fuzz target's seeds into this folder with ffmpeg: a short
word-like tone between silences in each format the maker imports, small enough
for the fuzzer's input bound. The files are committed.

    tests/fuzz/memo-seeds/make.py
"""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
# A quarter second of a 300 Hz tone with its overtones, silence either side.
SOUND = ("aevalsrc='0.3*sin(2*PI*300*t)*sin(PI*(t-0.1)/0.25)*between(t,0.1,0.35)"
         "+0.1*sin(2*PI*900*t)*between(t,0.1,0.35)':d=0.45")

SEEDS = [
    ("word.wav", ["-ar", "8000", "-c:a", "pcm_s16le"]),
    ("word-stereo-float.wav", ["-ar", "8000", "-ac", "2", "-c:a", "pcm_f32le"]),
    ("word.flac", ["-ar", "8000"]),
    ("word.ogg", ["-ar", "16000", "-c:a", "libvorbis", "-q:a", "0"]),
    ("word.opus", ["-ar", "48000", "-c:a", "libopus", "-b:a", "8k"]),
    ("word.mp3", ["-ar", "8000", "-c:a", "libmp3lame", "-b:a", "8k"]),
    ("word.m4a", ["-ar", "8000", "-c:a", "aac", "-b:a", "16k"]),
]

for name, options in SEEDS:
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", SOUND,
                    "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact"]
                   + options + [os.path.join(HERE, name)], check=True)
