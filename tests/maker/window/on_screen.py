#!/usr/bin/env python3
"""Runs a test program on a private Xvfb display of the given size, or in a
private headless sway, a tiling compositor, with an output of that size.

    on_screen.py --screen 1024x600 [--scale 2] [--sway | --window-manager] -- PROGRAM [ARGUMENT...]

The program gets the display with Qt's X11 (or Wayland) platform and, with
--scale, Qt's scale factor. Exit status: the program's, or 77 when it cannot
run here.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))

from harness.processes import Failure, Skip  # noqa: E402
from harness.scenarios import SKIPPED  # noqa: E402
from harness.sway import Sway  # noqa: E402
from harness.xserver import XServer  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screen", required=True, help="WIDTHxHEIGHT in pixels")
    parser.add_argument("--scale", help="QT_SCALE_FACTOR for the program")
    parser.add_argument("--sway", action="store_true", help="in sway, tiled, not on Xvfb")
    parser.add_argument("--window-manager", action="store_true",
                        help="openbox on the Xvfb, which frames the windows")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no program given")
    size = tuple(int(n) for n in args.screen.split("x"))
    temp = tempfile.mkdtemp(prefix="tandolo-on-screen-")
    try:
        if args.sway:
            # Nothing is clicked, and every window is tiled.
            display = Sway(temp, 1, None, "tandolo-nothing-floats", size=size)
        else:
            display = XServer(temp, window_manager=args.window_manager)
            display.width, display.height = size
        with display:
            env = display.env()
            env["QT_QPA_PLATFORM"] = display.platform
            if not args.sway:
                env["XDG_RUNTIME_DIR"] = temp
            for key in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                        "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING"):
                env.pop(key, None)
            if args.scale:
                env["QT_SCALE_FACTOR"] = args.scale
            return subprocess.run(command, env=env, check=False).returncode
    except Skip as skip:
        print("SKIPPED: %s" % skip)
        return SKIPPED
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        shutil.rmtree(temp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
