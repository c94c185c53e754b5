#!/usr/bin/env bash
# The Debian package as Debian builds it: in clean Debian 12 chroots, without
# network during the build, tested as installed, twice for reproducibility,
# and cross-built for arm64 and started there under qemu. Run it before a
# change to debian/ lands (docs/packaging.md).
#   scripts/package-chroot.sh [STEP...]
# Steps, all by default, in this order:
#   build        sbuild in a clean chroot (unshare backend: no network while
#                building), lintian --pedantic on source and binaries
#   autopkgtest  debian/tests against the package installed in a fresh
#                overlay session of the chroot (schroot backend)
#   reproducible a second sbuild with another build path, the clock a year
#                ahead, another time zone and locale; the .debs must be
#                identical (diffoscope shows any difference)
#   arm64        sbuild --host=arm64 in the same chroot, then the arm64
#                package installed in an arm64 chroot and its game started
#                under qemu-user-static on a private Xvfb (the steps
#                arm64-build and arm64-run do one half each)
# Variables:
#   TANDOLO_CHROOTS  folder of the cached chroots (default /srv/tandolo-chroots)
#   TANDOLO_MIRROR   package mirror (default http://deb.debian.org/debian)
#   TANDOLO_PACKAGE_OUTPUT  results (default build-package-chroot in the tree)
# Runs as root. Needs sbuild, schroot, debootstrap, autopkgtest, lintian,
# diffoscope-minimal, qemu-user-static, binfmt-support, uidmap, xvfb,
# xdotool, x11-utils, imagemagick, and sub-ids for root (sbuild's unshare
# backend): usermod --add-subuids 100000-165535 --add-subgids 100000-165535 root
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
chroots=${TANDOLO_CHROOTS:-/srv/tandolo-chroots}
mirror=${TANDOLO_MIRROR:-http://deb.debian.org/debian}
output=${TANDOLO_PACKAGE_OUTPUT:-$root/build-package-chroot}
suite=bookworm
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(build autopkgtest reproducible arm64)
jobs=${TANDOLO_JOBS:-2}

say() { printf '\n=== %s (%s)\n' "$*" "$(date -u +%H:%M:%S)"; }
fail() { echo "package-chroot: $*" >&2; exit 1; }
timed() {
    local name=$1 started=$SECONDS
    shift
    "$@"
    printf '%s: %d s\n' "$name" $((SECONDS - started)) | tee -a "$output/times.txt"
}

[ "$(id -u)" -eq 0 ] || fail "run as root (debootstrap, schroot and the arm64 chroot need it)"
for tool in sbuild schroot debootstrap autopkgtest lintian diffoscope qemu-aarch64-static \
            newuidmap Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done
grep -q '^root:' /etc/subuid && grep -q '^root:' /etc/subgid ||
    fail "sbuild's unshare backend needs sub-ids for root:" \
         "usermod --add-subuids 100000-165535 --add-subgids 100000-165535 root"

mkdir -p "$chroots" "$output"
output=$(cd "$output" && pwd)

# --- chroots, made once and kept ----------------------------------------------

# A chroot from the package mirror, and a schroot entry for it whose sessions
# write to an overlay, so the chroot itself stays as debootstrap made it.
make_chroot() {
    local arch=$1 variant=$2 dir=$chroots/$suite-$1
    if [ ! -x "$dir/usr/bin/apt-get" ]; then
        say "debootstrap $suite $arch"
        rm -rf "$dir"
        timed "debootstrap $arch" nice debootstrap --arch="$arch" --variant="$variant" \
            "$suite" "$dir" "$mirror"
    fi
    cat >"/etc/schroot/chroot.d/tandolo-$suite-$arch" <<EOF
[tandolo-$suite-$arch]
description=Debian $suite $arch for Tandolo's package
type=directory
directory=$dir
union-type=overlay
root-users=root
profile=default
EOF
}

arm64_emulation() {
    if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    fi
    [ -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ] || update-binfmts --enable qemu-aarch64
}

# sbuild's unshare backend unpacks a tarball of the chroot for each build.
chroot_tarball() {
    local tarball=$chroots/$suite-amd64.tar
    if [ ! -f "$tarball" ] || [ "$chroots/$suite-amd64/var/lib/dpkg/status" -nt "$tarball" ]; then
        tar --numeric-owner -C "$chroots/$suite-amd64" -cf "$tarball.new" .
        mv "$tarball.new" "$tarball"
    fi
    echo "$tarball"
}

make_chroot amd64 buildd

# --- the source package ------------------------------------------------------

say "source package"
rm -rf "$output/source"
"$root/scripts/package.sh" --source-only "$output/source" >"$output/source.log" 2>&1 ||
    { tail -20 "$output/source.log"; fail "the source package failed ($output/source.log)"; }
dsc=$(ls "$output"/source/tandolo_*.dsc)

# sbuild in the unshare backend: build dependencies are installed with the
# network, the build itself runs in a network namespace of its own.
run_sbuild() {
    local into=$1
    shift
    rm -rf "$into"
    mkdir -p "$into"
    (cd "$into" && nice -n 10 sbuild --chroot-mode=unshare --chroot="$(chroot_tarball)" \
        --dist="$suite" --no-run-lintian --no-run-autopkgtest --no-run-piuparts \
        --no-source-only-changes --nolog --jobs="$jobs" "$@" "$dsc" >"$into/sbuild.log" 2>&1) ||
        { tail -40 "$into/sbuild.log"; fail "sbuild failed ($into/sbuild.log)"; }
    grep -q '^Status: successful' "$into/sbuild.log" || fail "sbuild did not succeed ($into/sbuild.log)"
}

step_build() {
    say "sbuild amd64"
    timed "sbuild amd64" run_sbuild "$output/amd64" --arch=amd64
    say "lintian --pedantic"
    # sbuild's .changes names the chroot's suite, not the changelog's: no
    # upload. The source and binary packages are checked on their own.
    rm -rf "$output/lintian"
    mkdir "$output/lintian"
    cp "$output"/source/tandolo_*.{dsc,orig.tar.xz,debian.tar.xz} "$output"/amd64/*.deb \
        "$output/lintian/"
    python3 "$root/tests/packaging/deb_package.py" lintian --packages "$output/lintian"
}

step_autopkgtest() {
    say "autopkgtest in a schroot session"
    timed "autopkgtest schroot" nice autopkgtest --output-dir "$output/autopkgtest" \
        "$output"/amd64/tandolo_*_amd64.deb "$dsc" -- schroot "tandolo-$suite-amd64"
}

step_reproducible() {
    say "second sbuild, varied"
    # dpkg-buildpackage resets the umask to 0022 itself; the rest differs.
    # sbuild 0.85 takes the build's environment from a configuration file.
    # The clock is faked for what the build asks, not for the files' times:
    # with faked stat() times the copied sources lie in the future for CMake
    # and ninja, which then regenerate the build without end.
    local config=$output/sbuild-varied.conf
    cat >"$config" <<'EOF'
$build_environment = {
    'LD_PRELOAD' => '/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1',
    'FAKETIME' => '+398d',
    'NO_FAKE_STAT' => '1',
    'TZ' => 'UTC-14',
    'LANG' => 'de_DE.UTF-8',
    'LC_ALL' => 'de_DE.UTF-8',
};
1;
EOF
    SBUILD_CONFIG=$config timed "sbuild amd64, varied" run_sbuild "$output/amd64-varied" \
        --arch=amd64 --build-path=/build/another/path/for-tandolo \
        --add-depends=faketime --add-depends=locales-all
    grep -q 'FAKETIME=+398d' "$output/amd64-varied/sbuild.log" ||
        fail "the varied build did not run with the clock ahead"
    local deb name identical=1
    for deb in "$output"/amd64/*.deb; do
        name=$(basename "$deb")
        [ -f "$output/amd64-varied/$name" ] || fail "the varied build made no $name"
        if cmp -s "$deb" "$output/amd64-varied/$name"; then
            echo "identical: $name ($(sha256sum <"$deb" | cut -c1-16))"
        else
            identical=
            echo "DIFFERENT: $name; diffoscope: $output/diffoscope-$name.txt"
            diffoscope --text "$output/diffoscope-$name.txt" "$deb" \
                "$output/amd64-varied/$name" || true
        fi
    done
    [ -n "$identical" ] || fail "the two builds differ"
}

step_arm64() {
    step_arm64-build
    step_arm64-run
}

step_arm64-build() {
    say "sbuild --host=arm64"
    timed "sbuild arm64 (cross)" run_sbuild "$output/arm64" --host=arm64 --build=amd64
}

step_arm64-run() {
    arm64_emulation
    make_chroot arm64 minbase
    say "arm64 game under qemu"
    local session started=$SECONDS
    session=$(schroot -b -c "tandolo-$suite-arm64")
    trap 'schroot -e -c "$session" || true' RETURN
    local location
    location=$(schroot --location -c "session:$session")
    cp "$output"/arm64/tandolo_*_arm64.deb "$location/tmp/"
    # Installed on its Depends alone, as apt does it.
    schroot -r -c "$session" -u root -d / -- sh -c \
        'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
             --no-install-recommends /tmp/tandolo_*_arm64.deb' >"$output/arm64/install.log" 2>&1 ||
        { tail -20 "$output/arm64/install.log"; fail "the arm64 package did not install"; }
    printf 'arm64 chroot session, package installed: %d s\n' $((SECONDS - started)) |
        tee -a "$output/times.txt"
    file -L "$location/usr/games/tandolo" | grep -q "ARM aarch64" ||
        fail "the installed game is not an arm64 program"
    # The host's X server and tools look at the window; the game runs in the
    # chroot, whose /tmp is the host's, with the display and home the test
    # gives it (-p keeps the environment).
    timed "arm64 game under qemu" python3 "$root/tests/packaging/deb_package.py" start \
        --root "$location" --wrapper "schroot -p -r -c $session --"
}

for step in "${steps[@]}"; do
    case $step in
        build | autopkgtest | reproducible | arm64 | arm64-build | arm64-run) "step_$step" ;;
        *) fail "unknown step $step (build, autopkgtest, reproducible, arm64)" ;;
    esac
done
say "done"
cat "$output/times.txt"
