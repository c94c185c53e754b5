"""A home folder of a test's own, with a desktop's user-dirs.dirs naming its pictures
folder, where the programs look for the parents' own pictures."""

import os


def write_user_dirs(home, pictures):
    """Names $HOME/<pictures> the pictures folder, as xdg-user-dirs does."""
    config = os.path.join(home, ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="utf-8") as dirs:
        dirs.write('XDG_PICTURES_DIR="$HOME/%s"\n' % pictures)


def make_home(parent, pictures="Bilder"):
    """A new home folder in parent, pictures folder named (None: no user-dirs.dirs)."""
    home = os.path.join(parent, "home")
    os.makedirs(home)
    if pictures is not None:
        write_user_dirs(home, pictures)
    return home


def own_pictures_folder(home, pictures="Bilder"):
    """Where the maker saves the own pictures and the menu entry starts the game."""
    return os.path.join(home, pictures, "Tandolo")
