#!/usr/bin/env python3
"""The places' spoken names heard through a private PulseAudio server.

    names_e2e.py --program BIN --pictures DIR [--pointer BIN] SCENARIO

Every place's name is a tone burst of a pitch of its own and the bell a
400 Hz square tone of a sound theme of the test's, so that the recording of
the null sink's monitor tells which sound played when. Scenarios "x11" (Xvfb)
and "wayland" (a headless sway) play a concealed found pair, open play's
pairs and its last pair; "damaged" gives every place a name file that is none;
"hung_server" stops the sound server after the first name.

Exit status 0 when every check holds, 1 on a failed check, 77 when the
scenario cannot run here.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness import board, play  # noqa: E402
from harness.processes import Failure, step  # noqa: E402
from harness.scenarios import run  # noqa: E402
from harness.sound import tone_burst, write_theme, write_wav  # noqa: E402
from harness.sway import Sway  # noqa: E402

APP_ID = "org.tandolo.tandolo"
BELL_SECONDS = 0.4
BELL_HERTZ = 400
NAME_SECONDS = 0.4
# A name must start this soon after the click that found its pair.
MAX_LATENCY = 0.1
# ... and this soon after the end of the bell it follows.
MAX_GAP_AFTER_BELL = 0.15
# Times read from the recording are this close to the truth.
SLACK = 0.03
PITCH_SLACK = 40


def name_hertz(letter):
    """The pitch of a place's name: 800 Hz for a, 100 Hz more for each later letter."""
    return 800 + 100 * board.MOTIF_LETTERS.index(letter)


def motif_letter(picture_name):
    return re.match(r"^Picture([a-z])\.bmp$", picture_name).group(1)


def describe(tone, origin):
    start, length, hertz = tone
    what = "bell" if abs(hertz - BELL_HERTZ) <= PITCH_SLACK else "%.0f Hz" % hertz
    return "%s at %+.3f s for %.2f s" % (what, start - origin, length)


class Heard:
    """The tones of the recording, asked about the moments of the turns."""

    def __init__(self, recorder):
        self.tones = recorder.tones()

    def between(self, start, end):
        return [tone for tone in self.tones if start <= tone[0] < end]

    def one(self, tones, hertz, what, origin):
        found = [tone for tone in tones if abs(tone[2] - hertz) <= PITCH_SLACK]
        if len(found) != 1:
            around = self.between(origin - 3.0, origin + 4.0)
            raise Failure("expected one %s (%d Hz), heard: %s; from 3 s before to 4 s after: %s"
                          % (what, hertz, "; ".join(describe(t, origin) for t in tones) or
                             "nothing", "; ".join(describe(t, origin) for t in around)))
        return found[0]


def write_names(folder):
    for letter in board.MOTIF_LETTERS:
        write_wav(os.path.join(folder, "Picture%s.wav" % letter),
                  tone_burst(name_hertz(letter), NAME_SECONDS), 48000)


def write_damaged_names(folder, pictures):
    """Every place gets a file that is no name, of one of several kinds."""
    good = tone_burst(1000, NAME_SECONDS)
    kinds = []
    for index, letter in enumerate(board.MOTIF_LETTERS):
        path = os.path.join(folder, "Picture%s.wav" % letter)
        kind = index % 6
        if kind == 0:  # cut short
            write_wav(path, good, 48000)
            with open(path, "r+b") as out:
                out.truncate(os.path.getsize(path) - 1001)
        elif kind == 1:  # an MP3 renamed
            with open(path, "wb") as out:
                out.write(b"ID3\x04\0\0\0\0\0\x0a" + b"\xff\xfb\x90\x64" * 500)
        elif kind == 2:  # a bitmap renamed
            with open(os.path.join(pictures, "Picture%s.bmp" % letter), "rb") as source, \
                    open(path, "wb") as out:
                out.write(source.read())
        elif kind == 3:  # a gigabyte, sparse
            write_wav(path, good, 48000)
            os.truncate(path, 1 << 30)
        elif kind == 4:  # endless
            os.mkfifo(path)
        else:  # 44100 Hz
            write_wav(path, good, 44100)
        kinds.append(kind)
    return kinds


def start_game(args, stage, display, folder, server):
    data = os.path.join(stage.temp, "share")
    write_theme(data, BELL_SECONDS, name="freedesktop")
    env = {"XDG_DATA_DIRS": data + ":" + os.environ.get("XDG_DATA_DIRS",
                                                        "/usr/local/share:/usr/share"),
           # No session bus: no settings portal, the bell's theme is the default.
           "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(stage.temp, "no-bus")}
    program = stage.program(display, args.program, folder, sound=server, env=env).start()
    original_click = program.click

    # The click tool takes a while to start: the click lies between the two times.
    def click(x, y):
        began = time.monotonic()
        original_click(x, y)
        program.last_click = (began, time.monotonic())
    program.click = click
    program.find_window("^Tandolo$", timeout=60, interval=0.1)
    return program


def close_box(program, box):
    if program.display.platform == "xcb":
        play.close_message_box(program, box, "^Glückwunsch$")
    else:
        play.close_message_box(program, box, "^Glückwunsch$", key=None)


def close_program(program):
    code, took = program.close_as_user(5.0)
    output = program.output()
    if code != 0 or "Sanitizer" in output:
        raise Failure("the program ended with exit status %d; its output:\n%s" % (code, output))
    step("closing the window ends the program in %.2f s, exit status 0, nothing reported"
         % took)
    return output


def concealed_found_pair(program, looks):
    """Finds a pair in concealed play; gives its letter and the second click's time."""
    player = play.Player(program, looks, board.ALL_FIELDS)
    pair = player.learn_pair()
    # The last bell of the learning turns has ended.
    time.sleep(1.0)
    player.open_first(pair[0])
    if not player.open_second(pair[0], pair[1]):
        raise Failure("fields %d and %d looked alike but were no pair" % pair)
    clicked = program.last_click
    player.wait_hidden(*pair)
    return motif_letter(player.known[pair[0]]), clicked


def open_play_pairs(program, looks, choose=True, after_first=None):
    """Takes every pair of a 16-field open game, the last one watched for its box;
    choose sets the choices for it, else they stay as they are; after_first() is
    called once the first pair's sounds are over. Gives [(letter, click time)] of
    the pairs, the times the box was last seen missing and first seen, and the
    box."""
    play.new_game(program, sixteen=choose, open_play=choose)
    motifs = play.open_board(program, looks, board.LEFT_HALF, "open play with 16 fields")
    time.sleep(1.0)
    pairs = {}
    for n, motif in motifs.items():
        pairs.setdefault(motif, []).append(n)
    taken = []
    todo = sorted(pairs.items(), key=lambda item: item[1])
    for index, (motif, (a, b)) in enumerate(todo):
        program.click_field(a)
        program.click_field(b)
        taken.append((motif_letter(motif), program.last_click))
        if index + 1 < len(todo):
            play.wait_shot(program, lambda s, a=a, b=b: s.field_hidden(a) and s.field_hidden(b),
                           "open pair %d/%d was not taken off" % (a, b))
            # Each pair's sounds end before the next pair is found.
            time.sleep(max(0.0, program.last_click[1] + 1.5 - time.monotonic()))
            if index == 0 and after_first is not None:
                after_first()
    missing = time.monotonic()
    deadline = missing + play.REACTION
    while not program.display.windows_named("^Glückwunsch$"):
        program.check_running("before the end box")
        if time.monotonic() > deadline:
            raise Failure("no box Glückwunsch after the last pair")
        missing = time.monotonic()
        time.sleep(0.02)
    seen = time.monotonic()
    box = program.display.windows_named("^Glückwunsch$")[0]
    return taken, missing, seen, box


def check_concealed(heard, letter, click):
    began, clicked = click
    tones = heard.between(began - 0.1, clicked + 3.0)
    name = heard.one(tones, name_hertz(letter), "name of place %s" % letter, clicked)
    bell = heard.one(tones, BELL_HERTZ, "bell", clicked)
    if len(tones) != 2:
        raise Failure("in concealed play a found pair made more than its name and the bell: %s"
                      % "; ".join(describe(t, clicked) for t in tones))
    latency = name[0] - clicked
    if not began - SLACK <= name[0] <= clicked + MAX_LATENCY:
        raise Failure("the name started %.3f s after the click tool ended, not within %.2f s"
                      % (latency, MAX_LATENCY))
    if abs(bell[0] - clicked - 2.0) > 0.3 or bell[0] < name[0] + name[1] - SLACK:
        raise Failure("the bell rang at %+.3f s, not after the name and the two-second pause"
                      % (bell[0] - clicked))
    step("concealed play: place %s's name %.3f s after the click tool ended (%.3f s after "
         "it began), %.2f s long; the bell after the pause, at %+.2f s" %
         (letter, latency, name[0] - began, name[1], bell[0] - clicked))
    return latency


def check_open(heard, taken, missing, seen):
    latencies = []
    for letter, (began, clicked) in taken[:-1]:
        tones = heard.between(began - 0.1, clicked + 1.4)
        bell = heard.one(tones, BELL_HERTZ, "bell", clicked)
        name = heard.one(tones, name_hertz(letter), "name of place %s" % letter, clicked)
        if len(tones) != 2:
            raise Failure("in open play pair %s made more than the bell and its name: %s" %
                          (letter, "; ".join(describe(t, clicked) for t in tones)))
        end = bell[0] + bell[1]
        if abs(bell[1] - BELL_SECONDS) > 0.05 or abs(name[1] - NAME_SECONDS) > 0.05:
            raise Failure("the bell (%.2f s) or the name (%.2f s) was cut or sounded over" %
                          (bell[1], name[1]))
        if not end - SLACK <= name[0] <= end + MAX_GAP_AFTER_BELL:
            raise Failure("pair %s's name started %+.3f s from the end of the bell, not right "
                          "after it" % (letter, name[0] - end))
        latencies.append(name[0] - end)
    step("open play: %d pairs each heard as the bell, then its own name %s s after the bell "
         "ended, neither over the other" %
         (len(latencies), "/".join("%.3f" % x for x in latencies)))

    letter, (began, clicked) = taken[-1]
    tones = heard.between(began - 0.1, clicked + 3.0)
    name = heard.one(tones, name_hertz(letter), "name of place %s" % letter, clicked)
    if len(tones) != 1:
        raise Failure("the last pair made more than its name: %s" %
                      "; ".join(describe(t, clicked) for t in tones))
    end = name[0] + name[1]
    if missing < end - 0.1:
        raise Failure("the end box was there %.3f s before the last pair's name ended" %
                      (end - missing))
    # Soon after; a box takes a while to map in a busy sway.
    if seen > end + 3.0:
        raise Failure("the end box came %.3f s after the last pair's name ended" % (seen - end))
    step("the last pair: place %s's name, no bell, and the box after the name ended (not "
         "there %.3f s after its end, there %.3f s after it)" %
         (letter, missing - end, seen - end))


def scenario_play(args, stage, display):
    server = stage.sound_server()
    recorder = stage.recorder(server)
    folder = stage.folder("play")
    board.copy_pictures(args.pictures, folder)
    write_names(folder)
    program = start_game(args, stage, display, folder, server)
    looks = play.Looks(board.PictureSet(args.pictures))
    looks.learn_back(play.wait_for_backs(program, looks.pictures), board.ALL_FIELDS)
    letter, clicked = concealed_found_pair(program, looks)
    taken, missing, seen, box = open_play_pairs(program, looks)
    time.sleep(0.5)
    close_box(program, box)
    output = close_program(program)
    heard = Heard(recorder)
    check_concealed(heard, letter, clicked)
    check_open(heard, taken, missing, seen)
    if "tandolo: Picture" in output or "names cannot be said" in output:
        raise Failure("the program complained about names:\n" + output)


def scenario_x11(args, stage):
    scenario_play(args, stage, stage.xserver())


def scenario_wayland(args, stage):
    scenario_play(args, stage, stage.display(Sway(stage.temp, 1, args.pointer, APP_ID)))


def scenario_damaged(args, stage):
    server = stage.sound_server()
    recorder = stage.recorder(server)
    folder = stage.folder("play")
    board.copy_pictures(args.pictures, folder)
    write_damaged_names(folder, args.pictures)
    program = start_game(args, stage, stage.xserver(), folder, server)
    looks = play.Looks(board.PictureSet(args.pictures))
    looks.learn_back(play.wait_for_backs(program, looks.pictures), board.ALL_FIELDS)
    taken, _, _, box = open_play_pairs(program, looks)
    close_box(program, box)
    # Found again in a second game, the same files say nothing more.
    again, _, _, box = open_play_pairs(program, looks, choose=False)
    close_box(program, box)
    output = close_program(program)
    heard = Heard(recorder)
    for letter, (began, clicked) in taken[:-1] + again[:-1]:
        tones = heard.between(began - 0.1, clicked + 1.4)
        heard.one(tones, BELL_HERTZ, "bell", clicked)
        if len(tones) != 1:
            raise Failure("with a damaged name pair %s made more than the bell: %s" %
                          (letter, "; ".join(describe(t, clicked) for t in tones)))
    for letter, (began, clicked) in (taken[-1], again[-1]):
        # The next game's first pair comes a little later.
        tones = heard.between(began - 0.1, clicked + 1.0)
        if tones:
            raise Failure("with a damaged name the last pair %s made a sound: %s" %
                          (letter, "; ".join(describe(t, clicked) for t in tones)))
    step("with every name file damaged, %d pairs in two open games rang the bell alone, "
         "and both games ended with their box" % (len(taken) + len(again) - 2))
    lines = [line for line in output.splitlines() if line.startswith("tandolo: Picture")]
    found = {letter for letter, _ in taken + again}
    said = [re.match(r"^tandolo: Picture([a-z])\.wav ", line).group(1) for line in lines]
    if sorted(said) != sorted(found):
        raise Failure("expected one line for each of the %d places found (%s), got:\n%s" %
                      (len(found), "".join(sorted(found)), output))
    step("standard error has one line for each damaged name found, however often: " +
         lines[0])


def scenario_hung_server(args, stage):
    """A sound server that stops answering once a name was said: the game plays
    on, the last pair's box comes soon, and the program ends cleanly."""
    server = stage.sound_server()
    recorder = stage.recorder(server)
    folder = stage.folder("play")
    board.copy_pictures(args.pictures, folder)
    write_names(folder)
    program = start_game(args, stage, stage.xserver(), folder, server)
    looks = play.Looks(board.PictureSet(args.pictures))
    looks.learn_back(play.wait_for_backs(program, looks.pictures), board.ALL_FIELDS)
    hung = []

    def hang():
        hung.append(time.monotonic())
        server.hang()
    try:
        taken, _, seen, box = open_play_pairs(program, looks, after_first=hang)
        close_box(program, box)
        code, took = program.close_as_user(3.0)
        heard = Heard(recorder)
    finally:
        server.resume()
    output = program.output()
    if code != 0 or "Sanitizer" in output:
        raise Failure("with the server hung the program ended with exit status %d; its output:"
                      "\n%s" % (code, output))
    letter, (began, clicked) = taken[0]
    heard.one(heard.between(began - 0.1, clicked + 1.4), name_hertz(letter),
              "name of place %s" % letter, clicked)
    late = [tone for tone in heard.tones if tone[0] > hung[0]]
    if late:
        raise Failure("%d sound(s) heard from a server that was stopped" % len(late))
    step("place %s's name was heard, then the server stopped answering; %d more pairs "
         "were taken" % (letter, len(taken) - 1))
    waited = seen - taken[-1][1][1]
    if waited > NAME_SECONDS + 2.0:
        raise Failure("the last pair's box came %.2f s after its click" % waited)
    step("the last pair's box came %.2f s after its click, and the program ended %.2f s "
         "after its close request, exit status 0, nothing reported" % (waited, took))


def add_arguments(parser):
    parser.add_argument("--program", required=True, type=os.path.abspath)
    parser.add_argument("--pictures", required=True, type=os.path.abspath)
    parser.add_argument("--pointer", default="", help="the virtual pointer client")


if __name__ == "__main__":
    run(__doc__, {"x11": scenario_x11, "wayland": scenario_wayland,
                  "damaged": scenario_damaged, "hung_server": scenario_hung_server},
        add_arguments)
