#!/usr/bin/env python3
"""End-to-end scenarios on Wayland: the built program in a headless sway.

    wayland_e2e.py --program BIN --pictures DIR --pointer BIN --scale N SCENARIO

The display is the harness's Sway: clicks from our virtual pointer client,
grim's screenshots read in logical pixels, sway's own close requests. Scenario
"play" runs the deal, a concealed turn, open play, the end box and the
parents' pages; "close" closes the window in each state, as on X.

Exit status 0 when every check holds, 1 on a failed check, 77 when a tool the
scenarios need is missing.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness.board import (  # noqa: E402
    ALL_FIELDS, COMMAND1, COMMAND2, LABEL1, LABEL2, LABEL3, RIGHT_HALF, LEFT_HALF, PictureSet,
    copy_pictures, field_client)
from harness.closing import CLOSES  # noqa: E402
from harness.play import (REACTION, Looks, close_message_box, new_game, open_board,  # noqa: E402
                          take_open_pairs, wait_for_backs, wait_message_box, wait_shot)
from harness.processes import Failure, step  # noqa: E402
from harness.program import expect_clean_exit  # noqa: E402
from harness.scenarios import run  # noqa: E402
from harness.sway import Sway  # noqa: E402

CLIENT = (719, 438)
APP_ID = "org.tandolo.tandolo"


def window_titles(program, pattern):
    """Titles of the visible windows whose title matches."""
    program.check_running("while the test was looking for a window")
    display = program.display
    return [display.window_name(w) for w in display.find_windows(pattern)]


def wait_box(program, title):
    """The box of that title, once it is shown."""
    return wait_message_box(program, "^%s$" % re.escape(title))


def close_box(program, box, title):
    """Closed by sway's close request: a headless sway has no keyboard."""
    close_message_box(program, box, "^%s$" % re.escape(title), key=None)


# --- scenarios -------------------------------------------------------------

def play_deal_and_turn(program, looks, scale):
    shot = wait_for_backs(program, looks.pictures)
    looks.learn_back(shot, ALL_FIELDS)
    step("the window is whole: %dx%d logical pixels, all 32 fields show the back picture"
         % CLIENT)
    controls = {"new game": COMMAND1, "parents": COMMAND2, "attempts": LABEL1,
                "hits": LABEL2, "notice": LABEL3}
    blank = [name for name, rect in controls.items() if shot.is_bare(rect)]
    if blank:
        raise Failure("controls show nothing: %s" % blank)
    if scale > 1:
        blurred = [n for n in ALL_FIELDS if not shot.sharp(field_client(n))]
        if blurred:
            raise Failure("at scale %d the pictures of fields %s are not sharp" %
                          (scale, blurred))
        step("at scale %d every picture pixel is a sharp %dx%d block of its own colour" %
             (scale, scale, scale))

    # A field opened by a real click shows its picture file exactly.
    before = shot
    program.click_field(7)
    opened = wait_shot(program, lambda s: looks.motif(s, 7), "field 7 did not open on a click")
    region = opened.field_picture(7)
    motif = looks.motif(opened, 7)
    if region != looks.pictures.pixels[motif]:
        raise Failure("field 7 shows %s, but not pixel for pixel" % motif)
    changed = [n for n in ALL_FIELDS if n != 7 and
               opened.field_picture(n) != before.field_picture(n)]
    if changed:
        raise Failure("a click on field 7 changed fields %s too" % changed)
    if scale > 1 and not opened.sharp(field_client(7)):
        raise Failure("the opened picture is not sharp at scale %d" % scale)
    step("a real click opens field 7: its 80x80 pixels are %s's exactly, the other fields "
         "are unchanged" % motif)

    # A concealed turn: the second field counts an attempt; an unequal pair
    # is covered again about two seconds later.
    second = next(n for n in ALL_FIELDS if n != 7)
    program.click_field(second)
    clicked = time.monotonic()
    shot = wait_shot(program, lambda s: s.region(LABEL1) != opened.region(LABEL1),
                     "the attempts counter did not change on the second click")
    if looks.motif(shot, second) == motif:
        wait_shot(program, lambda s: s.field_hidden(7) and s.field_hidden(second),
                  "the found pair 7/%d was not taken off" % second)
        step("fields 7 and %d were a pair and left the board after the pause" % second)
    else:
        wait_shot(program, lambda s: looks.of(s.field_picture(7)) ==
                  looks.of(s.field_picture(second)) == "back",
                  "the unequal pair 7/%d was not covered again" % second)
        took = time.monotonic() - clicked
        if took < 1.5:
            raise Failure("the unequal pair was covered after %.1f s, not about 2 s" % took)
        step("the unequal pair 7/%d is covered again %.1f s after the second click" %
             (second, took))


def play_open_game_to_end_box(program, looks):
    new_game(program, sixteen=True, open_play=True)
    motifs = open_board(program, looks, LEFT_HALF, "open play with 16 fields")
    wait_shot(program, lambda s: all(s.field_hidden(n) for n in RIGHT_HALF),
              "open play with 16 fields left the right half on the board")
    step("open play with 16 fields: the left half face up, the right half bare")
    take_open_pairs(program, motifs)
    box = wait_box(program, "Glückwunsch")
    step("taking the 8 pairs off brings the box Glückwunsch")
    close_box(program, box, "Glückwunsch")
    wait_shot(program, lambda s: all(s.field_hidden(n) for n in ALL_FIELDS),
              "the board was not empty after the box was closed")
    step("the box closes on its close request; the board is empty, the game runs on")


def play_parents_pages(program):
    program.click_control(COMMAND2)
    for page in range(1, 5):
        title = "Hinweise für die Eltern (%d)" % page
        box = wait_box(program, title)
        others = [t for t in window_titles(program, "^Hinweise") if t != title]
        if others:
            raise Failure("while page %d is open, %s is open too" % (page, others))
        # Under the page the window takes no click.
        if page == 1:
            before = program.shot()
            program.click_field(1)
            time.sleep(0.5)
            if program.shot().field_picture(1) != before.field_picture(1):
                raise Failure("a click on field 1 under the first page opened it")
            step("under the first page a click on a field does nothing")
        close_box(program, box, title)
    time.sleep(1.0)
    left = window_titles(program, "^Hinweise")
    if left:
        raise Failure("after page 4 another page opened: %s" % left)
    step("the four pages come one after the other, each alone, and no fifth")


def start_program(args, stage, sway, name):
    """The game in a folder of the shipped pictures, its window found and whole."""
    folder = stage.folder(name)
    copy_pictures(args.pictures, folder)
    # No session bus either: the bell falls back.
    program = stage.program(sway, args.program, folder, log_name=name + ".log", env={
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(stage.temp, "no-bus")})
    program.start()
    program.find_window("^Tandolo$", timeout=60, interval=0.1)
    if program.size != CLIENT:
        raise Failure("the window's client area is %dx%d, not %dx%d" % (program.size + CLIENT))
    return program


def start_sway(args, stage):
    print("wayland at scale %d" % args.scale, flush=True)
    return stage.display(Sway(stage.temp, args.scale, args.pointer, APP_ID))


def scenario_play(args, stage):
    """The deal, a concealed turn, open play to the end box, the parents' pages."""
    sway = start_sway(args, stage)
    program = start_program(args, stage, sway, "play")
    looks = Looks(PictureSet(args.pictures))
    play_deal_and_turn(program, looks, sway.scale)
    play_open_game_to_end_box(program, looks)
    play_parents_pages(program)
    expect_clean_exit(program, program.request_close(), REACTION)


def scenario_close(args, stage):
    """The window closed in each state of a game: each time the program ends with
    status 0 and says nothing."""
    sway = start_sway(args, stage)
    pictures = PictureSet(args.pictures)
    for name, close in CLOSES.items():
        print("# %s" % name, flush=True)
        close(start_program(args, stage, sway, name), pictures)


def add_arguments(parser):
    parser.add_argument("--program", required=True, type=os.path.abspath)
    parser.add_argument("--pictures", required=True, type=os.path.abspath)
    parser.add_argument("--pointer", default="", help="the virtual pointer client")
    parser.add_argument("--scale", type=int, default=1)


if __name__ == "__main__":
    run(__doc__, {"play": scenario_play, "close": scenario_close}, add_arguments)
