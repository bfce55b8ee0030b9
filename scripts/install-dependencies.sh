#!/usr/bin/env bash
# Installs what building and testing Varnelle needs on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    juce-modules-source          # JUCE 7 with its CMake support and the VST3 SDK
    libfreetype-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libasound2-dev libpng-dev libjpeg-dev
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev     # libFuzzer and the sanitizer runtimes
    xvfb xauth openbox           # a virtual display with a window manager for the editor's host tests
    imagemagick xdotool          # snapshots of real windows, and driving them
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
