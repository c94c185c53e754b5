#!/usr/bin/env python3
"""The picture maker on a real display, as a parent uses it.

    maker_e2e.py --bilder BIN --pictures DIR [--evidence DIR] photos_to_game

With a fresh home folder: clicks the back picture's place, chooses two
photos in the photo picker by typing their folder and taking all of it,
saves, presses "Spielen"
and finds the converted photo on every field of the game, which runs in the
own-pictures folder. Exit status 0 when every check holds, 1 on a failed
check, 77 when it cannot run here.
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness import board  # noqa: E402
from harness.home import make_home, own_pictures_folder  # noqa: E402
from harness.processes import (Failure, executable_of, folder_of, process_gone,  # noqa: E402
                               processes_running, run_tool, wait_for)
from harness.scenarios import run  # noqa: E402

REACTION = 30.0
MAKER_TITLE = "^Tandolo – eigene Bilder$"
DIALOG_TITLE = "^Fotos wählen$"
GAME_TITLE = "^Tandolo$"
PICTURE = board.PICTURE_SIZE

ORANGE = (255, 165, 0)
NAVY = (0, 0, 128)
GREEN = (0x20, 0xa0, 0x40)
WHITE = (255, 255, 255)


def pixel(pixels, x, y):
    offset = (y * PICTURE + x) * 3
    return tuple(pixels[offset:offset + 3])


def near(colour, expected, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def click_picture(xserver, position):
    x, y = position
    xserver.click(x + PICTURE // 2, y + PICTURE // 2)


def picture_at(shot, position):
    return shot.region(position + (PICTURE, PICTURE))


def make_photos(folder):
    # The picker gives them in the order of their names.
    back = os.path.join(folder, "1-rueckseite.jpg")
    motif = os.path.join(folder, "2-katze.png")
    # Wider than high, so only the centred square is kept.
    run_tool(["convert", "-size", "1200x900", "xc:orange", "-fill", "navy",
              "-draw", "circle 600,450 600,250", "-quality", "92", back])
    run_tool(["convert", "-size", "500x700", "xc:#20a040", "-fill", "white",
              "-draw", "rectangle 200,300 300,400", motif])
    return back, motif


def photos_to_game(args, stage):
    home = make_home(stage.temp)
    own = own_pictures_folder(home)
    photos = stage.folder("Fotos")
    shipped = board.PictureSet(args.pictures)
    game = os.path.realpath(os.path.join(os.path.dirname(args.bilder), "tandolo"))

    xserver = stage.xserver()
    make_photos(photos)

    def stop_games():
        # The game the maker started is not our child: ended by its folder.
        for pid in processes_running(game, stage.temp):
            os.kill(pid, signal.SIGTERM)
    stage.at_end(stop_games)
    maker = stage.program(xserver, args.bilder, home, log_name="bilder.log", home=home).start()
    window = xserver.wait_window(MAKER_TITLE, 60,
                                 lambda: maker.check_running("before its window appeared"),
                                 0.1)

    # The places show the shipped pictures while there are no own ones.
    back_shipped = shipped.pixels["Picture0.bmp"]
    a_shipped = shipped.pixels["Picturea.bmp"]
    back_at = wait_for("the shipped back picture shown in its place",
                       lambda: xserver.screenshot().find_picture(back_shipped), REACTION)
    a_at = xserver.screenshot().find_picture(a_shipped)
    if a_at is None:
        raise Failure("the shipped Picturea.bmp is not shown in its place")
    print("places: back picture at %s, a at %s" % (back_at, a_at))

    # The back picture changes only when its place is clicked first.
    click_picture(xserver, back_at)
    xserver.press_keys(window, ["alt+f"])
    dialog = wait_for("the photo picker", lambda: xserver.find_windows(DIALOG_TITLE, 1),
                      REACTION)[0]
    xserver.press_keys(dialog, ["alt+o", "ctrl+a"])
    xserver.type_text(dialog, photos)
    xserver.press_keys(dialog, ["Return"])
    time.sleep(1.0)
    xserver.press_keys(dialog, ["ctrl+a", "Return"])
    wait_for("the photo picker closing",
             lambda: not xserver.find_windows(DIALOG_TITLE, 0.1), REACTION)

    # A place waiting for its photo already differs from the shipped picture,
    # so the photos' own colours are looked for.
    def converted():
        shot = xserver.screenshot()
        back = picture_at(shot, back_at)
        a = picture_at(shot, a_at)
        return near(pixel(back, 40, 40), NAVY) and near(pixel(back, 1, 1), ORANGE) and \
            near(pixel(a, 40, 40), WHITE) and near(pixel(a, 1, 1), GREEN)
    wait_for("both places showing their converted photo", converted, 60)
    if os.path.exists(own):
        raise Failure("%s was written before saving" % own)

    # The places show each photo as it is taken; "Speichern" is enabled only
    # once the whole batch has ended, which on a loaded machine can be a while
    # later. A parent presses again then; so does this test.
    def saved():
        if not (os.path.isdir(own) and os.listdir(own)):
            xserver.press_keys(window, ["alt+s"])
            time.sleep(1.0)
        # Beside the pictures, the note of the photo each came from.
        return os.path.isdir(own) and sorted(os.listdir(own)) == [
            ".tandolo-fotos.json", "Picture0.bmp", "Picturea.bmp"]
    wait_for("Picture0.bmp and Picturea.bmp saved", saved, 60)
    back_own = board.picture_pixels(os.path.join(own, "Picture0.bmp"))
    a_own = board.picture_pixels(os.path.join(own, "Picturea.bmp"))
    checks = [
        ("the back picture's middle", pixel(back_own, 40, 40), NAVY),
        ("the back picture's corner", pixel(back_own, 1, 1), ORANGE),
        ("picture a's middle", pixel(a_own, 40, 40), WHITE),
        ("picture a's corner", pixel(a_own, 1, 1), GREEN),
    ]
    for what, colour, expected in checks:
        if not near(colour, expected):
            raise Failure("%s is %s, the photo has %s there" % (what, colour, expected))
    # The places show what the game will show: the saved files.

    def saved_shown():
        shot = xserver.screenshot()
        return picture_at(shot, back_at) == back_own and picture_at(shot, a_at) == a_own
    wait_for("the places showing the saved pictures", saved_shown, REACTION)

    xserver.press_keys(window, ["alt+p"])
    games = wait_for("the game's window", lambda: xserver.find_windows(GAME_TITLE, 1), REACTION)
    pid = xserver.window_pid(games[0])
    if executable_of(pid) != game:
        raise Failure("the window 'Tandolo' belongs to %s" % executable_of(pid))
    folder = folder_of(pid)
    if folder != os.path.realpath(own):
        raise Failure("the game runs in %s, not in %s" % (folder, own))
    origin, _ = xserver.geometry(games[0])

    def fields_show_photo():
        shot = xserver.screenshot(origin)
        return all(shot.field_picture(n) == back_own for n in board.ALL_FIELDS)
    wait_for("all 32 fields of the game showing the converted photo", fields_show_photo,
             REACTION)
    print("the game runs in %s; all 32 fields show the photo made the back picture" % folder)

    # Both close as a window manager asks them to, the maker with nothing left
    # to save, and end cleanly; a sanitizer build says here what they leaked.
    xserver.request_close(games[0])
    wait_for("the game ending", lambda: process_gone(pid), REACTION)
    xserver.request_close(window)
    try:
        code, _ = maker.wait_end(time.monotonic(), REACTION)
    except Failure:
        code = None
    output = maker.output()
    if code != 0:
        raise Failure("tandolo-bilder did not end cleanly on closing (exit %s):\n%s"
                      % (code, output))
    if "Sanitizer" in output:
        raise Failure("a sanitizer reported on the maker or the game:\n" + output)


def add_arguments(parser):
    parser.add_argument("--bilder", required=True, type=os.path.abspath,
                        help="the tandolo-bilder program")
    parser.add_argument("--pictures", required=True, type=os.path.abspath,
                        help="the shipped picture folder")


if __name__ == "__main__":
    run(__doc__, {"photos_to_game": photos_to_game}, add_arguments)
