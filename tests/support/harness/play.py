"""The game played as a child plays it, known only from screenshots: what a field
shows, whole turns and games, the new-game choices and the message boxes."""

import time

from .board import ALL_FIELDS, CHECK1, COMMAND1, LABEL1, LABEL2, OPTION1, RIGHT_HALF, digest
from .processes import Failure, wait_until
from .scenarios import step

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
            raise Failure("after a deal the %d fields in play do not all look the same"
                          % len(fields))
        region = regions.pop()
        if self.pictures is not None:
            name = self.pictures.identify(region)
            if name != "Picture0.bmp":
                raise Failure("the fields show %s, not the back picture Picture0.bmp" %
                              (name or "a picture that matches no picture file"))
        self.back = region

    def of(self, region):
        """A name for the look: 'back', a picture file name or a pixel digest."""
        if region == self.back:
            return "back"
        if self.pictures is not None:
            name = self.pictures.identify(region)
            # The back picture is its file's, learnt or not.
            return "back" if name == "Picture0.bmp" else name
        return "look-" + digest(region)

    def is_motif(self, name):
        return name is not None and name != "back"

    def motif(self, shot, n):
        """The motif field n shows in the shot, or None (back, bare or unknown)."""
        look = self.of(shot.field_picture(n))
        return look if self.is_motif(look) else None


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
            look = wait_until(lambda: self.motif_on(n), REACTION)
            if not look:
                raise Failure("field %d did not show a motif within %.0f s of a click "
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
        counted = wait_until(lambda: self.changed(before, LABEL1), REACTION)
        if not counted:
            raise Failure("a second click on field %d within %.0f s did not change the "
                          "attempts counter" % (n, REACTION))
        found = self.changed(before, LABEL2) is not None
        look = self.looks.of(counted.field_picture(n))
        if self.strict and not self.looks.is_motif(look):
            raise Failure("field %d, opened second, shows %s" % (n, self.describe(n)))
        self.known[n] = look
        if self.strict and found != (look == self.known[first]):
            raise Failure("fields %d and %d show %s and %s, but the hits counter %s" %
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
        return self.looks.motif(self.program.shot(), n)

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
        if not wait_until(covered, REACTION):
            raise Failure("fields %s were not covered again after an unequal pair" % pair)
        self.open_pair = set()

    def wait_hidden(self, first, second):
        def hidden():
            shot = self.program.shot()
            return shot.field_hidden(first) and shot.field_hidden(second)
        if not wait_until(hidden, REACTION):
            raise Failure("pair %d/%d was found but not taken off the board" %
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
                raise Failure("the board ran out before a pair was known")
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
                raise Failure("field %d has no untried partner left" % first)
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
                raise Failure("no end of the game after %d turns" % max_turns)
            self.play_turn()


def wait_message_box(program, title_pattern, timeout=REACTION):
    found = program.display.find_windows(
        title_pattern, timeout, while_waiting=lambda: program.check_running("before a message box"))
    if not found:
        raise Failure("no message box named %r appeared within %.0f s" %
                      (title_pattern, timeout))
    return found[0]


def close_message_box(program, window_id, title, key="Return"):
    """Closes the box with a key, or with the display's close request (key None)."""
    if key is None:
        program.display.request_close(window_id)
    else:
        program.display.press_keys(window_id, [key])

    def gone():
        return window_id not in program.display.find_windows(title)
    if not wait_until(gone, REACTION):
        raise Failure("message box %r did not close on %s" % (title, key or "a close request"))


def new_game(program, sixteen=False, open_play=False):
    """Sets the choices as a player would and clicks the new-game button."""
    if sixteen:
        program.click_control(OPTION1)
    if open_play:
        program.click_control(CHECK1)
    program.click_control(COMMAND1)


def wait_shot(program, predicate, what, timeout=REACTION):
    """The first screenshot for which predicate holds, or a failure naming what."""
    holder = {}

    def check():
        holder["shot"] = program.shot()
        return predicate(holder["shot"])
    if not wait_until(check, timeout):
        raise Failure("%s within %.0f s" % (what, timeout))
    return holder["shot"]


def wait_for_backs(program, pictures):
    return wait_shot(program, lambda s: all(pictures.identify(s.field_picture(n)) ==
                                            "Picture0.bmp" for n in ALL_FIELDS),
                     "not all 32 fields showed the back picture Picture0.bmp")


def all_back(looks, fields):
    return lambda shot: all(looks.of(shot.field_picture(n)) == "back" for n in fields)


def play_whole_game(program, looks, fields, strict=True):
    """Plays a concealed game to its end and checks the box and the empty board."""
    player = Player(program, looks, fields, strict=strict)
    player.play_to_end()
    box = wait_message_box(program, "Glückwunsch")
    step("the last pair after %d turns brings the message box Glückwunsch" % player.turns)
    close_message_box(program, box, "Glückwunsch")
    wait_shot(program, lambda s: all(s.field_hidden(n) for n in ALL_FIELDS),
              "the board was not empty after the message box was closed")
    step("after the box is closed the board is empty")
    return player


def start_sixteen_field_game(program, looks, open_play=False):
    new_game(program, sixteen=True, open_play=open_play)
    shot = wait_shot(program, lambda s: all(s.field_hidden(n) for n in RIGHT_HALF),
                     "fields 17..32 were not taken off the board in 16-field play")
    return shot


def open_board(program, looks, fields, what="open play"):
    """Waits until every field in play shows a motif, as open play deals them;
    gives back {field: motif}, each motif on exactly two fields."""
    shot = wait_shot(program, lambda s: all(looks.motif(s, n) for n in fields),
                     "not all %d fields showed a motif in %s" % (len(fields), what))
    motifs = {n: looks.motif(shot, n) for n in fields}
    counts = {}
    for motif in motifs.values():
        counts[motif] = counts.get(motif, 0) + 1
    if set(counts.values()) != {2}:
        raise Failure("%s shows no pairs: %s" % (what, counts))
    return motifs


def take_open_pairs(program, motifs, leave=0):
    """Takes pairs off an open board, each waited for but the game's last (its end
    box may cover the board); gives back the pairs left."""
    pairs = {}
    for n, motif in motifs.items():
        pairs.setdefault(motif, []).append(n)
    todo = sorted(pairs.values())
    for a, b in todo[:len(todo) - leave]:
        program.click_field(a)
        program.click_field(b)
        if leave == 0 and [a, b] == todo[-1]:
            break
        wait_shot(program, lambda s, a=a, b=b: s.field_hidden(a) and s.field_hidden(b),
                  "open pair %d/%d was not taken off" % (a, b))
    return todo[len(todo) - leave:]
