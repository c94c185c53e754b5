"""The game closed as a window manager closes it, in each state a game can be
in: mid-game, in the pause after a pair, at the end box, at a parents' page.
Each time the program must end by itself with status 0 and say nothing; the
same scenarios run on every display."""

import time

from .board import ALL_FIELDS, COMMAND2, LEFT_HALF
from .play import (REACTION, Looks, Player, start_sixteen_field_game, wait_for_backs,
                   wait_message_box)
from .processes import Failure
from .program import expect_clean_exit
from .scenarios import step


def start_concealed(program, pictures, sixteen):
    """A concealed game of 16 or 32 fields, and a player who knows its backs."""
    program.find_window()
    looks = Looks(pictures)
    fields = LEFT_HALF if sixteen else ALL_FIELDS
    # The first clicks wait for the dealt board on the screen.
    shot = wait_for_backs(program, pictures)
    if sixteen:
        shot = start_sixteen_field_game(program, looks)
    looks.learn_back(shot, fields)
    return Player(program, looks, fields)


def close_mid_game(program, pictures):
    """Closed with one pair found and an unequal pair face up, its cover-up due."""
    player = start_concealed(program, pictures, sixteen=False)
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
    expect_clean_exit(program, program.request_close(), REACTION)


def close_during_pause(program, pictures):
    """Closed while a found pair pauses the game: the close waits for the pause."""
    player = start_concealed(program, pictures, sixteen=False)
    pair = player.learn_pair()
    player.open_first(pair[0])
    clicked = time.monotonic()
    if not player.open_second(*pair):
        raise Failure("fields %d and %d show the same motif but are no pair" % pair)
    requested = program.request_close()
    step("close request %.1f s after the second click of pair %d/%d" %
         (requested - clicked, pair[0], pair[1]))
    time.sleep(max(0.0, clicked + 1.0 - time.monotonic()))
    shot = program.shot()
    for n in pair:
        if player.looks.of(shot.field_picture(n)) != player.known[n]:
            raise Failure("1 s after the second click field %d no longer shows its motif; "
                          "the close cut the pause short" % n)
    step("1 s after the second click the window is still open with the pair in view")
    expect_clean_exit(program, requested, REACTION)
    if time.monotonic() - clicked < 1.5:
        raise Failure("the program ended before the two-second pause was over")


def close_at_end_box(program, pictures):
    """Closed while the end-of-game message box is open."""
    player = start_concealed(program, pictures, sixteen=True)
    player.play_to_end()
    wait_message_box(program, "^Glückwunsch$")
    step("the last pair after %d turns brings the message box Glückwunsch" % player.turns)
    expect_clean_exit(program, program.request_close(), REACTION)


def close_at_parents_page(program, pictures):
    """Closed while the first of the four parents' pages is open: no page follows."""
    program.find_window()
    # A window the display lists may not take clicks yet; its dealt board shows it does.
    wait_for_backs(program, pictures)
    program.click_control(COMMAND2)
    wait_message_box(program, r"^Hinweise für die Eltern \(1\)$")
    step("the first parents' page is open")
    expect_clean_exit(program, program.request_close(), REACTION)


# name: scenario(program, pictures)
CLOSES = {
    "close_mid_game": close_mid_game,
    "close_during_pause": close_during_pause,
    "close_at_end_box": close_at_end_box,
    "close_at_parents_page": close_at_parents_page,
}
