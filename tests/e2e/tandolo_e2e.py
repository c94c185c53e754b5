#!/usr/bin/env python3
"""End-to-end scenarios: the built program on Xvfb, played with real clicks.

    tandolo_e2e.py --program BIN --pictures DIR [--bmpsuite DIR] SCENARIO

Exit status 0 when every check of the scenario holds, 1 on a failed check,
77 when the scenario cannot run here.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import tandolo_driver as d

SKIPPED = 77

# How long the program may take to react to a click before we call it stuck;
# generous, since the sanitizer build on a busy machine is slow.
REACTION = 8.0


class Looks:
    """Names what a field shows: by the picture files, or by the pixels alone."""

    def __init__(self, pictures=None):
        self.pictures = pictures
        self.back = None

    def learn_back(self, shot, fields):
        """Takes the look that every field in play shows after a deal as the back."""
        regions = {shot.field_picture(n) for n in fields}
        if len(regions) != 1:
            raise d.Failure("after a deal the %d fields in play do not all look the same"
                            % len(fields))
        region = regions.pop()
        if self.pictures is not None:
            name = self.pictures.identify(region)
            if name != "Picture0.bmp":
                raise d.Failure("the fields show %s, not the back picture Picture0.bmp" %
                                (name or "a picture that matches no picture file"))
        self.back = region

    def of(self, region):
        """A name for the look: 'back', a picture file name or a pixel digest."""
        if region == self.back:
            return "back"
        if self.pictures is not None:
            return self.pictures.identify(region)
        return "look-" + d.digest(region)

    def is_motif(self, name):
        return name is not None and name != "back"


class Player:
    """Plays concealed games, knowing the board only from screenshots.

    What a field shows tells which fields may be a pair; the counters tell
    what the game made of a turn: "Versuche:" changes when a second field is
    taken, "Treffer:" when it completed a pair. Strict play expects equal
    pictures exactly on pairs; lenient play (broken picture files) takes the
    pictures as hints only and tries pairs until the game confirms them.
    """

    def __init__(self, program, looks, fields, strict=True):
        self.program = program
        self.looks = looks
        self.remaining = set(fields)
        self.known = {}
        self.tried = set()      # pairs of fields the game said are no pair
        self.strict = strict
        self.open_pair = set()  # an unequal pair still face up
        self.turns = 0
        self.pairs_found = 0

    def open_first(self, n):
        """Clicks field n as the first of a turn; gives back what it shows."""
        if n in self.open_pair and self.strict:
            # The click covers this field and opens it again at once; wait for the
            # cover-up first, so that the old picture is not taken for the new one.
            self.wait_covered()
        self.open_pair = set()
        self.program.click_field(n)
        if self.strict:
            look = d.wait_until(lambda: self.motif_on(n), REACTION)
            if not look:
                raise d.Failure("field %d did not show a motif within %.0f s of a click "
                                "(it shows %s)" % (n, REACTION, self.describe(n)))
        else:
            # A broken picture may look like the back; give the click a moment.
            time.sleep(0.3)
            look = self.looks.of(self.program.shot().field_picture(n))
        self.known[n] = look
        return look

    def open_second(self, first, n):
        """Clicks field n as the second of a turn; True when the game found a pair."""
        before = self.program.shot()
        last = len(self.remaining) == 2
        self.program.click_field(n)
        if last:
            # The end-of-game box comes at once and may cover the field.
            self.remaining -= {first, n}
            return True
        counted = d.wait_until(lambda: self.changed(before, d.LABEL1), REACTION)
        if not counted:
            raise d.Failure("a second click on field %d within %.0f s did not change the "
                            "attempts counter" % (n, REACTION))
        found = self.changed(before, d.LABEL2) is not None
        look = self.looks.of(counted.field_picture(n))
        if self.strict and not self.looks.is_motif(look):
            raise d.Failure("field %d, opened second, shows %s" % (n, self.describe(n)))
        self.known[n] = look
        if self.strict and found != (look == self.known[first]):
            raise d.Failure("fields %d and %d show %s and %s, but the hits counter %s" %
                            (first, n, self.known[first], look,
                             "went up" if found else "stayed"))
        if not found:
            self.tried.add(frozenset((first, n)))
            self.open_pair = {first, n}
            return False
        self.remaining -= {first, n}
        self.pairs_found += 1
        return True

    def changed(self, before, rect):
        shot = self.program.shot()
        return shot if shot.region(rect) != before.region(rect) else None

    def motif_on(self, n):
        look = self.looks.of(self.program.shot().field_picture(n))
        return look if self.looks.is_motif(look) else None

    def describe(self, n):
        shot = self.program.shot()
        if shot.field_hidden(n):
            return "nothing but background"
        return self.looks.of(shot.field_picture(n)) or "a picture that matches no file"

    def wait_covered(self):
        pair = sorted(self.open_pair)

        def covered():
            shot = self.program.shot()
            return all(self.looks.of(shot.field_picture(n)) == "back" for n in pair)
        if not d.wait_until(covered, REACTION):
            raise d.Failure("fields %s were not covered again after an unequal pair" % pair)
        self.open_pair = set()

    def wait_hidden(self, first, second):
        def hidden():
            shot = self.program.shot()
            return shot.field_hidden(first) and shot.field_hidden(second)
        if not d.wait_until(hidden, REACTION):
            raise d.Failure("pair %d/%d was found but not taken off the board" %
                            (first, second))

    def untried(self, a, b):
        return a != b and frozenset((a, b)) not in self.tried

    def known_pair(self):
        fields = sorted(n for n in self.remaining if n in self.known)
        for i, a in enumerate(fields):
            for b in fields[i + 1:]:
                if self.known[a] == self.known[b] and self.untried(a, b):
                    return a, b
        return None

    def next_unknown(self, exclude=()):
        for n in sorted(self.remaining):
            if n not in self.known and n not in exclude:
                return n
        return None

    def partner_for(self, first):
        """The best second field once the first is open."""
        look = self.known[first]
        order = sorted(self.remaining)
        for n in order:
            if self.known.get(n) == look and self.untried(first, n):
                return n
        unknown = self.next_unknown(exclude=(first,))
        if unknown is not None:
            return unknown
        return next((n for n in order if self.untried(first, n)), None)

    def learn_pair(self):
        """Opens unknown fields two by two until a pair is known; gives it back.

        Both fields of a turn are new ones, so a known pair is learnt rather than
        taken off the board at once.
        """
        while self.known_pair() is None:
            first = self.next_unknown()
            if first is None or len(self.remaining) <= 2:
                raise d.Failure("the board ran out before a pair was known")
            self.open_first(first)
            second = self.next_unknown(exclude=(first,))
            if second is None:
                second = self.partner_for(first)
            if self.open_second(first, second):
                self.wait_hidden(first, second)
        if self.open_pair:
            self.wait_covered()
        return self.known_pair()

    def play_turn(self):
        """One turn: two fields opened. Gives back the pair if the game found it."""
        self.turns += 1
        pair = self.known_pair()
        if pair is None:
            first = self.next_unknown()
            if first is None:
                # Every field seen and no pictures alike: try pairs one by one.
                first = next(a for a in sorted(self.remaining)
                             if any(self.untried(a, b) for b in self.remaining))
            self.open_first(first)
            second = self.partner_for(first)
            if second is None:
                raise d.Failure("field %d has no untried partner left" % first)
        else:
            first, second = pair
            self.open_first(first)
        if not self.open_second(first, second):
            return None
        if self.remaining:
            self.wait_hidden(first, second)
        return first, second

    def play_to_end(self, max_turns=200):
        """Plays until the last pair is opened; the end-of-game box is the caller's."""
        while self.remaining:
            if self.turns >= max_turns:
                raise d.Failure("no end of the game after %d turns" % max_turns)
            self.play_turn()


def wait_message_box(program, title_pattern, timeout=REACTION):
    found = d.find_windows(program.xserver.env(), title_pattern, timeout,
                           while_waiting=lambda: program.check_running("before a message box"))
    if not found:
        raise d.Failure("no message box named %r appeared within %.0f s" %
                        (title_pattern, timeout))
    return found[0]


def close_message_box(program, window_id, title):
    d.press_return(program.xserver.env(), window_id)

    def gone():
        return window_id not in d.find_windows(program.xserver.env(), title, 0)
    if not d.wait_until(gone, REACTION):
        raise d.Failure("message box %r did not close on Return" % title)


def new_game(program, sixteen=False, open_play=False):
    """Sets the choices as a player would and clicks the new-game button."""
    if sixteen:
        program.click_control(d.OPTION1)
    if open_play:
        program.click_control(d.CHECK1)
    program.click_control(d.COMMAND1)


def wait_shot(program, predicate, what, timeout=REACTION):
    """The first screenshot for which predicate holds, or a failure naming what."""
    holder = {}

    def check():
        holder["shot"] = program.shot()
        return predicate(holder["shot"])
    if not d.wait_until(check, timeout):
        raise d.Failure("%s within %.0f s" % (what, timeout))
    return holder["shot"]


def wait_for_backs(program, pictures):
    return wait_shot(program, lambda s: all(pictures.identify(s.field_picture(n)) ==
                                            "Picture0.bmp" for n in d.ALL_FIELDS),
                     "not all 32 fields showed the back picture Picture0.bmp")


def step(text):
    print("ok - " + text, flush=True)


def all_back(looks, fields):
    return lambda shot: all(looks.of(shot.field_picture(n)) == "back" for n in fields)


# --- scenarios -------------------------------------------------------------

def scenario_startup(args, session):
    program = session.program
    program.find_window()
    if program.size != (d.CLIENT_WIDTH, d.CLIENT_HEIGHT):
        raise d.Failure("client area is %dx%d, expected %dx%d" %
                        (program.size + (d.CLIENT_WIDTH, d.CLIENT_HEIGHT)))
    step("window named Tandolo with a client area of 719 x 438")
    shot = wait_for_backs(program, d.PictureSet(args.pictures))
    step("all 32 fields show the back picture")
    for n in d.ALL_FIELDS:
        left, top, width, height = d.field_outer(n)
        # Just outside the field's outer edge lies window background.
        for x, y in ((left - 1, top + 40), (left + width, top + 40),
                     (left + 40, top - 1), (left + 40, top + height)):
            if shot.pixel(x, y) != shot.background():
                raise d.Failure("field %d does not end where its place ends: pixel %d,%d is "
                                "%s, not background %s" % (n, x, y, shot.pixel(x, y),
                                                          shot.background()))
    step("every field's 84 x 84 outer place is surrounded by background")


def scenario_concealed_turns(args, session):
    program = session.program
    program.find_window()
    looks = Looks(d.PictureSet(args.pictures))
    looks.learn_back(wait_for_backs(program, looks.pictures), d.ALL_FIELDS)
    player = Player(program, looks, d.ALL_FIELDS)

    # An unequal pair: both motifs in view, covered again about 2 s later.
    first = player.next_unknown()
    look = player.open_first(first)
    shot = program.shot()
    others = [n for n in d.ALL_FIELDS if n != first and
              looks.of(shot.field_picture(n)) != "back"]
    if others:
        raise d.Failure("opening field %d changed fields %s too" % (first, others))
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
            raise d.Failure("one second after the second click field %d no longer shows its "
                            "motif" % n)
    step("unequal pair %d/%d: both motifs still in view after one second" % unequal)
    wait_shot(program, all_back(looks, unequal),
              "unequal pair %d/%d was not covered again" % unequal, timeout=6)
    covered_after = time.monotonic() - clicked
    if covered_after < 1.5:
        raise d.Failure("unequal pair covered after %.1f s, expected about 2 s" % covered_after)
    step("unequal pair covered again %.1f s after the second click" % covered_after)
    player.open_pair = set()

    pair = player.learn_pair()
    waiting = player.next_unknown(exclude=pair)
    if waiting is None:
        raise d.Failure("no covered field left to click during the pause")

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
            raise d.Failure("%.1f s after the second click of pair %d/%d, field %d shows %s "
                            "instead of its motif" % (seen, pair[0], pair[1], n,
                                                      player.describe(n)))
    if looks.of(shot.field_picture(waiting)) != "back":
        raise d.Failure("field %d, clicked during the pause, opened during it" % waiting)
    step("found pair %d/%d stays in view %.1f s after the second click; field %d clicked "
         "during the pause is still covered" % (pair[0], pair[1], seen, waiting))
    wait_shot(program, lambda s: s.field_hidden(pair[0]) and s.field_hidden(pair[1]),
              "found pair %d/%d was not hidden" % pair, timeout=6)
    hidden_after = time.monotonic() - clicked
    if hidden_after < 1.5:
        raise d.Failure("found pair hidden after %.1f s, expected about 2 s" % hidden_after)
    step("found pair hidden %.1f s after the second click" % hidden_after)
    wait_shot(program, lambda s: looks.is_motif(looks.of(s.field_picture(waiting))),
              "field %d, clicked during the pause, did not open after it" % waiting)
    step("the click made during the pause opened field %d after the pause" % waiting)


def play_whole_game(program, looks, fields, strict=True):
    """Plays a concealed game to its end and checks the box and the empty board."""
    player = Player(program, looks, fields, strict=strict)
    player.play_to_end()
    box = wait_message_box(program, "Glückwunsch")
    step("the last pair after %d turns brings the message box Glückwunsch" % player.turns)
    close_message_box(program, box, "Glückwunsch")
    wait_shot(program, lambda s: all(s.field_hidden(n) for n in d.ALL_FIELDS),
              "the board was not empty after the message box was closed")
    step("after the box is closed the board is empty")
    return player


def start_sixteen_field_game(program, looks, open_play=False):
    new_game(program, sixteen=True, open_play=open_play)
    shot = wait_shot(program, lambda s: all(s.field_hidden(n) for n in d.RIGHT_HALF),
                     "fields 17..32 were not taken off the board in 16-field play")
    return shot


def scenario_concealed_game(args, session):
    program = session.program
    program.find_window()
    looks = Looks(d.PictureSet(args.pictures))
    shot = start_sixteen_field_game(program, looks)
    looks.learn_back(shot, d.LEFT_HALF)
    step("a new 16-field game: fields 1..16 covered")
    play_whole_game(program, looks, d.LEFT_HALF)


def scenario_open_play(args, session):
    program = session.program
    program.find_window()
    pictures = d.PictureSet(args.pictures)
    new_game(program, open_play=True)

    def face_up(shot):
        names = [pictures.identify(shot.field_picture(n)) for n in d.ALL_FIELDS]
        return names if all(name not in (None, "Picture0.bmp") for name in names) else None
    names = face_up(wait_shot(program, face_up, "not all 32 fields showed a motif in open play"))
    counts = {name: names.count(name) for name in set(names)}
    if len(counts) != 16 or set(counts.values()) != {2}:
        raise d.Failure("open play with 32 fields should show 16 motifs twice each, shows %s"
                        % counts)
    step("open play: all 32 fields face up, 16 motifs twice each")

    motif = dict(zip(d.ALL_FIELDS, names))
    first = 1
    partner = next(n for n in d.ALL_FIELDS if n != first and motif[n] == motif[first])
    program.click_field(first)
    shot = wait_shot(program, lambda s: pictures.identify(s.field_picture_borderless(first)) ==
                     motif[first], "field 1's picture did not move 2 px up-left when picked")
    if pictures.identify(shot.field_picture(first)) is not None:
        raise d.Failure("field 1 shows its picture at both places at once")
    step("the first pick loses its border: its picture moved 2 px up and left")
    program.click_field(partner)
    clicked = time.monotonic()
    wait_shot(program, lambda s: s.field_hidden(first) and s.field_hidden(partner),
              "pair 1/%d was not taken off the board in open play" % partner)
    gone_after = time.monotonic() - clicked
    if gone_after >= 1.5:
        raise d.Failure("the pair left the board %.1f s after the second click; open play "
                        "has no pause" % gone_after)
    step("the pair 1/%d leaves the board %.1f s after the second click, without a pause" %
         (partner, gone_after))


def scenario_sixteen_fields(args, session):
    program = session.program
    program.find_window()
    pictures = d.PictureSet(args.pictures)
    new_game(program, sixteen=True)
    wait_shot(program, lambda s: all(s.field_hidden(n) for n in d.RIGHT_HALF),
              "fields 17..32 still showed something other than background")
    step("16 fields: the right half shows only window background")
    right = (d.field_outer(32)[0], 8, 4 * 88 - 4, 4 * 88 - 4)
    shot = program.shot()
    if not shot.is_bare(right):
        raise d.Failure("the right half of the board is not bare window background")
    step("the whole right half of the board is bare")
    backs = [n for n in d.LEFT_HALF
             if pictures.identify(shot.field_picture(n)) != "Picture0.bmp"]
    if backs:
        raise d.Failure("fields %s of the left half do not show the back picture" % backs)
    step("fields 1..16 show the back picture")


def scenario_keyboard(args, session):
    program = session.program
    program.find_window()
    pictures = d.PictureSet(args.pictures)
    wait_for_backs(program, pictures)
    env = program.xserver.env()
    # The focus starts on field 1; "16 Felder" is 33 Tabs on, the new-game
    # button 17 Shift+Tabs back from there.
    d.press_keys(env, program.window_id,
                 ["Tab"] * 33 + ["space"] + ["shift+Tab"] * 17 + ["space"])
    wait_shot(program, lambda s: all(s.field_hidden(n) for n in d.RIGHT_HALF),
              "Tab to \"16 Felder\", Space, Shift+Tab to the new-game button and Space "
              "did not start a 16-field game")
    step("Tab reaches \"16 Felder\", Space selects it, Shift+Tab and Space start a new game")
    # With fields 17..32 off the board the new-game button is followed by the
    # two option buttons. Once "16 Felder" has had the focus, Qt alone would
    # skip "32 Felder" and tick "offenes Spiel" here instead.
    d.press_keys(env, program.window_id,
                 ["Tab", "Tab", "space", "shift+Tab", "shift+Tab", "space"])
    wait_for_backs(program, pictures)
    step("Tab reaches \"32 Felder\" after \"16 Felder\", Space selects it, and the next "
         "game is concealed play with 32 fields")


def scenario_parents_pages(args, session):
    program = session.program
    program.find_window()
    program.click_control(d.COMMAND2)
    env = program.xserver.env()
    for page in range(1, 5):
        title = "Hinweise für die Eltern (%d)" % page
        box = wait_message_box(program, "^" + title.replace("(", "\\(").replace(")", "\\)") + "$")
        others = [w for w in d.find_windows(env, "Hinweise", 0) if w != box]
        if others:
            raise d.Failure("while page %d is open, other pages are open too" % page)
        step("page %d is open, alone" % page)
        close_message_box(program, box, "Hinweise")
    time.sleep(1.0)
    left = d.find_windows(env, "Hinweise", 0)
    if left:
        raise d.Failure("after page 4 another page opened: %s" %
                        run_name(env, left[0]))
    program.check_running("after the parents' pages")
    step("after page 4 no further page opens")


def run_name(env, window_id):
    return d.run(["xdotool", "getwindowname", window_id], env=env).decode().strip()


def scenario_notice_flash(args, session):
    program = session.program
    program.find_window()
    # The flash timer starts just before the window is shown, so times count
    # from the window's appearance; a slow start-up moves them all alike.
    shown = time.monotonic()
    samples = []
    changes = []
    while True:
        taken = time.monotonic()
        region = program.shot().region(d.LABEL3)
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
        raise d.Failure("the notice's text changed %d times, expected 3" % len(changes))
    if changes[-1][0] > 6.0:
        raise d.Failure("the third change came %.2f s after the window appeared, expected "
                        "about 4.5 s" % changes[-1][0])
    gaps = [later[0] - earlier[0] for earlier, later in zip(changes, changes[1:])]
    if any(not 0.8 <= gap <= 2.8 for gap in gaps):
        raise d.Failure("the changes came %s s apart, expected about 1.5 s" %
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


def scenario_shipped_pictures(args, session):
    """Started in an empty folder: the pictures that come with the program."""
    program = session.program
    program.find_window()
    pictures = d.PictureSet(args.pictures)
    wait_for_backs(program, pictures)
    step("in an empty folder all fields show the shipped back picture")
    program.click_field(1)
    wait_shot(program, lambda s: pictures.identify(s.field_picture(1)) not in
              (None, "Picture0.bmp"), "field 1 did not show a shipped motif")
    step("an opened field shows a shipped motif")


def scenario_placeholders(args, session):
    """The program alone, no pictures anywhere: placeholders, and a whole game."""
    program = session.program
    program.find_window()
    looks = Looks()
    shot = program.shot()
    bare = [n for n in d.ALL_FIELDS if shot.is_bare(d.field_client(n))]
    if bare:
        raise d.Failure("without pictures fields %s show nothing at all" % bare)
    looks.learn_back(shot, d.ALL_FIELDS)
    step("without any picture files the fields show one placeholder back")
    shot = start_sixteen_field_game(program, looks)
    looks.learn_back(shot, d.LEFT_HALF)
    player = play_whole_game(program, looks, d.LEFT_HALF)
    motifs = set(player.known.values())
    if len(motifs) != 8:
        raise d.Failure("the 8 pairs showed %d different placeholders" % len(motifs))
    step("the 8 pairs showed 8 different placeholders")
    program.check_running("after a whole game")
    if "Picture0.bmp" not in program.output():
        raise d.Failure("the program did not say which picture it could not load; its "
                        "output:\n" + program.output())
    step("the program names the missing picture files")


def scenario_broken_pictures(args, session):
    """Broken picture files: the program starts and a game can be played."""
    program = session.program
    program.find_window()
    looks = Looks()
    shot = start_sixteen_field_game(program, looks)
    looks.learn_back(shot, d.LEFT_HALF)
    step("with broken picture files the window opens and a 16-field game is dealt")
    play_whole_game(program, looks, d.LEFT_HALF, strict=False)
    program.check_running("after a whole game with broken pictures")


# --- closing the window ----------------------------------------------------

def request_close(program):
    """Asks the main window to close, as a window manager's close button does."""
    program.check_running("before the close request")
    d.request_close(program.xserver.env(), program.window_id)
    return time.monotonic()


def expect_clean_exit(program, requested, timeout=REACTION):
    """The program ends by itself with status 0 and says nothing on its way."""
    try:
        code = program.process.wait(max(0.0, requested + timeout - time.monotonic()))
    except subprocess.TimeoutExpired:
        raise d.Failure("the program still runs %.0f s after the close request" % timeout)
    ended = time.monotonic() - requested
    # Leak and sanitizer reports, Qt's warnings and our own complaints all
    # land here; a clean close has none of them.
    output = program.output().strip()
    if code != 0:
        raise d.Failure("after the close request the program exited with status %d; its "
                        "output:\n%s" % (code, output))
    if output:
        raise d.Failure("the program exited with status 0 but wrote:\n" + output)
    step("the program ended %.1f s after the close request, with status 0 and no output"
         % ended)
    return ended


def start_concealed(args, program, sixteen):
    """A concealed game of 16 or 32 fields, and a player who knows its backs."""
    program.find_window()
    looks = Looks(d.PictureSet(args.pictures))
    fields = d.LEFT_HALF if sixteen else d.ALL_FIELDS
    if sixteen:
        shot = start_sixteen_field_game(program, looks)
    else:
        shot = wait_for_backs(program, looks.pictures)
    looks.learn_back(shot, fields)
    return Player(program, looks, fields)


def scenario_close_mid_game(args, session):
    """Closed with one pair found and an unequal pair face up, its cover-up due."""
    program = session.program
    player = start_concealed(args, program, sixteen=False)
    player.learn_pair()
    player.play_turn()
    while True:
        first = player.next_unknown()
        player.open_first(first)
        second = player.next_unknown(exclude=(first,))
        if not player.open_second(first, second):
            break
        player.wait_hidden(first, second)
    step("%d pairs found, fields %d and %d face up and unequal" %
         (player.pairs_found, first, second))
    expect_clean_exit(program, request_close(program))


def scenario_close_during_pause(args, session):
    """Closed while a found pair pauses the game: the close waits for the pause."""
    program = session.program
    player = start_concealed(args, program, sixteen=False)
    pair = player.learn_pair()
    player.open_first(pair[0])
    clicked = time.monotonic()
    if not player.open_second(*pair):
        raise d.Failure("fields %d and %d show the same motif but are no pair" % pair)
    requested = request_close(program)
    step("close request %.1f s after the second click of pair %d/%d" %
         (requested - clicked, pair[0], pair[1]))
    time.sleep(max(0.0, clicked + 1.0 - time.monotonic()))
    shot = program.shot()
    for n in pair:
        if player.looks.of(shot.field_picture(n)) != player.known[n]:
            raise d.Failure("1 s after the second click field %d no longer shows its motif; "
                            "the close cut the pause short" % n)
    step("1 s after the second click the window is still open with the pair in view")
    expect_clean_exit(program, requested)
    if time.monotonic() - clicked < 1.5:
        raise d.Failure("the program ended before the two-second pause was over")


def scenario_close_at_end_box(args, session):
    """Closed while the end-of-game message box is open."""
    program = session.program
    player = start_concealed(args, program, sixteen=True)
    player.play_to_end()
    wait_message_box(program, "Glückwunsch")
    step("the last pair after %d turns brings the message box Glückwunsch" % player.turns)
    expect_clean_exit(program, request_close(program))


def scenario_close_at_parents_page(args, session):
    """Closed while the first of the four parents' pages is open: no page follows."""
    program = session.program
    program.find_window()
    program.click_control(d.COMMAND2)
    wait_message_box(program, r"^Hinweise für die Eltern \(1\)$")
    step("the first parents' page is open")
    expect_clean_exit(program, request_close(program))


# --- folders the program starts in -----------------------------------------

def with_pictures(args):
    return lambda folder: d.copy_pictures(args.pictures, folder)


def empty_folder(args):
    return None


def program_alone(args):
    """A copy of the program without its picture set beside it."""
    alone = os.path.join(args.scratch, "bin")
    os.makedirs(alone, exist_ok=True)
    copy = os.path.join(alone, os.path.basename(args.program))
    shutil.copy2(args.program, copy)
    return copy


def broken_files(args):
    folder = os.path.join(args.bmpsuite, "b")
    if not os.path.isdir(folder):
        raise d.Skip("no broken bitmap files at %s" % folder)
    bad = sorted(name for name in os.listdir(folder) if name.endswith(".bmp"))
    if not bad:
        raise d.Skip("no .bmp files in %s" % folder)

    def prepare(target):
        # Every picture name gets a broken file, cycling through the suite.
        for i, name in enumerate(d.PICTURE_NAMES):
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
    "close_mid_game": (scenario_close_mid_game, with_pictures, False),
    "close_during_pause": (scenario_close_during_pause, with_pictures, False),
    "close_at_end_box": (scenario_close_at_end_box, with_pictures, False),
    "close_at_parents_page": (scenario_close_at_parents_page, with_pictures, False),
}

# Scenarios that end the program themselves.
ENDS_PROGRAM = {"close_mid_game", "close_during_pause", "close_at_end_box",
                "close_at_parents_page"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built tandolo executable")
    parser.add_argument("--pictures", required=True, help="folder of the built picture set")
    parser.add_argument("--bmpsuite", default="", help="folder of the bitmap test suite")
    parser.add_argument("--evidence", default="", help="folder for screenshots of failures")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.pictures = os.path.abspath(args.pictures)
    function, folder_maker, alone = SCENARIOS[args.scenario]
    print("scenario %s" % args.scenario, flush=True)
    scratch = None
    try:
        scratch = tempfile.mkdtemp(prefix="tandolo-e2e-program-")
        args.scratch = scratch
        prepare = folder_maker(args)
        executable = program_alone(args) if alone else args.program
        with d.Session(executable, prepare, name=args.scenario,
                       keep_dir=args.evidence or None) as session:
            function(args, session)
            if args.scenario not in ENDS_PROGRAM:
                session.program.check_running("at the end of the scenario")
    except d.Skip as skip:
        print("skipped: %s" % skip)
        return SKIPPED
    except d.Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    except Exception:  # a fault of the test itself; show where
        traceback.print_exc()
        return 1
    finally:
        if scratch is not None:
            shutil.rmtree(scratch, ignore_errors=True)
    print("passed: %s" % args.scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
