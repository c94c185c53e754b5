#!/usr/bin/env python3
"""End-to-end scenarios: the built program on Xvfb, played with real clicks.

    tandolo_e2e.py --program BIN --pictures DIR [--bmpsuite DIR] [--evidence DIR] SCENARIO

Exit status 0 when every check of the scenario holds, 1 on a failed check,
77 when the scenario cannot run here.
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness import board  # noqa: E402
from harness.closing import CLOSES  # noqa: E402
from harness.play import (Looks, Player, all_back, close_message_box,  # noqa: E402
                          new_game, open_board, play_whole_game, start_sixteen_field_game,
                          wait_for_backs, wait_message_box, wait_shot)
from harness.processes import Failure, Skip  # noqa: E402
from harness.scenarios import run, step  # noqa: E402


# --- scenarios -------------------------------------------------------------

def scenario_startup(args, program):
    program.find_window()
    if program.size != (board.CLIENT_WIDTH, board.CLIENT_HEIGHT):
        raise Failure("client area is %dx%d, expected %dx%d" %
                      (program.size + (board.CLIENT_WIDTH, board.CLIENT_HEIGHT)))
    step("window named Tandolo with a client area of 719 x 438")
    shot = wait_for_backs(program, board.PictureSet(args.pictures))
    step("all 32 fields show the back picture")
    for n in board.ALL_FIELDS:
        left, top, width, height = board.field_outer(n)
        # Just outside the field's outer edge lies window background.
        for x, y in ((left - 1, top + 40), (left + width, top + 40),
                     (left + 40, top - 1), (left + 40, top + height)):
            if shot.pixel(x, y) != shot.background():
                raise Failure("field %d does not end where its place ends: pixel %d,%d is "
                              "%s, not background %s" % (n, x, y, shot.pixel(x, y),
                                                         shot.background()))
    step("every field's 84 x 84 outer place is surrounded by background")


def scenario_concealed_turns(args, program):
    program.find_window()
    looks = Looks(board.PictureSet(args.pictures))
    looks.learn_back(wait_for_backs(program, looks.pictures), board.ALL_FIELDS)
    player = Player(program, looks, board.ALL_FIELDS)

    # An unequal pair: both motifs in view, covered again about 2 s later.
    first = player.next_unknown()
    look = player.open_first(first)
    shot = program.shot()
    others = [n for n in board.ALL_FIELDS if n != first and
              looks.of(shot.field_picture(n)) != "back"]
    if others:
        raise Failure("opening field %d changed fields %s too" % (first, others))
    step("a click opens field %d: it shows %s, the others stay covered" % (first, look))
    while True:
        second = player.partner_for(first)
        clicked = time.monotonic()
        if not player.open_second(first, second):
            break
        # A pair by chance: let it leave the board and try two more fields.
        player.wait_hidden(first, second)
        first = player.next_unknown()
        player.open_first(first)
    unequal = (first, second)
    time.sleep(max(0.0, clicked + 1.0 - time.monotonic()))
    shot = program.shot()
    for n in unequal:
        if looks.of(shot.field_picture(n)) != player.known[n]:
            raise Failure("one second after the second click field %d no longer shows its "
                          "motif" % n)
    step("unequal pair %d/%d: both motifs still in view after one second" % unequal)
    wait_shot(program, all_back(looks, unequal),
              "unequal pair %d/%d was not covered again" % unequal, timeout=6)
    covered_after = time.monotonic() - clicked
    if covered_after < 1.5:
        raise Failure("unequal pair covered after %.1f s, expected about 2 s" % covered_after)
    step("unequal pair covered again %.1f s after the second click" % covered_after)
    player.open_pair = set()

    pair = player.learn_pair()
    waiting = player.next_unknown(exclude=pair)
    if waiting is None:
        raise Failure("no covered field left to click during the pause")

    # A found pair: in view during the pause, hidden after it; a click during the
    # pause is handled after it.
    player.open_first(pair[0])
    program.click_field(pair[1])
    clicked = time.monotonic()
    time.sleep(0.4)
    program.click_field(waiting)
    time.sleep(max(0.0, clicked + 1.0 - time.monotonic()))
    shot = program.shot()
    seen = time.monotonic() - clicked
    for n in pair:
        if shot.field_hidden(n) or looks.of(shot.field_picture(n)) != player.known[n]:
            raise Failure("%.1f s after the second click of pair %d/%d, field %d shows %s "
                          "instead of its motif" % (seen, pair[0], pair[1], n,
                                                    player.describe(n)))
    if looks.of(shot.field_picture(waiting)) != "back":
        raise Failure("field %d, clicked during the pause, opened during it" % waiting)
    step("found pair %d/%d stays in view %.1f s after the second click; field %d clicked "
         "during the pause is still covered" % (pair[0], pair[1], seen, waiting))
    wait_shot(program, lambda s: s.field_hidden(pair[0]) and s.field_hidden(pair[1]),
              "found pair %d/%d was not hidden" % pair, timeout=6)
    hidden_after = time.monotonic() - clicked
    if hidden_after < 1.5:
        raise Failure("found pair hidden after %.1f s, expected about 2 s" % hidden_after)
    step("found pair hidden %.1f s after the second click" % hidden_after)
    wait_shot(program, lambda s: looks.is_motif(looks.of(s.field_picture(waiting))),
              "field %d, clicked during the pause, did not open after it" % waiting)
    step("the click made during the pause opened field %d after the pause" % waiting)


def scenario_concealed_game(args, program):
    program.find_window()
    looks = Looks(board.PictureSet(args.pictures))
    shot = start_sixteen_field_game(program, looks)
    looks.learn_back(shot, board.LEFT_HALF)
    step("a new 16-field game: fields 1..16 covered")
    play_whole_game(program, looks, board.LEFT_HALF)


def scenario_open_play(args, program):
    program.find_window()
    pictures = board.PictureSet(args.pictures)
    new_game(program, open_play=True)
    motif = open_board(program, Looks(pictures), board.ALL_FIELDS)
    step("open play: all 32 fields face up, %d motifs twice each" % len(set(motif.values())))
    first = 1
    partner = next(n for n in board.ALL_FIELDS if n != first and motif[n] == motif[first])
    program.click_field(first)
    shot = wait_shot(program, lambda s: pictures.identify(s.field_picture_borderless(first)) ==
                     motif[first], "field 1's picture did not move 2 px up-left when picked")
    if pictures.identify(shot.field_picture(first)) is not None:
        raise Failure("field 1 shows its picture at both places at once")
    step("the first pick loses its border: its picture moved 2 px up and left")
    program.click_field(partner)
    clicked = time.monotonic()
    wait_shot(program, lambda s: s.field_hidden(first) and s.field_hidden(partner),
              "pair 1/%d was not taken off the board in open play" % partner)
    gone_after = time.monotonic() - clicked
    if gone_after >= 1.5:
        raise Failure("the pair left the board %.1f s after the second click; open play "
                      "has no pause" % gone_after)
    step("the pair 1/%d leaves the board %.1f s after the second click, without a pause" %
         (partner, gone_after))


def scenario_sixteen_fields(args, program):
    program.find_window()
    pictures = board.PictureSet(args.pictures)
    new_game(program, sixteen=True)
    wait_shot(program, lambda s: all(s.field_hidden(n) for n in board.RIGHT_HALF),
              "fields 17..32 still showed something other than background")
    step("16 fields: the right half shows only window background")
    right = (board.field_outer(32)[0], 8, 4 * 88 - 4, 4 * 88 - 4)
    shot = program.shot()
    if not shot.is_bare(right):
        raise Failure("the right half of the board is not bare window background")
    step("the whole right half of the board is bare")
    backs = [n for n in board.LEFT_HALF
             if pictures.identify(shot.field_picture(n)) != "Picture0.bmp"]
    if backs:
        raise Failure("fields %s of the left half do not show the back picture" % backs)
    step("fields 1..16 show the back picture")


def scenario_keyboard(args, program):
    program.find_window()
    pictures = board.PictureSet(args.pictures)
    wait_for_backs(program, pictures)
    # The focus starts on field 1; "16 Felder" is 33 Tabs on, the new-game
    # button 17 Shift+Tabs back from there.
    program.press_keys(["Tab"] * 33 + ["space"] + ["shift+Tab"] * 17 + ["space"])
    wait_shot(program, lambda s: all(s.field_hidden(n) for n in board.RIGHT_HALF),
              "Tab to \"16 Felder\", Space, Shift+Tab to the new-game button and Space "
              "did not start a 16-field game")
    step("Tab reaches \"16 Felder\", Space selects it, Shift+Tab and Space start a new game")
    # With fields 17..32 off the board the new-game button is followed by the
    # two option buttons. Once "16 Felder" has had the focus, Qt alone would
    # skip "32 Felder" and tick "offenes Spiel" here instead.
    program.press_keys(["Tab", "Tab", "space", "shift+Tab", "shift+Tab", "space"])
    wait_for_backs(program, pictures)
    step("Tab reaches \"32 Felder\" after \"16 Felder\", Space selects it, and the next "
         "game is concealed play with 32 fields")


def scenario_parents_pages(args, program):
    program.find_window()
    program.click_control(board.COMMAND2)
    display = program.display
    for page in range(1, 5):
        title = "Hinweise für die Eltern (%d)" % page
        box = wait_message_box(program, "^" + title.replace("(", "\\(").replace(")", "\\)") + "$")
        others = [w for w in display.find_windows("Hinweise") if w != box]
        if others:
            raise Failure("while page %d is open, other pages are open too" % page)
        step("page %d is open, alone" % page)
        close_message_box(program, box, "Hinweise")
    time.sleep(1.0)
    left = display.find_windows("Hinweise")
    if left:
        raise Failure("after page 4 another page opened: %s" %
                      display.window_name(left[0]))
    program.check_running("after the parents' pages")
    step("after page 4 no further page opens")


def scenario_notice_flash(args, program):
    program.find_window()
    # The flash timer starts just before the window is shown, so times count
    # from the window's appearance; a slow start-up moves them all alike.
    shown = time.monotonic()
    samples = []
    changes = []
    while True:
        taken = time.monotonic()
        region = program.shot().region(board.LABEL3)
        # A window found before its first paint shows a notice without text;
        # that first paint is no change of colour.
        if not samples and ink(region) == "no text" and taken - shown < 1.4:
            time.sleep(0.05)
            continue
        if samples and region != samples[-1][1]:
            changes.append((taken - shown, ink(region)))
        samples.append((taken - shown, region))
        last = changes[-1][0] if changes else 0.0
        if taken - shown >= max(7.5, last + 2.5) or taken - shown >= 12.0:
            break
        time.sleep(max(0.0, taken + 0.25 - time.monotonic()))
    described = ", ".join("%.2f s: %s" % change for change in changes)
    print("watched %.1f s from the window's appearance; ink %s at first; changes: %s" %
          (samples[-1][0], ink(samples[0][1]), described or "none"))
    if len(changes) != 3:
        raise Failure("the notice's text changed %d times, expected 3" % len(changes))
    if changes[-1][0] > 6.0:
        raise Failure("the third change came %.2f s after the window appeared, expected "
                      "about 4.5 s" % changes[-1][0])
    gaps = [later[0] - earlier[0] for earlier, later in zip(changes, changes[1:])]
    if any(not 0.8 <= gap <= 2.8 for gap in gaps):
        raise Failure("the changes came %s s apart, expected about 1.5 s" %
                      ", ".join("%.2f" % gap for gap in gaps))
    step("the notice's text changes colour three times, about 1.5 s apart, the last %.2f s "
         "after the window appeared, and then stays for %.1f s" %
         (changes[-1][0], samples[-1][0] - changes[-1][0]))


def ink(region):
    """The colour most common among the pixels that differ from the region's corner."""
    background = region[0:3]
    counts = {}
    for i in range(0, len(region), 3):
        pixel = region[i:i + 3]
        if pixel != background:
            counts[pixel] = counts.get(pixel, 0) + 1
    if not counts:
        return "no text"
    return "#" + max(counts, key=counts.get).hex()


def scenario_shipped_pictures(args, program):
    """Started in an empty folder: the pictures that come with the program."""
    program.find_window()
    pictures = board.PictureSet(args.pictures)
    wait_for_backs(program, pictures)
    step("in an empty folder all fields show the shipped back picture")
    program.click_field(1)
    wait_shot(program, lambda s: pictures.identify(s.field_picture(1)) not in
              (None, "Picture0.bmp"), "field 1 did not show a shipped motif")
    step("an opened field shows a shipped motif")


def scenario_placeholders(args, program):
    """The program alone, no pictures anywhere: placeholders, and a whole game."""
    program.find_window()
    looks = Looks()
    shot = program.shot()
    bare = [n for n in board.ALL_FIELDS if shot.is_bare(board.field_client(n))]
    if bare:
        raise Failure("without pictures fields %s show nothing at all" % bare)
    looks.learn_back(shot, board.ALL_FIELDS)
    step("without any picture files the fields show one placeholder back")
    shot = start_sixteen_field_game(program, looks)
    looks.learn_back(shot, board.LEFT_HALF)
    player = play_whole_game(program, looks, board.LEFT_HALF)
    motifs = set(player.known.values())
    if len(motifs) != 8:
        raise Failure("the 8 pairs showed %d different placeholders" % len(motifs))
    step("the 8 pairs showed 8 different placeholders")
    program.check_running("after a whole game")
    if "Picture0.bmp" not in program.output():
        raise Failure("the program did not say which picture it could not load; its "
                      "output:\n" + program.output())
    step("the program names the missing picture files")


def scenario_broken_pictures(args, program):
    """Broken picture files: the program starts and a game can be played."""
    program.find_window()
    looks = Looks()
    shot = start_sixteen_field_game(program, looks)
    looks.learn_back(shot, board.LEFT_HALF)
    step("with broken picture files the window opens and a 16-field game is dealt")
    play_whole_game(program, looks, board.LEFT_HALF, strict=False)
    program.check_running("after a whole game with broken pictures")


# --- folders the program starts in -----------------------------------------

def with_pictures(args):
    return lambda folder: board.copy_pictures(args.pictures, folder)


def empty_folder(args):
    return None


def program_alone(args, stage):
    """A copy of the program without its picture set beside it."""
    alone = stage.folder("bin")
    copy = os.path.join(alone, os.path.basename(args.program))
    shutil.copy2(args.program, copy)
    return copy


def broken_files(args):
    folder = os.path.join(args.bmpsuite, "b")
    if not os.path.isdir(folder):
        raise Skip("no broken bitmap files at %s" % folder)
    bad = sorted(name for name in os.listdir(folder) if name.endswith(".bmp"))
    if not bad:
        raise Skip("no .bmp files in %s" % folder)

    def prepare(target):
        # Every picture name gets a broken file, cycling through the suite.
        for i, name in enumerate(board.PICTURE_NAMES):
            shutil.copyfile(os.path.join(folder, bad[i % len(bad)]),
                            os.path.join(target, name))
    return prepare


SCENARIOS = {
    # name: (function, folder maker, runs the program copied alone)
    "startup": (scenario_startup, with_pictures, False),
    "concealed_turns": (scenario_concealed_turns, with_pictures, False),
    "concealed_game": (scenario_concealed_game, with_pictures, False),
    "open_play": (scenario_open_play, with_pictures, False),
    "sixteen_fields": (scenario_sixteen_fields, with_pictures, False),
    "keyboard": (scenario_keyboard, with_pictures, False),
    "parents_pages": (scenario_parents_pages, with_pictures, False),
    "notice_flash": (scenario_notice_flash, with_pictures, False),
    "shipped_pictures": (scenario_shipped_pictures, empty_folder, False),
    "placeholders": (scenario_placeholders, empty_folder, True),
    "broken_pictures": (scenario_broken_pictures, broken_files, True),
}
# Closing the window in each state of a game: these end the program themselves.
SCENARIOS.update({name: (lambda args, program, close=close:
                         close(program, board.PictureSet(args.pictures)), with_pictures, False)
                  for name, close in CLOSES.items()})
ENDS_PROGRAM = set(CLOSES)


def play_scenario(name):
    """The scenario as the runner calls it: the program on a display of its own,
    started in a folder made for the scenario."""
    function, folder_maker, alone = SCENARIOS[name]

    def staged(args, stage):
        prepare = folder_maker(args)
        executable = program_alone(args, stage) if alone else args.program
        folder = stage.folder("play")
        if prepare is not None:
            prepare(folder)
        program = stage.program(stage.xserver(), executable, folder).start()
        function(args, program)
        if name not in ENDS_PROGRAM:
            program.check_running("at the end of the scenario")
    return staged


def add_arguments(parser):
    parser.add_argument("--program", required=True, type=os.path.abspath,
                        help="the built tandolo executable")
    parser.add_argument("--pictures", required=True, type=os.path.abspath,
                        help="folder of the built picture set")
    parser.add_argument("--bmpsuite", default="", help="folder of the bitmap test suite")


if __name__ == "__main__":
    run(__doc__, {name: play_scenario(name) for name in SCENARIOS}, add_arguments)
