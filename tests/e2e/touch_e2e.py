#!/usr/bin/env python3
"""End-to-end scenarios by touch: the built program on Xorg with a touch screen
(the inputtest driver on the dummy video driver), on X11 directly or on Wayland
through a sway nested on that Xorg.

    touch_e2e.py --program BIN --pictures DIR --pointer BIN [--screenshots DIR]
                 {x11,wayland} SCENARIO

Scenario "play": a game played with fingers, a hand resting on the window and
two fingers at once, the controls tapped, to the end box. "fullscreen": full
screen at 800x480 (by itself), 1024x600, 1280x720 and 1920x1080 (--vollbild),
the board scaled, tapped, and left with F11. "tiled" (Wayland): sway tiles the
window and the board fills it. Screenshots of full screen go to --screenshots.

Exit status 0 when every check holds, 1 on a failed check, 77 when the
scenario cannot run here (not root, a package missing).
"""

import math
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness.board import (ALL_FIELDS, CHECK1, COMMAND1, LABEL1, LEFT_HALF,  # noqa: E402
                           OPTION1, PICTURE_SIZE, RIGHT_HALF, PictureSet, centre,
                           copy_pictures, field_client, field_outer, mean_difference)
from harness.play import wait_shot  # noqa: E402
from harness.processes import Failure, step  # noqa: E402
from harness.program import expect_clean_exit  # noqa: E402
from harness.scenarios import run  # noqa: E402
from harness.sway import Sway  # noqa: E402
from harness.xorg import Xorg  # noqa: E402

REACTION = 8.0
BOARD = (719, 438)
APP_ID = "org.tandolo.tandolo"
# The bare face below the board, where a hand rests.
FACE = (300, 432)
SIZES = [(800, 480), (1024, 600), (1280, 720), (1920, 1080)]


def rounded(value):
    return int(math.floor(value + 0.5))


class Scale:
    """The board's factor and offset in a client area, as the window chooses them:
    whole from 2 up, the largest that fits below that, centred."""

    def __init__(self, size):
        width, height = size
        whole = min(width // BOARD[0], height // BOARD[1])
        self.factor = whole if whole >= 2 else min(width / BOARD[0], height / BOARD[1])
        self.offset = ((width - rounded(BOARD[0] * self.factor)) // 2,
                       (height - rounded(BOARD[1] * self.factor)) // 2)

    def point(self, x, y):
        return (self.offset[0] + rounded(x * self.factor),
                self.offset[1] + rounded(y * self.factor))

    def rect(self, rect):
        left, top, width, height = rect
        x0, y0 = self.point(left, top)
        x1, y1 = self.point(left + width, top + height)
        return (x0, y0, x1 - x0, y1 - y0)


class Fingers:
    """The game's window touched in board pixels, whatever its scale."""

    def __init__(self, program, scale=None):
        self.program = program
        self.scale = scale or Scale(BOARD)

    def at(self, x, y):
        ox, oy = self.program.origin
        sx, sy = self.scale.point(x, y)
        return ox + sx, oy + sy

    def down(self, finger, x, y):
        self.program.check_running("before a touch")
        self.program.display.finger_down(finger, *self.at(x, y))

    def move(self, finger, x, y):
        self.program.display.finger_move(finger, *self.at(x, y))

    def up(self, finger, x, y):
        self.program.display.finger_up(finger, *self.at(x, y))

    def slide(self, finger, start, end):
        """Down at start, over the half-way point to end, lifted there. A touch screen
        reports where a finger is before it is lifted; Wayland's lift has no place."""
        self.down(finger, *start)
        self.move(finger, (start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
        self.move(finger, *end)
        self.up(finger, *end)

    def tap(self, x, y, finger=0):
        self.down(finger, x, y)
        self.up(finger, x, y)

    def tap_field(self, n, finger=0):
        self.tap(*centre(field_outer(n)), finger=finger)


class Board:
    """What the fields show at the window's own size, named by the picture files."""

    def __init__(self, program, pictures):
        self.program = program
        self.pictures = pictures

    def shot(self, predicate, what):
        return wait_shot(self.program, predicate, what, REACTION)

    def motif(self, shot, n):
        name = self.pictures.identify(shot.field_picture(n))
        return name if name not in (None, "Picture0.bmp") else None

    def covered(self, shot, n):
        return self.pictures.identify(shot.field_picture(n)) == "Picture0.bmp"

    def settled(self, fields):
        """Waits until none of the fields shows a motif: covered again or taken off."""
        return self.shot(lambda s: all(s.field_hidden(n) or self.covered(s, n)
                                       for n in fields),
                         "fields %s were not covered again or taken off" % (fields,))


def start_game(args, stage, display, name, arguments=()):
    folder = stage.folder(name)
    copy_pictures(args.pictures, folder)
    program = stage.program(display, args.program, folder, arguments=list(arguments),
                            log_name=name + ".log", env={
                                "DBUS_SESSION_BUS_ADDRESS":
                                    "unix:path=" + os.path.join(stage.temp, "no-bus")})
    program.start()
    program.find_window("^Tandolo$", timeout=60, interval=0.1)
    return program


def displays(args, stage, width, height, floating=True):
    """The display the game runs on: Xorg with a window manager for X11, a sway
    nested on a bare Xorg for Wayland."""
    work = stage.folder("%dx%d" % (width, height))
    if args.platform == "x11":
        return stage.display(Xorg(work, width, height))
    # sway may run as another user, who passes through to its own folder.
    os.chmod(stage.temp, 0o711)
    xorg = stage.display(Xorg(work, width, height, window_manager=False))
    return stage.display(Sway(work, 1, args.pointer, APP_ID if floating else "no-such-app",
                              nest_on=xorg))


# --- play ------------------------------------------------------------------

def scenario_play(args, stage):
    """A concealed turn with a hand resting on the face, two fingers at once, slides,
    then open play chosen by taps and played to its end box by two-finger taps."""
    display = displays(args, stage, 1024, 768)
    program = start_game(args, stage, display, "play")
    if program.size != BOARD:
        raise Failure("the window is %dx%d, not its own size" % program.size)
    board = Board(program, PictureSet(args.pictures))
    fingers = Fingers(program)
    board.shot(lambda s: all(board.covered(s, n) for n in ALL_FIELDS),
               "the board was not dealt")

    fingers.down(0, *FACE)
    step("a hand rests on the face below the board (finger 0)")
    fingers.tap_field(7, finger=1)
    board.shot(lambda s: board.motif(s, 7), "field 7 did not open on a tap beside the hand")
    step("a tap on field 7 opens it")
    before = program.shot()
    # Two fingers 100 ms apart on two fields, as with both hands.
    fingers.down(1, *centre(field_outer(20)))
    time.sleep(0.1)
    fingers.down(2, *centre(field_outer(25)))
    fingers.up(1, *centre(field_outer(20)))
    time.sleep(0.1)
    fingers.up(2, *centre(field_outer(25)))
    shot = board.shot(lambda s: s.region(LABEL1) != before.region(LABEL1) and
                      board.motif(s, 25) is not None,
                      "two fingers on fields 20 and 25 did not both count")
    step("two fingers on fields 20 and 25: the first ends the turn, the second opens 25")
    board.settled([7, 20])

    # A slide of 30 pixels inside a field opens it (the second of 25's turn);
    # one of 60 does not.
    x, y = centre(field_outer(9))
    fingers.slide(1, (x - 15, y), (x + 15, y))
    board.shot(lambda s: board.motif(s, 9), "a tap sliding 30 pixels did not open field 9")
    board.settled([25, 9])
    x, y = centre(field_outer(10))
    fingers.slide(1, (x - 30, y), (x + 30, y))
    time.sleep(1.0)
    if board.motif(program.shot(), 10):
        raise Failure("a finger sliding 60 pixels over field 10 opened it")
    step("a finger sliding 30 pixels opens a field, one sliding 60 does not")

    # Open play with 16 fields chosen by taps, the hand still resting.
    for control in (OPTION1, CHECK1, COMMAND1):
        fingers.tap(*centre(control), finger=1)
    shot = board.shot(lambda s: all(board.motif(s, n) for n in LEFT_HALF) and
                      all(s.field_hidden(n) for n in RIGHT_HALF),
                      "open play with 16 fields was not dealt by taps")
    step("taps on \"16 Felder\", \"offenes Spiel\" and \">\" deal open play with 16 fields")
    pairs = {}
    for n in LEFT_HALF:
        pairs.setdefault(board.motif(shot, n), []).append(n)
    todo = sorted(pairs.values())
    for a, b in todo:
        fingers.down(1, *centre(field_outer(a)))
        fingers.down(2, *centre(field_outer(b)))
        fingers.up(1, *centre(field_outer(a)))
        fingers.up(2, *centre(field_outer(b)))
        if [a, b] != todo[-1]:
            board.shot(lambda s, a=a, b=b: s.field_hidden(a) and s.field_hidden(b),
                       "the pair %d/%d tapped with two fingers was not taken off" % (a, b))
    fingers.up(0, *FACE)
    box = display.wait_window("^Glückwunsch$", REACTION)
    step("8 pairs taken off with two fingers each: the box Glückwunsch")
    display.request_close(box)
    board.shot(lambda s: all(s.field_hidden(n) for n in ALL_FIELDS), "the board is not empty")
    expect_clean_exit(program, program.request_close(), REACTION)


# --- full screen -------------------------------------------------------------

def picture_at(shot, rect, factor):
    """The 80 x 80 picture read from its scaled place: each block's top-left pixel."""
    left, top, _, _ = rect
    rows = []
    for y in range(PICTURE_SIZE):
        for x in range(PICTURE_SIZE):
            rows.append(bytes(shot.pixel(left + rounded(x * factor), top + rounded(y * factor))))
    return b"".join(rows)


def whole_blocks(shot, rect, factor):
    """Whether each picture pixel is a factor x factor block of one colour."""
    left, top, _, _ = rect
    for y in range(PICTURE_SIZE * factor):
        for x in range(PICTURE_SIZE * factor):
            if shot.pixel(left + x, top + y) != \
                    shot.pixel(left + x - x % factor, top + y - y % factor):
                return False
    return True


def check_scaled_board(shot, scale, pictures, size):
    back = pictures.pixels["Picture0.bmp"]
    factor = scale.factor
    for n in ALL_FIELDS:
        rect = scale.rect(field_client(n))
        seen = picture_at(shot, rect, factor)
        if factor == int(factor):
            if seen != back:
                raise Failure("at %dx%d field %d does not show the back picture scaled %dx" %
                              (size + (n, factor)))
        elif mean_difference(seen, back) > 24:
            raise Failure("at %dx%d field %d looks unlike the back picture (mean difference "
                          "%.0f)" % (size + (n, mean_difference(seen, back))))
    if factor == int(factor) and not whole_blocks(shot, scale.rect(field_client(1)), factor):
        raise Failure("at factor %d the picture pixels are not whole blocks" % factor)
    for name, control in (("the new-game button", COMMAND1), ("the check box", CHECK1)):
        if shot.is_bare(scale.rect(control)):
            raise Failure("%s is not on the screen" % name)


def scenario_fullscreen(args, stage):
    """Full screen at each size: the board scaled and centred, tapped, left with F11
    or closed."""
    pictures = PictureSet(args.pictures)
    for width, height in SIZES:
        size = (width, height)
        print("# %dx%d" % size, flush=True)
        display = displays(args, stage, width, height)
        # The smallest display does not take the window with its frame: the game
        # goes full screen by itself there.
        by_itself = size == (800, 480)
        program = start_game(args, stage, display, "full%dx%d" % size,
                             () if by_itself else ("--vollbild",))
        shot = wait_shot(program, lambda s: program.display.geometry(program.window_id)[1] ==
                         size, "the window did not cover the %dx%d screen" % size, REACTION)
        program.origin, program.size = display.geometry(program.window_id)
        scale = Scale(size)
        back = pictures.pixels["Picture0.bmp"]
        shot = wait_shot(program, lambda s: picture_at(s, scale.rect(field_client(32)),
                                                       scale.factor) == back or
                         scale.factor != int(scale.factor), "the board was not drawn", REACTION)
        time.sleep(0.5)
        shot = program.shot()
        if args.screenshots:
            os.makedirs(args.screenshots, exist_ok=True)
            path = os.path.join(args.screenshots, "%s-%dx%d.png" % ((args.platform,) + size))
            shot.save_png(path)
        check_scaled_board(shot, scale, pictures, size)
        step("%dx%d%s: full screen, the board scaled %.3fx at %s, every field and control "
             "on the screen" % (size + (" by itself" if by_itself else " with --vollbild",
                                        scale.factor, scale.offset)))
        fingers = Fingers(program, scale)
        fingers.tap_field(13)
        wait_shot(program, lambda s: picture_at(s, scale.rect(field_client(13)),
                                                scale.factor) != picture_at(
                                                    shot, scale.rect(field_client(13)),
                                                    scale.factor),
                  "a tap on field 13 of the scaled board did not open it", REACTION)
        step("a tap on field 13 at its scaled place opens it")
        # Closed in full screen once, the other times after leaving it.
        if size != SIZES[-1]:
            program.press_keys(["F11"])
            wait_shot(program, lambda s: display.geometry(program.window_id)[1] == BOARD,
                      "F11 did not leave full screen", REACTION)
            step("F11 leaves full screen: the window is 719x438 again")
        expect_clean_exit(program, program.request_close(), REACTION)
        stage.displays.remove(display)
        display.stop()
        if getattr(display, "nest_on", None) is not None:
            stage.displays.remove(display.nest_on)
            display.nest_on.stop()


def scenario_tiled(args, stage):
    """sway tiles the window over its whole output: the board scales to fit it."""
    display = displays(args, stage, 1280, 720, floating=False)
    program = start_game(args, stage, display, "tiled")
    if program.size == BOARD:
        raise Failure("sway did not tile the window")
    scale = Scale(program.size)
    shot = wait_shot(program, lambda s: not s.is_bare(scale.rect(COMMAND1)),
                     "the scaled board was not drawn", REACTION)
    check_scaled_board(shot, scale, PictureSet(args.pictures), program.size)
    step("tiled to %dx%d, the board is scaled %.3fx" % (program.size + (scale.factor,)))
    expect_clean_exit(program, program.request_close(), REACTION)


def add_arguments(parser):
    parser.add_argument("--program", required=True, type=os.path.abspath)
    parser.add_argument("--pictures", required=True, type=os.path.abspath)
    parser.add_argument("--pointer", default="", help="the virtual pointer client")
    parser.add_argument("--screenshots", type=os.path.abspath,
                        help="folder for the full-screen screenshots")
    parser.add_argument("platform", choices=["x11", "wayland"])


if __name__ == "__main__":
    run(__doc__, {"play": scenario_play, "fullscreen": scenario_fullscreen,
                  "tiled": scenario_tiled}, add_arguments)
