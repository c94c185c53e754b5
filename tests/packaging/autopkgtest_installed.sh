#!/bin/sh
# Runs debian/tests with autopkgtest's null backend: the built package is
# installed into this very system, with what the tests depend on. That is
# for a machine made for it, so it runs only as root and with
# TANDOLO_TEST_INSTALLS_PACKAGE=1 (as .ci/run sets it); otherwise it is
# skipped (exit 77).
#   autopkgtest_installed.sh PACKAGES
# PACKAGES is the folder scripts/package.sh built into.
set -eu
packages=$1
if [ "$(id -u)" -ne 0 ] || [ "${TANDOLO_TEST_INSTALLS_PACKAGE:-}" != 1 ]; then
    echo "skipped: installs the package into this system; run as root with" \
         "TANDOLO_TEST_INSTALLS_PACKAGE=1, or use scripts/package-chroot.sh"
    exit 77
fi
set -- "$packages"/tandolo_*.deb
[ -f "$1" ] || { echo "no package in $packages (did packaging.deb_build run?)"; exit 1; }
source=$(find "$packages" -mindepth 1 -maxdepth 1 -type d -name 'tandolo-*' | head -n 1)
output=$packages/autopkgtest-null
rm -rf "$output"
# The tests' X servers, programs and files stay inside the testbed's own
# scratch folders; exit status 0 only when every test passed.
exec autopkgtest --output-dir "$output" "$@" "$source" -- null
