#!/usr/bin/env python3
"""Builds the Debian package of Tandolo and checks it as a user would get it.

  build     build the package from debian/ with scripts/package.sh
            (dpkg-buildpackage) in its own folder
  contents  check the package's control fields and the files it installs
  start     unpack the package into a scratch root (or, with --installed,
            take the installed one) and start the game the way its desktop
            entry says, for a user without own pictures, on a private Xvfb,
            and look at the window it opens
  lintian   run lintian --pedantic on the source and binary packages: no tag
            left but those debian/ overrides, each with its reason
  hardening run hardening-check on the packaged programs and compare the
            package build's compile flags with what dpkg-buildflags gives

Every step runs its tools with time limits; the start step always stops its
program and its X server, also when it is interrupted.
"""

import argparse
import glob
import gzip
import json
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from harness import board  # noqa: E402
from harness.processes import Failure  # noqa: E402
from harness.program import Program  # noqa: E402
from harness.xserver import XServer  # noqa: E402

APP_ID = "org.tandolo.tandolo"
PREFIX = "/usr"
PROGRAM = PREFIX + "/games/tandolo"
MAKER = PREFIX + "/games/tandolo-bilder"
# The maker decodes each photo in this confined helper.
PHOTO_READER = PREFIX + "/libexec/tandolo/tandolo-fotoleser"
PICTURE_NAMES = board.PICTURE_NAMES
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(args, timeout, **kwargs):
    """Runs a tool to its end within timeout seconds and returns its result."""
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    try:
        return subprocess.run(args, timeout=timeout, **kwargs)
    except subprocess.TimeoutExpired:
        raise Failure("timed out after %d s: %s" % (timeout, shlex.join(args)))


def run_ok(args, timeout, **kwargs):
    result = run(args, timeout, **kwargs)
    if result.returncode != 0:
        raise Failure("%s failed (%d):\n%s%s" % (shlex.join(args), result.returncode,
                                               result.stdout or "", result.stderr or ""))
    return result


# Where the package files are: the build step's folder, or one named with --packages.
PACKAGES = None


def package_folder(work):
    return PACKAGES or os.path.join(work, "packages")


def the_file(work, pattern, what):
    found = glob.glob(os.path.join(package_folder(work), pattern))
    check(len(found) == 1, "expected one %s in %s, found %s (did packaging.deb_build run?)"
          % (what, package_folder(work), found))
    return found[0]


def the_package(work):
    return the_file(work, "tandolo_*.deb", "tandolo .deb")


def the_build_tree(work):
    """The CMake build folder dh used for the package."""
    trees = [os.path.dirname(f) for f in
             glob.glob(os.path.join(package_folder(work), "tandolo-*", "obj-*",
                                    "compile_commands.json"))
             if not os.path.basename(os.path.dirname(f)).startswith("obj-tools-")]
    check(len(trees) == 1, "expected one build folder of the package, found %s" % trees)
    return trees[0]


def unpack(deb, parent):
    root = tempfile.mkdtemp(prefix="root-", dir=parent)
    run_ok(["dpkg-deb", "-x", deb, root], 120)
    return root


def read_desktop_entry(path):
    entry = {}
    group = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                group = line
                continue
            if group == "[Desktop Entry]" and "=" in line:
                key, value = line.split("=", 1)
                entry[key.strip()] = value.strip()
    return entry


def inside(root, absolute):
    return os.path.join(root, absolute.lstrip("/"))


# --- build -----------------------------------------------------------------

def build(args):
    source = os.path.abspath(args.source)
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    # Flags from the calling environment (a sanitizer run, say) stay out of
    # the package; dpkg-buildflags gives its own.
    env = {k: v for k, v in os.environ.items()
           if k not in ("CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS") and not k.startswith("DEB_")}
    started = time.monotonic()
    shutil.rmtree(package_folder(work), ignore_errors=True)
    run_ok([os.path.join(source, "scripts", "package.sh"), package_folder(work), "--",
            "-j%d" % args.jobs], args.build_timeout, env=env)
    deb = the_package(work)
    print("built %s in %.0f s" % (os.path.basename(deb), time.monotonic() - started))


# --- contents --------------------------------------------------------------

def depends_names(depends):
    """Package names in a Depends field, alternatives included."""
    names = set()
    for clause in depends.split(","):
        for alternative in clause.split("|"):
            name = alternative.strip().split(" ")[0].split(":")[0]
            if name:
                names.add(name)
    return names


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG file" % path)
    return struct.unpack(">II", head[16:24])


def declared_relations(control, package):
    """A binary package's Depends and Recommends as debian/control names them,
    without substitution variables."""
    stanzas = []
    fields = None
    with open(control, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            if not line.strip():
                fields = None
                continue
            if fields is None:
                fields = {}
                stanzas.append(fields)
            if line[0] in " \t":
                fields[name] += " " + line.strip()
            else:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
    stanza = [f for f in stanzas if f.get("Package") == package]
    check(len(stanza) == 1, "debian/control has no package %s" % package)
    relations = {}
    for field in ("Depends", "Recommends"):
        names = depends_names(stanza[0].get(field, ""))
        relations[field] = sorted(n for n in names if not n.startswith("${"))
    return relations


def contents(args):
    work = os.path.abspath(args.work)
    deb = the_package(work)
    fields = {}
    for name in ("Package", "Version", "Architecture", "Section", "Maintainer", "Depends",
                 "Recommends"):
        fields[name] = run_ok(["dpkg-deb", "-f", deb, name], 60).stdout.strip()
    print("control: %s" % fields)
    check(fields["Package"] == "tandolo", "package name is %r" % fields["Package"])
    check(fields["Section"] == "games", "section is %r" % fields["Section"])
    check(re.search(r"@example\.org>$", fields["Maintainer"]) is not None,
          "maintainer %r has no example.org address" % fields["Maintainer"])
    names = depends_names(fields["Depends"])
    for needed in ("qt6-qpa-plugins", "libqt6widgets6", "libqt6gui6", "libqt6core6"):
        check(needed in names, "Depends lacks %s: %r" % (needed, fields["Depends"]))
    # The relations debian/control names, each present whatever else is added.
    declared = declared_relations(args.control, "tandolo")
    print("declared in %s: %s" % (args.control, declared))
    for field, wanted in declared.items():
        present = depends_names(fields[field])
        for needed in wanted:
            check(needed in present, "%s lacks %s: %r" % (field, needed, fields[field]))
    sanitizer = [n for n in names if re.match(r"lib(asan|ubsan|tsan|lsan)\d*$", n)]
    check(not sanitizer, "the package depends on sanitizer runtimes: %s" % sanitizer)

    listing = run_ok(["dpkg-deb", "-c", deb], 60).stdout.splitlines()
    paths = [line.split()[-1] for line in listing if line.strip()]
    stray = [p for p in paths if not (p in ("./", "./usr/") or p.startswith("./usr/"))]
    check(not stray, "files outside %s: %s" % (PREFIX, stray))
    check(not any(p.startswith("./usr/local/") for p in paths), "files under /usr/local")

    root = unpack(deb, work)
    try:
        check_installed_tree(root, fields["Version"], args.program_version)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("package contents are complete")


def check_installed_tree(root, version, program_version):
    for installed in (PROGRAM, MAKER, PHOTO_READER):
        program = inside(root, installed)
        check(os.access(program, os.X_OK), "no executable " + installed)
        kind = run_ok(["file", "-b", program], 30).stdout
        check("ELF" in kind and "not stripped" not in kind,
              "%s is not a stripped ELF: %s" % (installed, kind))

    desktop = inside(root, "/usr/share/applications/%s.desktop" % APP_ID)
    check(os.path.isfile(desktop), "no desktop entry %s.desktop" % APP_ID)
    validated = run(["desktop-file-validate", desktop], 60)
    check(validated.returncode == 0 and "error" not in validated.stdout,
          "desktop entry does not validate:\n" + validated.stdout + validated.stderr)
    entry = read_desktop_entry(desktop)
    # The picture maker picks the folder the game starts in.
    check(entry.get("Exec", "").split() == ["tandolo", "--eigene-bilder"],
          "Exec is %r" % entry.get("Exec"))
    check("Path" not in entry, "Path=%s would be left unused" % entry.get("Path"))
    pictures = PREFIX + "/share/tandolo/pictures"
    missing = [n for n in PICTURE_NAMES if not os.path.isfile(os.path.join(inside(root, pictures), n))]
    check(not missing, "pictures missing in %s: %s" % (pictures, missing))

    maker_desktop = inside(root, "/usr/share/applications/%s.bilder.desktop" % APP_ID)
    check(os.path.isfile(maker_desktop), "no desktop entry %s.bilder.desktop" % APP_ID)
    validated = run(["desktop-file-validate", maker_desktop], 60)
    check(validated.returncode == 0 and "error" not in validated.stdout,
          "the picture maker's desktop entry does not validate:\n" + validated.stdout)
    check(read_desktop_entry(maker_desktop).get("Exec") == "tandolo-bilder",
          "the picture maker's entry runs %r" % read_desktop_entry(maker_desktop).get("Exec"))

    icon = entry.get("Icon")
    check(icon == APP_ID, "Icon is %r" % icon)
    for size in ICON_SIZES:
        png = inside(root, "/usr/share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, icon))
        check(os.path.isfile(png), "no %dx%d icon in the hicolor theme" % (size, size))
        check(png_size(png) == (size, size), "%s is %s pixels" % (png, png_size(png)))

    metainfo = inside(root, "/usr/share/metainfo/%s.metainfo.xml" % APP_ID)
    check(os.path.isfile(metainfo), "no AppStream file %s.metainfo.xml" % APP_ID)
    component = ET.parse(metainfo).getroot()
    check(component.findtext("id") == APP_ID, "AppStream id is %r" % component.findtext("id"))
    launchable = component.find("launchable[@type='desktop-id']")
    check(launchable is not None and launchable.text == APP_ID + ".desktop",
          "AppStream launchable does not name the desktop entry")
    tree = run(["appstreamcli", "validate-tree", "--no-net", root], 120)
    check(tree.returncode == 0, "appstreamcli validate-tree fails:\n" + tree.stdout + tree.stderr)

    man = inside(root, "/usr/share/man/man6/tandolo.6.gz")
    check(os.path.isfile(man), "no manual page tandolo.6.gz in man6")
    with gzip.open(man, "rt", encoding="utf-8") as f:
        page = f.read()
    check(page.startswith(".TH TANDOLO 6") or "\n.TH TANDOLO 6" in page, "man page lacks .TH")
    check(pictures in page, "man page does not name the installed picture folder")
    check(os.path.isfile(inside(root, "/usr/share/man/man6/tandolo-bilder.6.gz")),
          "no manual page tandolo-bilder.6.gz in man6")

    check(os.path.isfile(inside(root, "/usr/share/doc/tandolo/copyright")), "no copyright file")
    changelog = inside(root, "/usr/share/doc/tandolo/changelog.Debian.gz")
    check(os.path.isfile(changelog), "no changelog.Debian.gz")
    with gzip.open(changelog, "rb") as f:
        parsed = run_ok(["dpkg-parsechangelog", "-l-", "-SVersion"], 60, input=f.read().decode(),
                        text=True).stdout.strip()
    check(parsed == version, "the changelog's last entry is version %r, the package %r"
          % (parsed, version))
    check(version.rsplit("-", 1)[0] == program_version,
          "the package's version %r is not the program's %r" % (version, program_version))


# --- start -----------------------------------------------------------------

def start(args):
    if args.installed or args.root:
        work = tempfile.mkdtemp(prefix="tandolo-installed-")
    else:
        check(args.work, "start needs --work or --installed")
        work = os.path.abspath(args.work)
        deb = the_package(work)

    def interrupted(signum, _frame):
        raise Failure("interrupted by signal %d" % signum)

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, interrupted)

    # A failed run leaves its scratch folder for a look; the next run clears it.
    for old in glob.glob(os.path.join(work, "start-*")):
        shutil.rmtree(old, ignore_errors=True)
    scratch = tempfile.mkdtemp(prefix="start-", dir=work)
    if args.installed:
        root = "/"
    elif args.root:
        root = os.path.abspath(args.root)
    else:
        root = unpack(deb, scratch)
    entry = read_desktop_entry(inside(root, "/usr/share/applications/%s.desktop" % APP_ID))
    # The launcher's way: Exec (no field codes here) found on PATH, moved into
    # the scratch root.
    command = [word for word in shlex.split(entry["Exec"]) if not word.startswith("%")]
    search_path = os.pathsep.join([inside(root, PREFIX + "/games"), inside(root, PREFIX + "/bin"),
                                   os.environ.get("PATH", "")])
    program = shutil.which(command[0], path=search_path)
    check(program is not None and program.startswith(root.rstrip(os.sep) + os.sep),
          "Exec=%s does not resolve into the package: %s" % (entry["Exec"], program))
    # A root of another architecture runs its programs through a wrapper that
    # enters it (schroot); the program is then named by its path in there.
    wrapper = shlex.split(args.wrapper or "")
    if wrapper:
        executable = wrapper[0]
        arguments = wrapper[1:] + ["/" + os.path.relpath(program, root)] + command[1:]
    else:
        executable, arguments = program, command[1:]
    # A user without own pictures: the game starts in the installed set.
    folder = inside(root, PREFIX + "/share/tandolo/pictures")
    home = os.path.join(scratch, "home")
    os.mkdir(home)

    with XServer(scratch) as xserver:
        # Without Path= a desktop starts the entry in the home folder.
        game = Program(xserver, executable, home, arguments=arguments, log_name="tandolo.log",
                       home=home, env={"PATH": search_path, "LC_ALL": "C.UTF-8"})
        try:
            game.start()
            game.find_window()
            started_in = os.readlink("/proc/%d/cwd" % xserver.window_pid(game.window_id))
            check(started_in == os.path.realpath(folder),
                  "the game runs in %s, not in the installed pictures %s" % (started_in, folder))
            windows = xserver.find_windows("^Tandolo$")
            check(len(windows) == 1, "more than one window named Tandolo: %s" % windows)
            window = game.window_id
            size = game.size
            client = (board.CLIENT_WIDTH, board.CLIENT_HEIGHT)
            check(size == client, "window is %dx%d, not %dx%d" % (size + client))

            wm_class = run_ok(["xprop", "-id", window, "WM_CLASS"], 30, env=xserver.env()).stdout
            check('"%s"' % entry.get("StartupWMClass") in wm_class,
                  "StartupWMClass=%s does not match the window's %s"
                  % (entry.get("StartupWMClass"), wm_class.strip()))

            back = board.picture_pixels(os.path.join(folder, "Picture0.bmp"))
            # Until the first paint has reached the screen, the fields do not match yet.
            deadline = time.monotonic() + 30
            while True:
                shot = game.shot()
                wrong = [n for n in board.ALL_FIELDS if shot.field_picture(n) != back]
                if not wrong:
                    break
                if time.monotonic() > deadline:
                    picture = os.path.join(scratch, "window.png")
                    shot.save_png(picture)
                    left, top, _, _ = board.field_client(wrong[0])
                    differing = sum(1 for a, b in zip(shot.field_picture(wrong[0]), back)
                                    if a != b)
                    raise Failure("%d of 32 fields do not show Picture0.bmp (the first at %d,%d "
                                  "differs in %d colour values); screenshot %s"
                                  % (len(wrong), left, top, differing, picture))
                time.sleep(0.5)
            print("window %s: %dx%d, all 32 fields show Picture0.bmp" % ((window,) + size))
            game.check_running("while its window was looked at")
        finally:
            game.stop()
    errors = game.output()
    if errors:
        print("tandolo's output:\n" + errors)
    check("cannot load" not in errors, "tandolo could not load pictures")
    # Started in the installed set, the game finds every picture there: it has nothing
    # to say about them, not even that it fell back to its installed set.
    complaints = [line for line in errors.splitlines() if line.startswith("tandolo:")]
    check(not complaints, "tandolo did not take its pictures from %s: %s"
          % (folder, complaints))
    shutil.rmtree(work if args.installed or args.root else scratch, ignore_errors=True)


# --- lintian ---------------------------------------------------------------

def lintian(args):
    """Every tag lintian --pedantic knows is either fixed or overridden in the
    package with a comment saying why; errors and warnings may be overridden
    only where the tag's own explanation allows it, which review sees here."""
    work = os.path.abspath(args.work)
    folder = package_folder(work)
    changes = glob.glob(os.path.join(folder, "*.changes"))
    if changes:
        targets = [the_file(work, "*.changes", ".changes")]
    else:
        # A local build that is no upload (sbuild's names the chroot's suite
        # as its distribution): the source and binary packages themselves.
        targets = glob.glob(os.path.join(folder, "*.dsc")) + \
            glob.glob(os.path.join(folder, "*.deb"))
        check(targets, "no .changes, .dsc or .deb in %s" % folder)
    env = dict(os.environ, LC_ALL="C.UTF-8")
    result = run(["lintian", "--pedantic", "--display-info", "--display-experimental",
                  "--show-overrides", "--allow-root", "--no-cfg", "--tag-display-limit", "0",
                  *targets], 900, env=env)
    print("lintian --pedantic:\n" + ((result.stdout + result.stderr).strip() or "(no tags)"))
    check(result.returncode == 0 and not result.stderr.strip(),
          "lintian failed (exit %d)" % result.returncode)
    lines = result.stdout.splitlines()
    reported = []
    for number, line in enumerate(lines):
        match = re.match(r"([A-Z]): tandolo(?: \w+)?: ([a-z0-9-]+)", line)
        if not match:
            continue
        kind, tag = match.groups()
        if kind == "O":
            check(number > 0 and lines[number - 1].startswith("N: "),
                  "the override of %s has no comment saying why" % tag)
        else:
            reported.append("%s: %s" % (kind, tag))
    check(not reported, "lintian reports %s" % ", ".join(reported))
    print("lintian: no error, no warning, no other tag")


# --- hardening -------------------------------------------------------------

# Flags that dpkg-buildflags adds by default from dpkg 1.22 on, per architecture;
# the build uses them already.
NEWER_DEBIAN_FLAGS = {
    "amd64": ["-fstack-clash-protection", "-fcf-protection"],
    "arm64": ["-fstack-clash-protection"],
}


def debian_hardening_flags():
    """The compile flags dpkg-buildflags adds for hardening=+all, without the
    optimisation, debugging and reproducibility flags, which are the build type's."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("DEB_")}
    env["DEB_BUILD_MAINT_OPTIONS"] = "hardening=+all reproducible=-all"
    flags = []
    for kind in ("CPPFLAGS", "CXXFLAGS"):
        flags += run_ok(["dpkg-buildflags", "--get", kind], 60, env=env).stdout.split()
    architecture = run_ok(["dpkg", "--print-architecture"], 60).stdout.strip()
    flags += [f for f in NEWER_DEBIAN_FLAGS.get(architecture, []) if f not in flags]
    return [flag for flag in flags if not re.match(r"-(g|O)", flag)]


def cache_value(tree, name):
    with open(os.path.join(tree, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    raise Failure("%s is not in the CMake cache of %s" % (name, tree))


def start_files_mark_cet(compiler):
    """Whether the C library's start file carries the x86 IBT and SHSTK marks.

    The linker marks a program for control-flow protection only when every
    object it links does; Debian 12's glibc start files do not, so no program
    there has the mark, whatever its own code was compiled with."""
    start_file = run_ok([compiler, "-print-file-name=Scrt1.o"], 60).stdout.strip()
    if not os.path.isabs(start_file):
        return False
    notes = run_ok(["readelf", "-n", start_file], 60).stdout
    return "IBT" in notes and "SHSTK" in notes


def hardening(args):
    work = os.path.abspath(args.work)
    deb = the_package(work)
    tree = the_build_tree(work)

    wanted = debian_hardening_flags()
    print("Debian's hardening flags: %s" % " ".join(wanted))
    with open(os.path.join(tree, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    check(commands, "no compile commands in %s" % tree)
    for command in commands:
        words = shlex.split(command["command"]) if "command" in command else command["arguments"]
        missing = [flag for flag in wanted if flag not in words]
        check(not missing, "%s is compiled without %s" % (command["file"], " ".join(missing)))
    print("every compile command of the package build carries them")

    checker = ["hardening-check"]
    if not start_files_mark_cet(cache_value(tree, "CMAKE_CXX_COMPILER")):
        print("the C library's start files lack the control-flow protection marks, so no "
              "program linked here can carry them: hardening-check --nocfprotection")
        checker.append("--nocfprotection")
    root = unpack(deb, work)
    try:
        for installed in (PROGRAM, MAKER, PHOTO_READER):
            # The reader calls no function the fortified C library checks,
            # though it is compiled with the flag (checked above).
            extra = ["--nofortify"] if installed == PHOTO_READER else []
            result = run(checker + extra + [inside(root, installed)], 120)
            print((result.stdout + result.stderr).replace(root, ""))
            check(result.returncode == 0, "hardening-check fails on %s" % installed)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("step", choices=("build", "contents", "start", "lintian", "hardening"))
    parser.add_argument("--work", help="folder for the package build and its checks")
    parser.add_argument("--source", help="source folder (build)")
    parser.add_argument("--jobs", type=int, default=2, help="parallel build jobs (build)")
    parser.add_argument("--build-timeout", type=int, default=1800, help="seconds (build)")
    parser.add_argument("--control", help="debian/control, whose relations the package "
                        "must carry (contents)")
    parser.add_argument("--program-version", help="the version the program reports (contents)")
    parser.add_argument("--installed", action="store_true",
                        help="start the installed game instead of an unpacked package (start)")
    parser.add_argument("--root", help="start the game installed under this folder (start)")
    parser.add_argument("--wrapper", help="command that runs a program of --root, such as "
                        "'schroot -r -c SESSION --' (start)")
    parser.add_argument("--packages", help="folder of the package files, if not the build "
                        "step's (contents, lintian, hardening)")
    args = parser.parse_args()
    global PACKAGES
    PACKAGES = os.path.abspath(args.packages) if args.packages else None
    args.work = args.work or PACKAGES
    try:
        {"build": build, "contents": contents, "start": start, "lintian": lintian,
         "hardening": hardening}[args.step](args)
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
