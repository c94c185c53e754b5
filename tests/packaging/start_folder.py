#!/usr/bin/env python3
"""The game's menu entry starts the game in the right folder.

    start_folder.py --entry DESKTOP_FILE --bin DIR --shipped DIR

Runs the command of the menu entry (tandolo --eigene-bilder, found in the
build's bin folder) for several home folders and reads the folder the game
process then runs in from /proc; then the picture maker's tandolo-bilder
--spielen, which becomes that same command. The game runs on the offscreen
platform.
Exit status 0 when every case holds, 1 otherwise.
"""

import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness.home import write_user_dirs  # noqa: E402
from harness.processes import (Failure, executable_of, folder_of, start_process,  # noqa: E402
                               stop_process)

GAME_START_SECONDS = 60


def exec_words(entry_path):
    """The Exec= words of the [Desktop Entry] group, field codes left out."""
    group = None
    with open(entry_path, encoding="utf-8") as entry:
        for line in entry:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and line.startswith("Exec="):
                return [w for w in shlex.split(line[len("Exec="):]) if not w.startswith("%")]
    raise Failure("%s has no Exec line" % entry_path)


def start(command, home, work):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("XDG_", "QT_", "DISPLAY", "WAYLAND"))}
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env.update(HOME=home, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime,
               LC_ALL="C.UTF-8")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    # Started elsewhere, so a launcher that forgot to change folder is seen.
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere, exist_ok=True)
    return start_process(command, cwd=elsewhere, env=env,
                         log_path=os.path.join(work, "launcher.log"))


def game_folder(process, game, want, work):
    """Waits until the process has become the game and runs in the folder it
    should; gives the folder it last ran in."""
    deadline = time.monotonic() + GAME_START_SECONDS
    folder = None
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise Failure("the program ended with %d before the game ran: %s"
                          % (process.returncode, output(work)))
        if executable_of(process.pid) == game:
            folder = folder_of(process.pid)
            if folder == want:
                return folder
        time.sleep(0.05)
    if folder is None:
        raise Failure("the process did not become %s within %d s" % (game, GAME_START_SECONDS))
    return folder


def output(work):
    with open(os.path.join(work, "launcher.log"), "rb") as log:
        return log.read().decode(errors="replace").strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--entry", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--shipped", required=True)
    args = parser.parse_args()

    words = exec_words(args.entry)
    if words[0] != "tandolo":
        print("FAILED: the menu entry runs %r, not tandolo" % words)
        return 1
    game = os.path.realpath(os.path.join(args.bin, "tandolo"))
    maker = os.path.join(args.bin, "tandolo-bilder")
    menu_entry = [game] + words[1:]
    shipped = os.path.realpath(args.shipped)

    # name, pictures folder named in user-dirs.dirs (None: no such file),
    # what to make in the home folder, the folder the game must run in
    cases = [
        ("no own pictures yet", "Bilder", [], shipped, menu_entry),
        ("own pictures in ~/Bilder/Tandolo", "Bilder", ["Bilder/Tandolo/"], "Bilder/Tandolo", menu_entry),
        ("no user-dirs.dirs: ~/Pictures", None, ["Pictures/Tandolo/"], "Pictures/Tandolo",
         menu_entry),
        ("a pictures folder with a space and an umlaut", "Meine Fotos ä",
         ["Meine Fotos ä/Tandolo/"], "Meine Fotos ä/Tandolo", menu_entry),
        ("a file named Tandolo is no folder", "Bilder", ["Bilder/Tandolo"], shipped, menu_entry),
        ("Tandolo in another folder than the pictures folder", "Bilder",
         ["Pictures/Tandolo/"], shipped, menu_entry),
        ("tandolo-bilder --spielen, own pictures", "Bilder", ["Bilder/Tandolo/"],
         "Bilder/Tandolo", [maker, "--spielen"]),
        ("tandolo-bilder --spielen, none yet", "Bilder", [], shipped, [maker, "--spielen"]),
    ]
    failures = []
    for name, pictures, make, expected, command in cases:
        work = tempfile.mkdtemp(prefix="tandolo-start-")
        process = None
        try:
            home = os.path.join(work, "home")
            os.makedirs(home)
            if pictures is not None:
                write_user_dirs(home, pictures)
            for path in make:
                target = os.path.join(home, path)
                if path.endswith("/"):
                    os.makedirs(target)
                else:
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    open(target, "w").close()
            want = expected if os.path.isabs(expected) else os.path.join(home, expected)
            process = start(command, home, work)
            folder = game_folder(process, game, os.path.realpath(want), work)
            if folder != os.path.realpath(want):
                raise Failure("the game runs in %s, not in %s" % (folder, want))
            print("ok: %s: %s" % (name, folder))
        except Failure as failure:
            failures.append("%s: %s" % (name, failure))
        finally:
            if process is not None:
                stop_process(process, grace=10)
            shutil.rmtree(work, ignore_errors=True)

    # Without the game beside it, the picture maker says so and ends.
    work = tempfile.mkdtemp(prefix="tandolo-start-")
    try:
        lonely = os.path.join(work, "bin")
        os.makedirs(lonely)
        os.makedirs(os.path.join(work, "share", "tandolo", "pictures"))
        shutil.copy2(maker, lonely)
        home = os.path.join(work, "home")
        os.makedirs(home)
        process = start([os.path.join(lonely, "tandolo-bilder"), "--spielen"], home, work)
        try:
            code = process.wait(GAME_START_SECONDS)
        except subprocess.TimeoutExpired:
            stop_process(process, grace=10)
            code = None
        said = output(work)
        if code != 127 or "tandolo" not in said or "nicht starten" not in said:
            failures.append("without the game: exit %s, said %r" % (code, said))
        else:
            print("ok: without the game: %s" % said)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
