#!/usr/bin/env bash
# Builds the Debian package of Tandolo with dpkg-buildpackage, as Debian does,
# from debian/ in this tree.
#   scripts/package.sh [--source-only] [OUTPUT] [-- dpkg-buildpackage options]
# OUTPUT (default: build-package in the tree) receives the upstream tarball,
# the source package, the .deb and the .changes; the build runs in its own
# unpacked copy there, so the tree itself is left as it is. --source-only
# makes the source package alone (for sbuild). The build dependencies must be
# installed (scripts/dependencies.sh installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source_only=
if [ "${1:-}" = "--source-only" ]; then
    source_only=1
    shift
fi
output=$root/build-package
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    output=$1
    shift
fi
if [ "${1:-}" = "--" ]; then
    shift
fi
mkdir -p "$output"
output=$(cd "$output" && pwd)

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -SVersion)
upstream=${version%-*}
folder=tandolo-$upstream
# The tarball is dated with the changelog's last entry, so the same tree
# always gives the same tarball.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$root/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH

# The files of the tree: those git knows and new ones it does not ignore;
# outside a git checkout, everything but build folders.
rm -rf "${output:?}/$folder" "$output"/tandolo_*
mkdir "$output/$folder"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
        (cd "$root" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
        tar -C "$root" --null -T - -cf - | tar -C "$output/$folder" -xf -
else
    tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$output/$folder" -xf -
fi
tar -C "$output" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --exclude="$folder/debian" -cf - "$folder" | xz -6 -T1 >"$output/tandolo_$upstream.orig.tar.xz"

cd "$output/$folder"
if [ -n "$source_only" ]; then
    dpkg-buildpackage --build=source --no-sign -d "$@"
else
    dpkg-buildpackage --no-sign "$@"
fi
ls -1 "$output"/tandolo_*
