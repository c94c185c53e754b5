#!/usr/bin/env python3
"""Measures the look-alike measure on real photos and real video frames.

Rebuilds the measurement of docs/look-alikes.md from photos and videos that
Debian packages ship (none of them is in the repository):

- opencv-doc: photos of animals, objects, people and places, stereo and
  optical-flow pairs, an edited photo beside its original, and three videos
  (a rendered scene of a woman and a man at a restaurant table, people
  walking on a square, a tree in the wind with a hand moving into it);
- python3-skimage, python3-sklearn, python-matplotlib-data: more photos.

From them it makes the photos a parent's camera folder holds: video frames
0.2, 0.5, 1, 2 and 5 seconds apart (ffmpeg, saved as JPEG like a phone's
burst), mirrored copies, photos sent on at half size, cut closer or taken
from much closer, and the same shapes in other main colours (a grey puzzle
grid beside a green circuit board, photos with red and blue swapped).
Each pair has a side: alike (a child takes one for the other at a glance)
or different. Every program given (tandolo-look-distance of a build, say
before and after a change) measures every pair; the script prints, per kind
of pair and program, the smallest and largest distance, the pairs each
program puts on the wrong side of its own threshold, and with --pairs every
distance.

Needs ffmpeg and ImageMagick. --root is where the packages' files are (/
when they are installed; a folder into which their .deb files were unpacked
with dpkg -x works as well).
"""

import argparse
import itertools
import os
import subprocess
import sys

OPENCV = "usr/share/doc/opencv-doc/examples"
SKIMAGE = "usr/lib/python3/dist-packages/skimage/data"
SKLEARN = "usr/lib/python3/dist-packages/sklearn/datasets/images"
MATPLOTLIB = "usr/share/matplotlib/mpl-data/sample_data"

# One photo of each subject: every two of them are different pictures.
PHOTOS = {
    # animals
    "baboon": OPENCV + "/data/baboon.jpg",
    "butterfly": OPENCV + "/data/butterfly.jpg",
    "dog": OPENCV + "/data/chicky_512.png",
    "squirrel": OPENCV + "/data/squirrel_cls.jpg",
    "fish drawing": OPENCV + "/data/HappyFish.jpg",
    "cat": SKIMAGE + "/chelsea.png",
    "horse silhouette": SKIMAGE + "/horse.png",
    # objects
    "monkey head render": OPENCV + "/data/Blender_Suzanne1.jpg",
    "aloe in a pot": OPENCV + "/data/aloeL.jpg",
    "plant in a pot": OPENCV + "/alphamat/input_images/plant.jpg",
    "apple": OPENCV + "/data/apple.jpg",
    "orange": OPENCV + "/data/orange.jpg",
    "fruits": OPENCV + "/data/fruits.jpg",
    "circuit board": OPENCV + "/data/board.jpg",
    "box of biscuits": OPENCV + "/data/box.png",
    "notebook": OPENCV + "/data/ela_original.jpg",
    "car from behind": OPENCV + "/data/licenseplate_motion.jpg",
    "toys": OPENCV + "/data/rubberwhale1.png",
    "sweets": OPENCV + "/data/smarties.png",
    "pencil and cup on a table": OPENCV + "/data/stuff.jpg",
    "painting": OPENCV + "/data/starry_night.jpg",
    "coffee cup": SKIMAGE + "/coffee.png",
    "motorcycle": SKIMAGE + "/motorcycle_left.png",
    "flower": SKLEARN + "/flower.jpg",
    # people
    "two men in a corridor": OPENCV + "/data/basketball1.png",
    "footballer": OPENCV + "/data/messi5.jpg",
    "man with a chessboard": OPENCV + "/data/left01.jpg",
    "astronaut": SKIMAGE + "/astronaut.png",
    "camera man": SKIMAGE + "/camera.png",
    "officer": MATPLOTLIB + "/grace_hopper.jpg",
    # places
    "town from the air": OPENCV + "/data/aero1.jpg",
    "hotel": OPENCV + "/data/building.jpg",
    "palace": OPENCV + "/data/home.jpg",
    "street": OPENCV + "/data/leuvenA.jpg",
    "rocket at night": SKIMAGE + "/rocket.jpg",
    "temple": SKLEARN + "/china.jpg",
}

VIDEOS = {
    "restaurant": OPENCV + "/data/Megamind.avi",
    "square": OPENCV + "/data/vtest.avi",
    "tree": OPENCV + "/data/tree.avi",
}

# Scenes of the videos that count as subjects of their own.
FRAME_SUBJECTS = {
    "woman at a table": ("restaurant", 1.0),
    "man in close-up": ("restaurant", 9.5),
    "square with people": ("square", 10.0),
    "tree": ("tree", 5.0),
}

# The same scene moments later: frames 1, 2 and 5 seconds apart within one
# shot. The restaurant's shots: the woman 0-3.9 s, the man over her shoulder
# 4-6.2 s, the woman over his 6.5-8.2 s, the man in close-up 8.4-11.2 s.
LATER = [
    ("restaurant", 0.5, 1.5, "the woman a second later, eyes closed"),
    ("restaurant", 1.5, 2.5, "the woman a second later, eyes open again"),
    ("restaurant", 0.5, 2.5, "the woman two seconds later"),
    ("restaurant", 2.5, 3.5, "the woman a second later"),
    ("restaurant", 4.3, 5.3, "the man over her shoulder a second later"),
    ("restaurant", 4.3, 6.3, "the man over her shoulder two seconds later"),
    ("restaurant", 6.6, 7.6, "the woman over his shoulder a second later"),
    ("restaurant", 8.6, 9.6, "the man in close-up a second later"),
    ("restaurant", 9.0, 10.0, "the man in close-up a second later, eyes closed"),
    ("restaurant", 8.6, 10.6, "the man in close-up two seconds later"),
    ("restaurant", 9.0, 11.0, "the man in close-up two seconds later, another face"),
]
for start in (5.0, 20.0, 35.0, 50.0, 65.0):
    for gap in (1, 2, 5):
        LATER.append(("square", start, start + gap,
                      "the square %d s later, people walked on" % gap))
LATER.append(("square", 5.0, 70.0, "the square a minute later"))
for start in (2.0, 10.0, 17.0, 21.0, 24.0):
    for gap in (1, 2, 5):
        if start + gap < 29.5:
            LATER.append(("tree", start, start + gap, "the tree %d s later%s" % (
                gap, ", a hand in it" if start + gap >= 25 else "")))

# A phone's burst: frames 0.2 and 0.5 seconds apart, where the pairs above
# start and where the woman and the man turn their heads and the hand moves
# across the tree.
BURST_STARTS = [
    ("restaurant", 0.5, "the woman"), ("restaurant", 1.5, "the woman, eyes closed"),
    ("restaurant", 2.5, "the woman"), ("restaurant", 3.0, "the woman turning her head"),
    ("restaurant", 4.3, "the man over her shoulder"),
    ("restaurant", 5.5, "the man over her shoulder turning towards her"),
    ("restaurant", 6.6, "the woman over his shoulder"), ("restaurant", 8.6, "the man in close-up"),
    ("restaurant", 9.0, "the man in close-up"),
] + [("square", start, "the square") for start in (5.0, 20.0, 35.0, 50.0, 65.0)] + [
    ("tree", start, "the tree") for start in (2.0, 10.0, 17.0, 21.0)] + [
    ("tree", start, "the tree, a hand moving in it") for start in (24.0, 25.0, 26.0, 27.0, 28.0)]
# The tree's video holds a frame about every 0.45 s, so only its 0.5 s pairs
# are two frames.
BURST = [(video, start, round(start + gap, 1), "%s %.1f s later" % (what, gap))
         for video, start, what in BURST_STARTS for gap in (0.2, 0.5)
         if video != "tree" or gap == 0.5]

# Two photos of one thing from nearly the same place.
NEARLY_THE_SAME = [
    ("monkey head render", OPENCV + "/data/Blender_Suzanne2.jpg",
     "rendered again from the other side"),
    ("aloe in a pot", OPENCV + "/data/aloeR.jpg", "the other photo of a stereo pair"),
    ("motorcycle", SKIMAGE + "/motorcycle_right.png", "the other photo of a stereo pair"),
    ("two men in a corridor", OPENCV + "/data/basketball2.png", "a moment later, one man moved"),
    ("toys", OPENCV + "/data/rubberwhale2.png", "a moment later, the camera moved"),
    ("notebook", OPENCV + "/data/ela_modified.jpg", "a penguin sticker put on it"),
]

# The same subject clearly elsewhere or another size, and other people in one
# scene: different pictures.
ELSEWHERE = [
    ("box of biscuits", OPENCV + "/data/box_in_scene.png", "the box small among other things"),
    ("man with a chessboard", OPENCV + "/data/left05.jpg", "the board held elsewhere"),
    ("man with a chessboard", OPENCV + "/data/left09.jpg", "the board held elsewhere"),
    ("street", OPENCV + "/data/leuvenB.jpg", "the camera turned to the next houses"),
]
# The same shapes in plainly other main colours: different pictures for a
# child. A grey printed grid beside a green circuit board, and colourful
# photos with their red and blue swapped.
OTHER_COLOURS = [
    ("circuit board", OPENCV + "/data/sudoku.png", "a grey printed puzzle grid"),
]
COLOURS_SWAPPED = ["apple", "orange", "butterfly", "fruits", "circuit board", "flower"]

OTHER_SHOT = [
    (1.0, 5.0, "the woman, then the man over her shoulder"),
    (2.5, 9.5, "the woman, then the man in close-up"),
    (5.0, 10.0, "the man over her shoulder, then in close-up"),
]


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def frame(video, seconds, folder):
    name = os.path.join(folder, "%s-%05.1f.jpg" % (os.path.basename(video), seconds))
    if not os.path.exists(name):
        run(["ffmpeg", "-v", "error", "-y", "-ss", "%.2f" % seconds, "-i", video,
             "-frames:v", "1", "-q:v", "2", name])
    return name


def variant(photo, tag, options, folder):
    """The photo changed by ImageMagick options, saved as a JPEG."""
    name = os.path.join(folder, "%s-%s.jpg" % (os.path.basename(photo), tag))
    if not os.path.exists(name):
        run(["convert", photo + "[0]"] + options + [name])
    return name


def pairs(root, folder):
    """(kind, name, first, second, alike) for every pair measured."""
    def path(relative):
        full = os.path.join(root, relative)
        if not os.path.exists(full):
            sys.exit("%s is missing: are the packages installed or unpacked under --root?"
                     % full)
        return full

    videos = {name: path(relative) for name, relative in VIDEOS.items()}
    subjects = {name: path(relative) for name, relative in PHOTOS.items()}
    for name, (video, seconds) in FRAME_SUBJECTS.items():
        subjects[name] = frame(videos[video], seconds, folder)

    found = []
    for video, first, second, what in LATER:
        found.append(("video frames 1-5 s apart", "%s (%s %.1f s, %.1f s)" % (
            what, video, first, second), frame(videos[video], first, folder),
            frame(videos[video], second, folder), True))
    for video, first, second, what in BURST:
        found.append(("video frames 0.2 and 0.5 s apart", "%s (%s %.1f s, %.1f s)" % (
            what, video, first, second), frame(videos[video], first, folder),
            frame(videos[video], second, folder), True))
    for subject, other, what in NEARLY_THE_SAME:
        found.append(("nearly the same view", "%s: %s" % (subject, what),
                      subjects[subject], path(other), True))
    for name, photo in PHOTOS.items():
        photo = subjects[name]
        found.append(("mirror image", name, photo,
                      variant(photo, "mirrored", ["-flop", "-quality", "92"], folder), True))
        found.append(("sent on at half size, JPEG 60", name, photo,
                      variant(photo, "half", ["-resize", "50%", "-quality", "60"], folder),
                      True))
        found.append(("cut 8 % closer on all sides", name, photo,
                      variant(photo, "cut", ["-gravity", "center", "-crop", "84%x84%+0+0",
                                             "+repage", "-quality", "85"], folder), True))
        found.append(("taken 1.6 times closer", name, photo,
                      variant(photo, "closer", ["-gravity", "center", "-crop",
                                                "62.5%x62.5%+0+0", "+repage", "-quality",
                                                "90"], folder), False))
    for subject, other, what in ELSEWHERE:
        found.append(("the same subject elsewhere or another size", "%s: %s" % (subject, what),
                      subjects[subject], path(other), False))
    for first, second, what in OTHER_SHOT:
        found.append(("the same subject elsewhere or another size",
                      "restaurant, %s (%.1f s, %.1f s)" % (what, first, second),
                      frame(videos["restaurant"], first, folder),
                      frame(videos["restaurant"], second, folder), False))
    for subject, other, what in OTHER_COLOURS:
        found.append(("the same shapes in other main colours", "%s: %s" % (subject, what),
                      subjects[subject], path(other), False))
    for name in COLOURS_SWAPPED:
        found.append(("the same shapes in other main colours",
                      "%s with red and blue swapped" % name, subjects[name],
                      variant(subjects[name], "swapped", ["-separate", "-swap", "0,2",
                                                          "-combine", "-quality", "92"],
                              folder), False))
    for (a, first), (b, second) in itertools.combinations(sorted(subjects.items()), 2):
        found.append(("two different subjects", "%s / %s" % (a, b), first, second, False))
    return found


def measure(program, found):
    """The program's threshold and its distance for each pair."""
    lines = "".join("%s\t%s\n" % (first, second) for _, _, first, second, _ in found)
    output = subprocess.run([program, "--threshold"], input=lines, capture_output=True,
                            text=True, check=True).stdout.splitlines()
    if len(output) != len(found) + 1 or any(line.startswith("error") for line in output):
        sys.exit("%s: %s" % (program, "\n".join(l for l in output if l.startswith("error"))))
    return float(output[0]), [float(line) for line in output[1:]]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", action="append", required=True,
                        help="tandolo-look-distance of a build; may be given more than once")
    parser.add_argument("--root", default="/", help="where the packages' files are")
    parser.add_argument("--work", default="look-alike-photos",
                        help="folder for the frames and changed photos (kept between runs)")
    parser.add_argument("--pairs", action="store_true", help="print every pair's distance")
    arguments = parser.parse_args()
    os.makedirs(arguments.work, exist_ok=True)
    found = pairs(arguments.root, arguments.work)
    results = [measure(program, found) for program in arguments.program]

    print("programs: " + ", ".join("%d = %s (threshold %g)" % (i + 1, p, t) for i, (p, (t, _))
                                   in enumerate(zip(arguments.program, results))))
    print("| pair | should be | count | " + " | ".join(
        "distances %d" % (i + 1) for i in range(len(results))) + " |")
    print("| --- | --- | --- |" + " --- |" * len(results))
    kinds = list(dict.fromkeys(kind for kind, *_ in found))
    for kind in kinds:
        indices = [i for i, pair in enumerate(found) if pair[0] == kind]
        alike = found[indices[0]][4]
        cells = ["%.2f – %.2f" % (min(d[i] for i in indices), max(d[i] for i in indices))
                 for _, d in results]
        print("| %s | %s | %d | %s |" % (kind, "alike" if alike else "different", len(indices),
                                         " | ".join(cells)))
    for number, (threshold, distances) in enumerate(results, 1):
        wrong = [(pair, d) for pair, d in zip(found, distances)
                 if (d < threshold) != pair[4]]
        print("\nprogram %d, on the wrong side of %g: %d of %d" % (number, threshold, len(wrong),
                                                                  len(found)))
        for (kind, name, _, _, alike), d in sorted(wrong, key=lambda w: w[1]):
            print("  %6.2f  %s: %s (should be %s)" % (d, kind, name,
                                                       "alike" if alike else "different"))
    if arguments.pairs:
        print()
        for index, (kind, name, _, _, alike) in enumerate(found):
            print("%s | %s | %s | %s" % (" ".join("%6.2f" % d[index] for _, d in results),
                                         "alike" if alike else "different", kind, name))


if __name__ == "__main__":
    main()
