#!/usr/bin/env python3
"""Measures the picture maker against ImageMagick on phone-sized photos.

Makes 26 photos of 4000 x 3000 pixels (12 megapixels, the size phones give),
JPEG at quality 92 with fine detail throughout (a plasma fractal, each photo
shifted, tinted and mirrored differently), then, round after round and in turn:

- tandolo-bilder converting all 26 in one call (`-o FOLDER PHOTO...`);
- the README's ImageMagick command converting the same 26, one call a photo:
  `convert photo.jpg -resize 80x80^ -gravity center -extent 80x80
  -colors 16 -type Palette BMP3:Picturea.bmp`.

For each: the wall time of all its calls, their processor time (user + system)
and the peak resident memory of each process (ru_maxrss from wait4). Which
one goes first changes from round to round; the figures are medians over the
rounds, and the ratios are ImageMagick / maker. Exit status 2 when the maker is
not faster.

The maker decodes each photo in a process of its own (a child of its photo
reader, started once; in earlier builds a reader started for each photo),
and ru_maxrss of a process that reaped its children is the largest peak of
it and them, not their sum. So one more call of each maker runs its photo
reader under a wrapper that records each reader run's peak, processor time
and when it ran: the maker's own peak, the readers', and an upper bound of
the memory in use at one time (the maker's peak and those of the readers
running together; shared library pages are counted in each process). And
--rounds more calls of each sample the memory of the maker and all its
descendants every 10 ms: their private pages and the shared pages of the one
with the most, so that the libraries they share count once; the median of
the largest samples.

With --before it measures an earlier tandolo-bilder in the same rounds too,
and gives the ratios now / before.

With --floor (and without --program, where it is built beside the maker) it
measures tandolo-decode-floor in the same rounds too: libjpeg-turbo decoding
the 26 photos at an eighth of their size on two threads, as the maker decodes
them, and nothing else. It gives the maker's wall and processor time as ratios
to the floor's, each round's ratio taken in that round, the median over the
rounds.
With --formats it measures the photos phones give instead (see
formats_main): JPEG against ImageMagick with and without its JPEG size hint,
HEIC with and without the thumbnail phones store against heif-convert
followed by ImageMagick, and the peak memory of the maker for one photo of
108 megapixels.

Without --program it builds a release of tandolo-bilder into build-bench/
first. --smoke makes small photos and judges nothing, only to keep the script
working. Standard library only; needs ImageMagick.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

from harness import bench  # noqa: E402
from harness.processes import Failure  # noqa: E402
from harness.usage import run_measured, run_measured_tree, run_measured_with_helper  # noqa: E402

PHOTOS = 26
PHOTO_SIZE = (4000, 3000)
SMOKE_PHOTO_SIZE = (400, 300)
PICTURE_BYTES = 14 + 40 + 80 * 80 * 3
# The maker decodes each photo in a reader process of its own, found beside it or
# through this variable.
READER = "tandolo-fotoleser"
READER_VARIABLE = "TANDOLO_FOTOLESER"


def make_photos(folder, size):
    """Writes the photos (once; an existing set of this size is kept)."""
    names = [os.path.join(folder, "foto%dx%d-%02d.jpg" % (size + (i,)))
             for i in range(1, PHOTOS + 1)]
    if all(os.path.exists(name) for name in names):
        return names
    # Each photo its own scene, as the maker refuses look-alikes; two are
    # drawn at a time.
    commands = [["convert", "-size", "%dx%d" % size, "-seed", str(12 + i), "plasma:fractal",
                 "-quality", "92", name] for i, name in enumerate(names)]
    for start in range(0, len(commands), 2):
        drawing = [subprocess.Popen(command) for command in commands[start:start + 2]]
        if any(process.wait() != 0 for process in drawing):
            sys.exit("ImageMagick could not draw the photos")
    return names


def check_pictures(folder):
    for letter in "abcdefghijklmnopqrstuvwxyz":
        path = os.path.join(folder, "Picture%s.bmp" % letter)
        if not os.path.exists(path):
            raise Failure("%s was not written" % path)


def maker_environment():
    # No display: the command line must not need one.
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}


def reader_of(program):
    """The photo reader the maker starts (a maker without one never does)."""
    return os.environ.get(READER_VARIABLE) or os.path.join(os.path.dirname(program), READER)


def maker_memory(program, photos, folder):
    """One more call of the maker, its photo readers recorded one by one (a
    TreeUsage); the rounds' ru_maxrss is only the largest of the maker and its
    readers."""
    usage = run_measured_with_helper([program, "-o", folder] + photos, maker_environment(),
                                     READER_VARIABLE, reader_of(program))
    check_pictures(folder)
    return usage


def memory_line(label, usage):
    if not usage.helper_peaks:
        return "%s: no photo reader started; peak %.1f MiB." % (label, usage.own_peak / 1024)
    return ("%s: %d photo reader calls, the largest %.1f MiB (median %.1f MiB), %.2f s "
            "processor time in all, at most %d at once; the maker's own peak %.1f MiB; "
            "at most %.1f MiB in use at one time (the maker's peak and the readers' running "
            "together)."
            % (label, len(usage.helper_peaks), max(usage.helper_peaks) / 1024,
               statistics.median(usage.helper_peaks) / 1024, sum(usage.helper_cpu),
               usage.most_helpers_at_once(), usage.own_peak / 1024,
               usage.at_once_bound() / 1024))


def maker_shared_memory(program, photos, folder):
    """The most memory the maker and its readers held at one time, in KiB: their
    private pages and the largest shared set of one of them (see
    run_measured_tree)."""
    usage = run_measured_tree([program, "-o", folder] + photos, maker_environment())
    check_pictures(folder)
    shutil.rmtree(folder)
    return usage[4]


def maker_round(program, photos, folder):
    wall, cpu, peak = run_measured([program, "-o", folder] + photos, maker_environment())
    check_pictures(folder)
    for letter in "abcdefghijklmnopqrstuvwxyz":
        if os.path.getsize(os.path.join(folder, "Picture%s.bmp" % letter)) != PICTURE_BYTES:
            raise Failure("the maker wrote no 80 x 80 24-bit bitmap")
    return wall, cpu, peak


def magick_round(photos, folder):
    os.makedirs(folder)
    wall = cpu = 0.0
    peak = 0
    for letter, photo in zip("abcdefghijklmnopqrstuvwxyz", photos):
        w, c, p = run_measured(["convert", photo, "-resize", "80x80^", "-gravity", "center",
                                "-extent", "80x80", "-colors", "16", "-type", "Palette",
                                "BMP3:" + os.path.join(folder, "Picture%s.bmp" % letter)])
        wall += w
        cpu += c
        peak = max(peak, p)
    check_pictures(folder)
    return wall, cpu, peak


def magick_version():
    try:
        first = subprocess.run(["convert", "-version"], capture_output=True, text=True,
                               check=True).stdout.splitlines()[0]
    except (OSError, subprocess.CalledProcessError, IndexError):
        return "unknown"
    return first.replace("Version: ", "").split(" https:")[0]


def measure(program, args):
    """Every round: both convert the photos; gives the results of each, the photos' size
    and their mean file size in MB."""
    with tempfile.TemporaryDirectory(prefix="tandolo-maker-bench-") as scratch:
        photo_dir = args.photos or os.path.join(scratch, "photos")
        os.makedirs(photo_dir, exist_ok=True)
        size = SMOKE_PHOTO_SIZE if args.smoke else PHOTO_SIZE
        photos = make_photos(photo_dir, size)
        megabytes = sum(os.path.getsize(p) for p in photos) / PHOTOS / 1e6

        results = {"maker": [], "magick": []}
        if args.before:
            results["before"] = []
        if args.floor:
            results["floor"] = []
        for round_number, name in bench.rounds(results, args.rounds, progress=False):
            folder = os.path.join(scratch, "%s-%d" % (name, round_number))
            if name == "maker":
                results[name].append(maker_round(program, photos, folder))
            elif name == "before":
                results[name].append(maker_round(os.path.abspath(args.before), photos, folder))
            elif name == "floor":
                results[name].append(run_measured([args.floor] + photos))
                continue
            else:
                results[name].append(magick_round(photos, folder))
            shutil.rmtree(folder)
        memory = {"maker": maker_memory(program, photos, os.path.join(scratch, "memory"))}
        if args.before:
            memory["before"] = maker_memory(os.path.abspath(args.before), photos,
                                            os.path.join(scratch, "memory-before"))
        shared = {name: [] for name in results if name not in ("magick", "floor")}
        for round_number, name in bench.rounds(shared, args.rounds, progress=False):
            maker = program if name == "maker" else os.path.abspath(args.before)
            shared[name].append(maker_shared_memory(
                maker, photos, os.path.join(scratch, "pss-%s-%d" % (name, round_number))))
        memory["shared"] = {name: bench.median(peaks) for name, peaks in shared.items()}
    return results, memory, size, megabytes


def argument_parser(doc):
    """The options of a benchmark of tandolo-bilder on these photos."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--program", help="tandolo-bilder to measure (default: build a release)")
    parser.add_argument("--build-dir", default=bench.default_build_dir())
    parser.add_argument("--photos", help="folder for the photos, kept between runs "
                        "(default: a temporary folder)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--markdown", action="store_true", help="print a markdown section")
    parser.add_argument("--smoke", action="store_true",
                        help="small photos, no judgement: only checks that the script works")
    return parser


def main():
    parser = argument_parser(__doc__)
    parser.add_argument("--formats", action="store_true",
                        help="JPEG with ImageMagick's size hint, HEIC, and a 108-megapixel JPEG")
    parser.add_argument("--before", help="an earlier tandolo-bilder to measure beside this one "
                        "(with --formats: on the JPEGs)")
    parser.add_argument("--floor", nargs="?", const="build", help="tandolo-decode-floor to "
                        "measure beside the maker (without a program: build it with the maker)")
    args = parser.parse_args()
    if args.formats:
        return formats_main(args)

    if shutil.which("convert") is None:
        sys.exit("ImageMagick's convert is needed")
    if args.program:
        program = os.path.abspath(args.program)
    else:
        program = bench.build_release(args.build_dir, ["tandolo_bilder", "tandolo_decode_floor"]
                                      if args.floor == "build" else ["tandolo_bilder"]).bilder
    if args.floor == "build":
        if args.program:
            parser.error("--program needs --floor PROGRAM")
        args.floor = os.path.join(args.build_dir, "benchmarks", "tandolo-decode-floor")
    if args.floor:
        args.floor = os.path.abspath(args.floor)
    try:
        results, memory, size, megabytes = measure(program, args)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1

    def med(name, index):
        return bench.median(r[index] for r in results[name])

    wall_ratio = med("magick", 0) / med("maker", 0)
    cpu_ratio = med("magick", 1) / med("maker", 1)
    info = bench.machine_description()
    lines = [
        "Machine: %d cores, %s; %s; %s." % (info["cores"], info["cpu"], magick_version(),
                                            info["system"]),
        "%d photos of %d x %d pixels, JPEG quality 92, %.1f MB each on average; "
        "%d rounds, the first program changing from round to round; medians."
        % (PHOTOS, size[0], size[1], megabytes, args.rounds),
        "",
        "| measure | tandolo-bilder | ImageMagick | ImageMagick / tandolo-bilder |",
        "|---|---|---|---|",
        "| wall time, 26 photos | %.2f s | %.2f s | %.1f |" % (med("maker", 0),
                                                              med("magick", 0), wall_ratio),
        "| processor time, 26 photos | %.2f s | %.2f s | %.1f |" % (med("maker", 1),
                                                                   med("magick", 1), cpu_ratio),
        "| peak resident memory of a process (ru_maxrss: the maker's with its "
        "readers' the largest) | %.1f MiB | %.1f MiB | %.1f |"
        % (med("maker", 2) / 1024, med("magick", 2) / 1024, med("magick", 2) / med("maker", 2)),
        "",
        "Every round, tandolo-bilder | ImageMagick: wall s, processor s, peak MiB:",
        "",
    ]
    for i in range(args.rounds):
        maker, magick = results["maker"][i], results["magick"][i]
        lines.append("%d. %.2f, %.2f, %.1f | %.2f, %.2f, %.1f"
                     % (i + 1, maker[0], maker[1], maker[2] / 1024,
                        magick[0], magick[1], magick[2] / 1024)
                     + ("" if not args.before else " | before: %.2f, %.2f, %.1f"
                        % (results["before"][i][0], results["before"][i][1],
                           results["before"][i][2] / 1024)))
    lines += ["", "Memory, from one more call each (processor time counts the readers "
              "in every round):", "", memory_line("tandolo-bilder", memory["maker"])]
    shared = memory["shared"]
    lines += ["", "Memory in use at one time, the private pages of the maker and its readers "
              "and the largest shared set of one of them (sampled every 10 ms; median of %d "
              "more calls): %.1f MiB%s."
              % (args.rounds, shared["maker"] / 1024,
                 "" if not args.before else "; the build before %.1f MiB, now / before %.2f"
                 % (shared["before"] / 1024, shared["maker"] / shared["before"]))]
    if args.before:
        now, before = memory["maker"], memory["before"]
        lines += [memory_line("The build before", before), "",
                  "The build before, in the same rounds: wall %.2f s, processor %.2f s, "
                  "peak %.1f MiB; now / before: wall %.2f, processor %.2f, peak of a process "
                  "%.2f, upper bound of the memory at one time %.2f."
                  % (med("before", 0), med("before", 1), med("before", 2) / 1024,
                     med("maker", 0) / med("before", 0), med("maker", 1) / med("before", 1),
                     med("maker", 2) / med("before", 2),
                     now.at_once_bound() / before.at_once_bound())]
    if args.floor:
        lines += [""] + floor_lines(results, args.rounds)
    faster = wall_ratio > 1.0
    lines += ["", "maker faster: %s" % ("yes" if faster else "**no**")]
    text = "\n".join(lines)
    if not args.markdown:
        text = text.replace("|", " ").replace("**", "")
    print(text)
    return 0 if faster or args.smoke else 2


def floor_lines(results, rounds):
    """The makers' times against the floor's: the ratio of each round, taken in that
    round, and their median."""
    makers = [name for name in ("maker", "before") if name in results]

    def ratio(name, index):
        return bench.median(results[name][i][index] / results["floor"][i][index]
                            for i in range(rounds))

    lines = ["Against the floor (libjpeg-turbo decoding the photos at an eighth on two "
             "threads, in the same rounds): wall %.2f s, processor %.2f s."
             % (bench.median(r[0] for r in results["floor"]),
                bench.median(r[1] for r in results["floor"])), "",
             "| program | wall time / floor's | processor time / floor's |", "|---|---|---|"]
    for name in makers:
        lines.append("| %s | %.2f | %.2f |" % ("tandolo-bilder" if name == "maker" else
                                              "the build before", ratio(name, 0), ratio(name, 1)))
    lines += ["", "Every round, wall / floor's, processor / floor's: " + "; ".join(
        "%d. %s" % (i + 1, ", ".join("%s %.2f, %.2f" % (name, results[name][i][0] /
                                                         results["floor"][i][0],
                                                         results[name][i][1] /
                                                         results["floor"][i][1])
                                     for name in makers)) for i in range(rounds))]
    return lines


# --- The photos phones give: JPEG with the size hint, HEIC, very large ----

MAGICK_TO_PICTURE = ["-resize", "80x80^", "-gravity", "center", "-extent", "80x80",
                     "-colors", "16", "-type", "Palette"]
LARGE_SIZE = (12000, 9000)  # 108 megapixels
MEMORY_BOUND_MIB = 64


def magick_calls(photos, folder, hint=False, from_heif=False):
    """ImageMagick for each photo, after heif-convert for a HEIC photo."""
    os.makedirs(folder)
    wall = cpu = 0.0
    peak = 0
    for letter, photo in zip("abcdefghijklmnopqrstuvwxyz", photos):
        picture = "BMP3:" + os.path.join(folder, "Picture%s.bmp" % letter)
        source = photo
        if from_heif:
            source = os.path.join(folder, "%s.jpg" % letter)
            w, c, p = run_measured(["heif-convert", photo, source])
            wall, cpu, peak = wall + w, cpu + c, max(peak, p)
        command = ["convert"] + (["-define", "jpeg:size=320x320"] if hint else [])
        w, c, p = run_measured(command + [source] + MAGICK_TO_PICTURE + [picture])
        wall, cpu, peak = wall + w, cpu + c, max(peak, p)
    check_pictures(folder)
    return wall, cpu, peak


def make_heic_photos(folder, jpegs, thumbnail):
    """HEIC photos of the JPEGs: 4:2:0, as phones write them, with a
    thumbnail of 320 pixels as phones store one, or none."""
    kind = "vorschau" if thumbnail else "ganz"
    names = [os.path.join(folder, "%s-%s.heic" % (os.path.basename(j)[:-4], kind))
             for j in jpegs]
    for jpeg, name in zip(jpegs, names):
        if not os.path.exists(name):
            subprocess.run(["heif-enc", "-q", "80", "-p", "preset=ultrafast", "-p", "chroma=420"]
                           + (["-t", "320"] if thumbnail else []) + ["-o", name, jpeg],
                           check=True, stdout=subprocess.DEVNULL)
    return names


def make_large_photo(folder, size, tile):
    """A photo of the size, the given one tiled across it: ImageMagick's
    pixel cache bounds would make drawing one that large take many minutes."""
    name = os.path.join(folder, "gross%dx%d.jpg" % size)
    if not os.path.exists(name):
        subprocess.run(["convert", "-size", "%dx%d" % size, "tile:" + tile, "-quality", "90",
                        name], check=True)
    return name


def compare(label, contenders, rounds):
    """Runs the contenders (name, function of a folder) in turn, round after
    round, the first changing; gives the medians of each."""
    results = {name: [] for name, _ in contenders}
    with tempfile.TemporaryDirectory(prefix="tandolo-formats-") as scratch:
        for round_number in range(rounds):
            shift = round_number % len(contenders)
            for name, function in contenders[shift:] + contenders[:shift]:
                folder = os.path.join(scratch, "%s-%d" % (name.replace(" ", "-"), round_number))
                results[name].append(function(folder))
                shutil.rmtree(folder, ignore_errors=True)
    return {name: tuple(statistics.median(r[i] for r in rows) for i in range(3))
            for name, rows in results.items()}


def table(title, medians, reference):
    lines = ["### " + title, "",
             "| program | wall time | processor time | peak memory of a process "
             "| wall time / tandolo-bilder's |",
             "|---|---|---|---|---|"]
    for name, (wall, cpu, peak) in medians.items():
        lines.append("| %s | %.2f s | %.2f s | %.1f MiB | %.1f |"
                     % (name, wall, cpu, peak / 1024, wall / medians[reference][0]))
    return lines + [""]


def formats_main(args):
    for tool in ("convert", "heif-enc", "heif-convert"):
        if shutil.which(tool) is None:
            sys.exit("%s is needed (ImageMagick, libheif-examples)" % tool)
    program = os.path.abspath(args.program) if args.program else \
        bench.build_release(args.build_dir, ["tandolo_bilder"]).bilder
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}

    def maker(photos):
        def convert(folder):
            result = run_measured([program, "-o", folder] + photos, environment)
            check_pictures(folder)
            return result
        return convert

    with tempfile.TemporaryDirectory(prefix="tandolo-formats-photos-") as scratch:
        photo_dir = args.photos or os.path.join(scratch, "photos")
        os.makedirs(photo_dir, exist_ok=True)
        size = SMOKE_PHOTO_SIZE if args.smoke else PHOTO_SIZE
        jpegs = make_photos(photo_dir, size)
        with_thumbnail = make_heic_photos(photo_dir, jpegs, True)
        without = make_heic_photos(photo_dir, jpegs, False)
        large = make_large_photo(photo_dir, (1200, 900) if args.smoke else LARGE_SIZE, jpegs[0])

        name = "tandolo-bilder"
        before = []
        if args.before:
            before_program = os.path.abspath(args.before)

            def convert_before(folder):
                result = run_measured([before_program, "-o", folder] + jpegs, environment)
                check_pictures(folder)
                return result
            before = [("tandolo-bilder before", convert_before)]
        jpeg = compare("JPEG", [
            (name, maker(jpegs))] + before + [
            ("ImageMagick", lambda f: magick_calls(jpegs, f)),
            ("ImageMagick with jpeg:size", lambda f: magick_calls(jpegs, f, hint=True)),
        ], args.rounds)
        heic = {}
        for label, photos in (("with thumbnail", with_thumbnail), ("without", without)):
            heic[label] = compare("HEIC " + label, [
                (name, maker(photos)),
                ("heif-convert + ImageMagick", lambda f, p=photos: magick_calls(p, f, from_heif=True)),
            ], args.rounds)

        peaks = {}
        for label, photo in (("JPEG %d x %d" % ((1200, 900) if args.smoke else LARGE_SIZE), large),
                             ("HEIC with thumbnail", with_thumbnail[0]),
                             ("HEIC without thumbnail", without[0])):
            with tempfile.TemporaryDirectory(prefix="tandolo-formats-one-") as folder:
                peaks[label] = run_measured([program, "-o", folder, photo], environment)[2]

    info = bench.machine_description()
    megapixels = size[0] * size[1] / 1e6
    lines = ["Machine: %d cores, %s; %s; %s." % (info["cores"], info["cpu"], magick_version(),
                                                 info["system"]),
             "%d photos of %d x %d pixels (%.0f megapixels), one `tandolo-bilder` call for all, "
             "one call a photo for the others; %d rounds, the first program changing from round "
             "to round; medians." % (PHOTOS, size[0], size[1], megapixels, args.rounds), ""]
    lines += table("JPEG, quality 92", jpeg, name)
    lines += table("HEIC with a 320-pixel thumbnail, as phones store one", heic["with thumbnail"],
                   name)
    lines += table("HEIC without a thumbnail (decoded whole)", heic["without"], name)
    lines += ["### Peak memory of tandolo-bilder for one photo", "",
              "| photo | peak resident memory | under %d MiB |" % MEMORY_BOUND_MIB, "|---|---|---|"]
    for label, peak in peaks.items():
        lines.append("| %s | %.1f MiB | %s |" % (label, peak / 1024,
                                                 "yes" if peak < MEMORY_BOUND_MIB * 1024 else "**no**"))
    faster = all(medians[name][0] < min(m[0] for n, m in medians.items()
                                        if not n.startswith(name))
                 for medians in [jpeg] + list(heic.values()))
    bounded = peaks[next(iter(peaks))] < MEMORY_BOUND_MIB * 1024
    lines += ["", "maker faster everywhere: %s; 108-megapixel JPEG under %d MiB: %s"
              % ("yes" if faster else "**no**", MEMORY_BOUND_MIB, "yes" if bounded else "**no**")]
    text = "\n".join(lines)
    if not args.markdown:
        text = text.replace("|", " ").replace("**", "")
    print(text)
    return 0 if (faster and bounded) or args.smoke else 2


if __name__ == "__main__":
    sys.exit(main())
