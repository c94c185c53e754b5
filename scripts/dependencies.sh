#!/usr/bin/env bash
# Makes sure the Debian packages needed to build, run and test Tandolo are
# installed. As root it installs the missing ones; otherwise it prints the
# exact apt-get line and stops.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-image-formats-plugins
    qt6-translations-l10n libxcb1-dev libcanberra-dev libpulse-dev
    libgtest-dev librapidcheck-dev
    libheif1 libheif-dev libheif-examples
    xvfb xdotool x11-utils imagemagick python3
    poppler-utils
    desktop-file-utils appstream dpkg-dev file groff-base lintian devscripts
    debhelper autopkgtest
    fonts-dejavu-core fonts-liberation2
    pulseaudio pulseaudio-utils libcanberra-pulse sound-theme-freedesktop
    weston qt6-wayland dbus-daemon sway grim libwayland-dev libwayland-bin
    xserver-xorg-core xserver-xorg-video-dummy openbox
    clang-14 libclang-rt-14-dev
    libseccomp-dev libjpeg62-turbo-dev
    libebur128-dev libsndfile1-dev libavformat-dev libavcodec-dev ffmpeg
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
