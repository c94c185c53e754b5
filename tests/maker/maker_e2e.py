#!/usr/bin/env python3
"""The picture maker on a real display, as a parent uses it.

    maker_e2e.py --bilder BIN --pictures DIR [--evidence DIR]

With a fresh home folder: clicks the back picture's place, chooses two
photos in the file dialog by typing their names, saves, presses "Spielen"
and finds the converted photo on every field of the game, which runs in the
own-pictures folder. Exit status 0 when every check holds, 1 on a failed
check, 77 when it cannot run here.
"""

import argparse
import os
import shutil
import signal
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import tandolo_driver as d  # noqa: E402

SKIPPED = 77
REACTION = 30.0
MAKER_TITLE = "^Tandolo – eigene Bilder$"
DIALOG_TITLE = "^Fotos wählen$"
GAME_TITLE = "^Tandolo$"
PICTURE = d.PICTURE_SIZE

ORANGE = (255, 165, 0)
NAVY = (0, 0, 128)
GREEN = (0x20, 0xa0, 0x40)
WHITE = (255, 255, 255)


class Maker(d.Program):
    """tandolo-bilder with a home folder of the test's own."""

    def __init__(self, xserver, executable, home):
        super().__init__(xserver, executable, home, log_name="bilder.log")
        self.home = home

    def env(self):
        env = super().env()
        for key in list(env):
            if key.startswith("QT_QPA_PLATFORMTHEME") or key in ("XDG_CONFIG_HOME",
                                                               "XDG_PICTURES_DIR"):
                del env[key]
        env["HOME"] = self.home
        return env


def screen(env):
    data = d.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=env)
    if len(data) != d.SCREEN_WIDTH * d.SCREEN_HEIGHT * 3:
        raise d.Failure("screenshot has %d bytes" % len(data))
    return data


def region(data, left, top):
    rows = []
    for y in range(top, top + PICTURE):
        offset = (y * d.SCREEN_WIDTH + left) * 3
        rows.append(data[offset:offset + PICTURE * 3])
    return b"".join(rows)


def find_picture(data, pixels):
    """Screen position (left, top) where the 80 x 80 picture is shown whole, or None."""
    first_row = pixels[:PICTURE * 3]
    start = 0
    while True:
        offset = data.find(first_row, start)
        if offset < 0:
            return None
        start = offset + 1
        if offset % 3:
            continue
        left = (offset // 3) % d.SCREEN_WIDTH
        top = (offset // 3) // d.SCREEN_WIDTH
        if left + PICTURE <= d.SCREEN_WIDTH and top + PICTURE <= d.SCREEN_HEIGHT and \
                region(data, left, top) == pixels:
            return left, top


def rgb_of(path, env):
    data = d.run(["convert", path, "-depth", "8", "rgb:-"], env=env)
    if len(data) != PICTURE * PICTURE * 3:
        raise d.Failure("%s is not 80 x 80 pixels" % path)
    return data


def pixel(pixels, x, y):
    offset = (y * PICTURE + x) * 3
    return tuple(pixels[offset:offset + 3])


def near(colour, expected, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def click(env, position):
    x, y = position
    d.run(["xdotool", "mousemove", "--sync", str(x + PICTURE // 2), str(y + PICTURE // 2),
           "click", "1"], env=env)


def keys(env, window, *sequence):
    d.run(["xdotool", "windowfocus", "--sync", window], env=env)
    d.run(["xdotool", "key", "--clearmodifiers"] + list(sequence), env=env)


def type_text(env, window, text):
    d.run(["xdotool", "windowfocus", "--sync", window], env=env)
    d.run(["xdotool", "type", "--delay", "20", text], env=env)


def wait_for(what, probe, timeout=REACTION, interval=0.2):
    value = d.wait_until(probe, timeout, interval)
    if not value:
        raise d.Failure("%s: not within %.0f s" % (what, timeout))
    return value


def own_game_processes(game, folder):
    """Games started from the test's own folder (by the maker, so not our children)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if (os.path.realpath(os.readlink("/proc/%s/exe" % entry)) == game and
                    os.readlink("/proc/%s/cwd" % entry).startswith(folder)):
                found.append(int(entry))
        except OSError:
            pass
    return found


def make_photos(folder, env):
    back = os.path.join(folder, "rueckseite.jpg")
    motif = os.path.join(folder, "katze.png")
    # Wider than high, so only the centred square is kept.
    d.run(["convert", "-size", "1200x900", "xc:orange", "-fill", "navy",
           "-draw", "circle 600,450 600,250", "-quality", "92", back], env=env)
    d.run(["convert", "-size", "500x700", "xc:#20a040", "-fill", "white",
           "-draw", "rectangle 200,300 300,400", motif], env=env)
    return back, motif


def scenario(args, temp):
    home = os.path.join(temp, "home")
    os.makedirs(os.path.join(home, ".config"))
    with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as dirs:
        dirs.write('XDG_PICTURES_DIR="$HOME/Bilder"\n')
    own = os.path.join(home, "Bilder", "Tandolo")
    photos = os.path.join(temp, "Fotos")
    os.makedirs(photos)
    shipped = d.PictureSet(args.pictures)
    game = os.path.realpath(os.path.join(os.path.dirname(args.bilder), "tandolo"))

    with d.XServer(temp) as xserver:
        env = xserver.env()
        make_photos(photos, env)
        maker = Maker(xserver, args.bilder, home).start()
        try:
            run_maker(maker, env, shipped, photos, own, game, args, temp)
        except BaseException:
            keep_evidence(args.evidence, env, maker)
            raise
        finally:
            maker.stop()
            for pid in own_game_processes(game, temp):
                os.kill(pid, signal.SIGTERM)


def keep_evidence(folder, env, maker):
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    try:
        shot = d.Shot(screen(env), (0, 0))
        path = os.path.join(folder, "maker_photos_to_game.png")
        shot.save_png(path, env)
        print("screenshot at failure: %s" % path)
    except d.Failure:
        pass
    shutil.copyfile(maker.log_path, os.path.join(folder, "maker_photos_to_game.log"))
    print("tandolo-bilder's output:\n" + maker.output())


def run_maker(maker, env, shipped, photos, own, game, args, temp):
    windows = d.find_windows(env, MAKER_TITLE, 60, 0.1,
                             lambda: maker.check_running("before its window appeared"))
    if not windows:
        raise d.Failure("no window titled 'Tandolo – eigene Bilder' within 60 s")
    window = windows[0]

    # The places show the shipped pictures while there are no own ones.
    back_shipped = shipped.pixels["Picture0.bmp"]
    a_shipped = shipped.pixels["Picturea.bmp"]
    back_at = wait_for("the shipped back picture shown in its place",
                       lambda: find_picture(screen(env), back_shipped))
    a_at = find_picture(screen(env), a_shipped)
    if a_at is None:
        raise d.Failure("the shipped Picturea.bmp is not shown in its place")
    print("places: back picture at %s, a at %s" % (back_at, a_at))

    # The back picture changes only when its place is clicked first.
    click(env, back_at)
    keys(env, window, "alt+f")
    dialog = wait_for("the file dialog", lambda: d.find_windows(env, DIALOG_TITLE, 1))[0]
    type_text(env, dialog, photos + "/")
    keys(env, dialog, "Return")
    time.sleep(1.0)
    type_text(env, dialog, '"rueckseite.jpg" "katze.png"')
    keys(env, dialog, "Return")
    wait_for("the file dialog closing",
             lambda: not d.find_windows(env, DIALOG_TITLE, 0.1))

    def converted():
        data = screen(env)
        return region(data, *back_at) != back_shipped and region(data, *a_at) != a_shipped
    wait_for("both places showing a converted photo", converted, 60)
    if os.path.exists(own):
        raise d.Failure("%s was written before saving" % own)

    keys(env, window, "alt+s")
    wait_for("Picture0.bmp and Picturea.bmp saved",
             lambda: sorted(os.listdir(own)) == ["Picture0.bmp", "Picturea.bmp"]
             if os.path.isdir(own) else False)
    back_own = rgb_of(os.path.join(own, "Picture0.bmp"), env)
    a_own = rgb_of(os.path.join(own, "Picturea.bmp"), env)
    checks = [
        ("the back picture's middle", pixel(back_own, 40, 40), NAVY),
        ("the back picture's corner", pixel(back_own, 1, 1), ORANGE),
        ("picture a's middle", pixel(a_own, 40, 40), WHITE),
        ("picture a's corner", pixel(a_own, 1, 1), GREEN),
    ]
    for what, colour, expected in checks:
        if not near(colour, expected):
            raise d.Failure("%s is %s, the photo has %s there" % (what, colour, expected))
    # The places show what the game will show: the saved files.
    wait_for("the places showing the saved pictures",
             lambda: region(screen(env), *back_at) == back_own and
             region(screen(env), *a_at) == a_own)

    keys(env, window, "alt+p")
    games = wait_for("the game's window", lambda: d.find_windows(env, GAME_TITLE, 1))
    pid = int(d.run(["xdotool", "getwindowpid", games[0]], env=env).decode().strip())
    if os.path.realpath(os.readlink("/proc/%d/exe" % pid)) != game:
        raise d.Failure("the window 'Tandolo' belongs to %s" % os.readlink("/proc/%d/exe" % pid))
    folder = os.readlink("/proc/%d/cwd" % pid)
    if folder != os.path.realpath(own):
        raise d.Failure("the game runs in %s, not in %s" % (folder, own))
    info = d.window_info(env, games[0])
    origin = (info["Absolute upper-left X"], info["Absolute upper-left Y"])

    def fields_show_photo():
        shot = d.Shot(screen(env), origin)
        return all(shot.field_picture(n) == back_own for n in d.ALL_FIELDS)
    wait_for("all 32 fields of the game showing the converted photo", fields_show_photo)
    print("the game runs in %s; all 32 fields show the photo made the back picture" % folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bilder", required=True, help="the tandolo-bilder program")
    parser.add_argument("--pictures", required=True, help="the shipped picture folder")
    parser.add_argument("--evidence", help="folder for a screenshot of a failure")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xwininfo", "import", "convert"):
        if shutil.which(tool) is None:
            print("SKIPPED: %s is not installed" % tool)
            return SKIPPED
    temp = tempfile.mkdtemp(prefix="tandolo-maker-e2e-")
    try:
        scenario(args, temp)
    except d.Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        shutil.rmtree(temp, ignore_errors=True)
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
