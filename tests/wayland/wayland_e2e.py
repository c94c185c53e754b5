#!/usr/bin/env python3
"""End-to-end scenarios on Wayland: the built program in a headless sway.

    wayland_e2e.py --program BIN --pictures DIR --pointer BIN --scale N SCENARIO

The display is the harness's Sway: clicks from our virtual pointer client,
grim's screenshots read in logical pixels, sway's own close requests. Scenario
"play" runs the deal, a concealed turn, open play, the end box and the
parents' pages; "close" closes the window in each state.

Exit status 0 when every check holds, 1 on a failed check, 77 when a tool the
scenarios need is missing.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness.board import (  # noqa: E402
    ALL_FIELDS, CHECK1, COMMAND1, COMMAND2, LABEL1, LABEL2, LABEL3, LEFT_HALF, OPTION1,
    RIGHT_HALF, PictureSet, copy_pictures, field_client)
from harness.play import wait_shot  # noqa: E402
from harness.processes import Failure, step  # noqa: E402
from harness.program import expect_clean_exit  # noqa: E402
from harness.scenarios import run  # noqa: E402
from harness.sway import Sway  # noqa: E402

# Generous: the sanitizer build on a busy machine is slow.
REACTION = 8.0
CLIENT = (719, 438)
APP_ID = "org.tandolo.tandolo"


def window_titles(program, pattern):
    """Titles of the visible windows whose title matches."""
    program.check_running("while the test was looking for a window")
    display = program.display
    return [display.window_name(w) for w in display.find_windows(pattern)]


def wait_box(program, title):
    """The box of that title, once it is shown."""
    return program.display.wait_window(
        "^%s$" % re.escape(title), REACTION,
        lambda: program.check_running("while the test waited for the box %s" % title), 0.1)


def close_box(program, box):
    program.display.request_close(box)


class Board:
    """What the fields show, named by the picture files."""

    def __init__(self, program, pictures):
        self.program = program
        self.pictures = pictures

    def wait_shot(self, predicate, what):
        return wait_shot(self.program, predicate, what, REACTION)

    def name(self, shot, n):
        return self.pictures.identify(shot.field_picture(n))

    def motif(self, shot, n):
        name = self.name(shot, n)
        return name if name not in (None, "Picture0.bmp") else None

    def wait_backs(self, fields):
        return self.wait_shot(
            lambda s: all(self.name(s, n) == "Picture0.bmp" for n in fields),
            "not all of fields %d..%d showed the back picture" % (fields[0], fields[-1]))

    def open(self, n):
        """Clicks a covered field; gives back the motif it shows."""
        self.program.click_field(n)
        shot = self.wait_shot(lambda s: self.motif(s, n),
                              "field %d showed no motif after a click" % n)
        return self.motif(shot, n)

    def concealed_pair(self, fields):
        """Opens fields until a pair is known, in a turn of its own: gives back
        (first, second) with the first open and the second covered."""
        known = {}
        first = None
        for n in fields:
            motif = self.open(n)
            if first is None:
                partner = next((k for k, m in known.items() if m == motif), None)
                if partner is not None:
                    return n, partner
                first = n
            elif motif == known[first]:
                # A pair by chance: let it leave the board.
                self.wait_shot(lambda s, a=first, b=n: s.field_hidden(a) and
                                       s.field_hidden(b), "pair %d/%d was not taken off" %
                                       (first, n))
                del known[first]
                first = None
                continue
            else:
                partner = next((k for k, m in known.items() if m == motif), None)
                first = None
                if partner is not None:
                    # The next click covers the unequal pair and opens the partner.
                    known[n] = motif
                    self.open(partner)
                    return partner, n
            known[n] = motif
        raise Failure("no pair among fields %s" % fields)

    def open_play(self, sixteen):
        """Starts open play as a player does; gives back {field: motif}."""
        if sixteen:
            self.program.click_control(OPTION1)
        self.program.click_control(CHECK1)
        self.program.click_control(COMMAND1)
        fields = LEFT_HALF if sixteen else ALL_FIELDS
        shot = self.wait_shot(
            lambda s: all(self.motif(s, n) for n in fields) and
            (not sixteen or all(s.field_hidden(n) for n in RIGHT_HALF)),
            "open play did not show all %d fields face up" % len(fields))
        return {n: self.motif(shot, n) for n in fields}

    def clear_open(self, motifs, leave=0):
        """Takes pairs off an open board, leaving the given number of pairs."""
        pairs = {}
        for n, motif in motifs.items():
            pairs.setdefault(motif, []).append(n)
        if sorted(len(p) for p in pairs.values()) != [2] * len(pairs):
            raise Failure("open play shows no pairs: %s" % motifs)
        todo = sorted(pairs.values())
        for a, b in todo[:len(todo) - leave]:
            self.program.click_field(a)
            self.program.click_field(b)
            last = leave == 0 and [a, b] == todo[-1]
            if not last:
                self.wait_shot(lambda s, a=a, b=b: s.field_hidden(a) and
                                       s.field_hidden(b),
                                       "open pair %d/%d was not taken off" % (a, b))
        return todo[len(todo) - leave:]


# --- scenarios -------------------------------------------------------------

def play_deal_and_turn(program, board, scale):
    shot = board.wait_backs(ALL_FIELDS)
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
    opened = board.wait_shot(lambda s: board.motif(s, 7), "field 7 did not open on a click")
    region = opened.field_picture(7)
    motif = board.motif(opened, 7)
    if region != board.pictures.pixels[motif]:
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
    shot = board.wait_shot(lambda s: s.region(LABEL1) != opened.region(LABEL1),
                             "the attempts counter did not change on the second click")
    if board.motif(shot, second) == motif:
        board.wait_shot(lambda s: s.field_hidden(7) and s.field_hidden(second),
                          "the found pair 7/%d was not taken off" % second)
        step("fields 7 and %d were a pair and left the board after the pause" % second)
    else:
        board.wait_shot(lambda s: board.name(s, 7) == board.name(s, second) == "Picture0.bmp",
                          "the unequal pair 7/%d was not covered again" % second)
        took = time.monotonic() - clicked
        if took < 1.5:
            raise Failure("the unequal pair was covered after %.1f s, not about 2 s" % took)
        step("the unequal pair 7/%d is covered again %.1f s after the second click" %
             (second, took))


def play_open_game_to_end_box(program, board):
    motifs = board.open_play(sixteen=True)
    step("open play with 16 fields: the left half face up, the right half bare")
    board.clear_open(motifs)
    box = wait_box(program, "Glückwunsch")
    step("taking the 8 pairs off brings the box Glückwunsch")
    close_box(program, box)
    board.wait_shot(lambda s: all(s.field_hidden(n) for n in ALL_FIELDS) and
                      not window_titles(program, "^Glückwunsch$"),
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
        close_box(program, box)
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
    board = Board(program, PictureSet(args.pictures))
    play_deal_and_turn(program, board, sway.scale)
    play_open_game_to_end_box(program, board)
    play_parents_pages(program)
    expect_clean_exit(program, program.request_close(), REACTION)


def close_at_parents_page(program, board):
    program.click_control(COMMAND2)
    wait_box(program, "Hinweise für die Eltern (1)")
    step("the first parents' page is open")
    expect_clean_exit(program, program.request_close(), REACTION)


def close_at_end_box(program, board):
    board.clear_open(board.open_play(sixteen=True))
    wait_box(program, "Glückwunsch")
    step("open play to the end: the box Glückwunsch is open")
    expect_clean_exit(program, program.request_close(), REACTION)


def close_during_pause(program, board):
    first, second = board.concealed_pair(ALL_FIELDS)
    program.click_field(second)
    clicked = time.monotonic()
    # The pair is shown just before the pause begins; a busy machine may take
    # a while to get there.
    board.wait_shot(lambda s: board.motif(s, second), "field %d did not open" % second)
    requested = program.request_close()
    time.sleep(0.5)
    shot = program.shot()
    for n in (first, second):
        if board.motif(shot, n) is None:
            raise Failure("during the pause after pair %d/%d field %d no longer shows its "
                          "motif: the close cut the pause short" % (first, second, n))
    step("close request %.1f s after the second click of pair %d/%d; the pair stays in view"
         % (requested - clicked, first, second))
    expect_clean_exit(program, requested, REACTION)
    if time.monotonic() - clicked < 1.5:
        raise Failure("the program ended before the two-second pause was over")


def close_mid_game(program, board):
    while True:
        shot = program.shot()
        a, b = [n for n in ALL_FIELDS if not shot.field_hidden(n)][:2]
        first = board.open(a)
        program.click_field(b)
        shot = board.wait_shot(lambda s: board.motif(s, b), "field %d did not open" % b)
        if board.motif(shot, b) != first:
            break
        board.wait_shot(lambda s: s.field_hidden(a) and s.field_hidden(b),
                          "pair %d/%d was not taken off" % (a, b))
    step("an unequal pair %d/%d is face up, its cover-up due" % (a, b))
    expect_clean_exit(program, program.request_close(), REACTION)


CLOSES = [("parents' page", close_at_parents_page), ("end box", close_at_end_box),
          ("pause after a pair", close_during_pause), ("game in progress", close_mid_game)]


def scenario_close(args, stage):
    """The window closed at a parents' page, the end box, the pause after a pair and
    mid-game: each time the program ends with status 0 and says nothing."""
    sway = start_sway(args, stage)
    pictures = PictureSet(args.pictures)
    for what, scenario in CLOSES:
        print("# close at: %s" % what, flush=True)
        program = start_program(args, stage, sway, scenario.__name__)
        board = Board(program, pictures)
        # The first clicks wait for the dealt board on the screen.
        board.wait_backs(ALL_FIELDS)
        scenario(program, board)


def add_arguments(parser):
    parser.add_argument("--program", required=True, type=os.path.abspath)
    parser.add_argument("--pictures", required=True, type=os.path.abspath)
    parser.add_argument("--pointer", default="", help="the virtual pointer client")
    parser.add_argument("--scale", type=int, default=1)


if __name__ == "__main__":
    run(__doc__, {"play": scenario_play, "close": scenario_close}, add_arguments)
