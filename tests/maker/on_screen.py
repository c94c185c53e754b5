#!/usr/bin/env python3
"""Runs a test program on a private Xvfb display of the given size.

    on_screen.py --screen 1024x600 [--scale 2] -- PROGRAM [ARGUMENT...]

The program gets the display with Qt's X11 platform and, with --scale, Qt's
scale factor. Exit status: the program's, or 77 when Xvfb is not installed.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import tandolo_driver as d  # noqa: E402

SKIPPED = 77


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screen", required=True, help="WIDTHxHEIGHT in pixels")
    parser.add_argument("--scale", help="QT_SCALE_FACTOR for the program")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no program given")
    if shutil.which("Xvfb") is None:
        print("SKIPPED: Xvfb is not installed")
        return SKIPPED
    width, height = (int(n) for n in args.screen.split("x"))
    temp = tempfile.mkdtemp(prefix="tandolo-on-screen-")
    try:
        with d.XServer(temp, screen=(width, height)) as xserver:
            env = xserver.env()
            env["QT_QPA_PLATFORM"] = "xcb"
            env["XDG_RUNTIME_DIR"] = temp
            for key in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                        "QT_ENABLE_HIGHDPI_SCALING"):
                env.pop(key, None)
            if args.scale:
                env["QT_SCALE_FACTOR"] = args.scale
            return subprocess.run(command, env=env, check=False).returncode
    except d.Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(temp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
