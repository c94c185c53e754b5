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
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PHOTOS = 26
PHOTO_SIZE = (4000, 3000)
SMOKE_PHOTO_SIZE = (400, 300)
PICTURE_BYTES = 14 + 40 + 80 * 80 * 3


def build_release(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DTANDOLO_SANITIZE=OFF",
                    "-DTANDOLO_BUILD_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "tandolo_bilder"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "bin", "tandolo-bilder")


def make_photos(folder, size):
    """Writes the photos (once; an existing set of this size is kept)."""
    names = [os.path.join(folder, "foto%dx%d-%02d.jpg" % (size + (i,)))
             for i in range(1, PHOTOS + 1)]
    if all(os.path.exists(name) for name in names):
        return names
    base = os.path.join(folder, "base.miff")
    subprocess.run(["convert", "-size", "%dx%d" % size, "-seed", "12",
                    "plasma:fractal", base], check=True)
    for i, name in enumerate(names):
        # Each photo its own: shifted, tinted, and every other one mirrored.
        subprocess.run(["convert", base, "-roll", "+%d+%d" % (151 * i, 97 * i),
                        "-modulate", "100,%d,%d" % (80 + i, (i * 37) % 200),
                        "-flop" if i % 2 else "-flip", "-quality", "92", name], check=True)
    os.remove(base)
    return names


def run(command, environment=None):
    """Runs one command; gives wall seconds, processor seconds and peak KiB."""
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors,
                                   env=environment)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            errors.seek(0)
            sys.exit("%s failed (%d): %s" % (command[0], process.returncode,
                                             errors.read().decode(errors="replace")))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def check_pictures(folder):
    for letter in "abcdefghijklmnopqrstuvwxyz":
        path = os.path.join(folder, "Picture%s.bmp" % letter)
        if not os.path.exists(path):
            sys.exit("%s was not written" % path)


def maker_round(program, photos, folder):
    # No display: the command line must not need one.
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    wall, cpu, peak = run([program, "-o", folder] + photos, environment)
    check_pictures(folder)
    for letter in "abcdefghijklmnopqrstuvwxyz":
        if os.path.getsize(os.path.join(folder, "Picture%s.bmp" % letter)) != PICTURE_BYTES:
            sys.exit("the maker wrote no 80 x 80 24-bit bitmap")
    return wall, cpu, peak


def magick_round(photos, folder):
    os.makedirs(folder)
    wall = cpu = 0.0
    peak = 0
    for letter, photo in zip("abcdefghijklmnopqrstuvwxyz", photos):
        w, c, p = run(["convert", photo, "-resize", "80x80^", "-gravity", "center",
                       "-extent", "80x80", "-colors", "16", "-type", "Palette",
                       "BMP3:" + os.path.join(folder, "Picture%s.bmp" % letter)])
        wall += w
        cpu += c
        peak = max(peak, p)
    check_pictures(folder)
    return wall, cpu, peak


def machine():
    model = "unknown"
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    try:
        version = subprocess.run(["convert", "-version"], capture_output=True, text=True,
                                 check=True).stdout.splitlines()[0].replace("Version: ", "").split(" https:")[0]
    except (OSError, subprocess.CalledProcessError, IndexError):
        version = "unknown"
    return {"cores": os.cpu_count(), "cpu": model, "magick": version,
            "system": "%s %s" % (platform.system(), platform.release())}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", help="tandolo-bilder to measure (default: build a release)")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--photos", help="folder for the photos, kept between runs "
                        "(default: a temporary folder)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--markdown", action="store_true", help="print a markdown section")
    parser.add_argument("--smoke", action="store_true",
                        help="small photos, no judgement: only checks that the script works")
    parser.add_argument("--formats", action="store_true",
                        help="JPEG with ImageMagick's size hint, HEIC, and a 108-megapixel JPEG")
    parser.add_argument("--before", help="with --formats: an earlier tandolo-bilder to measure "
                        "beside this one on the JPEGs")
    args = parser.parse_args()
    if args.formats:
        return formats_main(args)

    if shutil.which("convert") is None:
        sys.exit("ImageMagick's convert is needed")
    program = os.path.abspath(args.program) if args.program else build_release(args.build_dir)

    with tempfile.TemporaryDirectory(prefix="tandolo-maker-bench-") as scratch:
        photo_dir = args.photos or os.path.join(scratch, "photos")
        os.makedirs(photo_dir, exist_ok=True)
        size = SMOKE_PHOTO_SIZE if args.smoke else PHOTO_SIZE
        photos = make_photos(photo_dir, size)
        megabytes = sum(os.path.getsize(p) for p in photos) / PHOTOS / 1e6

        results = {"maker": [], "magick": []}
        for round_number in range(args.rounds):
            order = ["maker", "magick"] if round_number % 2 == 0 else ["magick", "maker"]
            for name in order:
                folder = os.path.join(scratch, "%s-%d" % (name, round_number))
                if name == "maker":
                    results[name].append(maker_round(program, photos, folder))
                else:
                    results[name].append(magick_round(photos, folder))
                shutil.rmtree(folder)

    def med(name, index):
        return statistics.median(r[index] for r in results[name])

    wall_ratio = med("magick", 0) / med("maker", 0)
    cpu_ratio = med("magick", 1) / med("maker", 1)
    info = machine()
    lines = [
        "Machine: %d cores, %s; %s; %s." % (info["cores"], info["cpu"], info["magick"],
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
        "| peak resident memory of a process | %.1f MiB | %.1f MiB | %.1f |"
        % (med("maker", 2) / 1024, med("magick", 2) / 1024, med("magick", 2) / med("maker", 2)),
        "",
        "Every round, tandolo-bilder | ImageMagick: wall s, processor s, peak MiB:",
        "",
    ]
    for i in range(args.rounds):
        maker, magick = results["maker"][i], results["magick"][i]
        lines.append("%d. %.2f, %.2f, %.1f | %.2f, %.2f, %.1f"
                     % (i + 1, maker[0], maker[1], maker[2] / 1024,
                        magick[0], magick[1], magick[2] / 1024))
    faster = wall_ratio > 1.0
    lines += ["", "maker faster: %s" % ("yes" if faster else "**no**")]
    text = "\n".join(lines)
    if not args.markdown:
        text = text.replace("|", " ").replace("**", "")
    print(text)
    return 0 if faster or args.smoke else 2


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
            w, c, p = run(["heif-convert", photo, source])
            wall, cpu, peak = wall + w, cpu + c, max(peak, p)
        command = ["convert"] + (["-define", "jpeg:size=320x320"] if hint else [])
        w, c, p = run(command + [source] + MAGICK_TO_PICTURE + [picture])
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
    program = os.path.abspath(args.program) if args.program else build_release(args.build_dir)
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}

    def maker(photos):
        def convert(folder):
            result = run([program, "-o", folder] + photos, environment)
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
                result = run([before_program, "-o", folder] + jpegs, environment)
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
                peaks[label] = run([program, "-o", folder, photo], environment)[2]

    info = machine()
    megapixels = size[0] * size[1] / 1e6
    lines = ["Machine: %d cores, %s; %s; %s." % (info["cores"], info["cpu"], info["magick"],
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
