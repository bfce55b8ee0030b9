#!/usr/bin/env bash
# Builds the Varnelle VST3, installs it into ~/.vst3 and loads the installed
# bundle in a headless VST3 host, which prints what a host sees and pushes a
# test signal through it. Then runs one match end to end, clicking the record
# buttons of the plug-in's own editor (offscreen), writes the matched audio and a
# picture of the editor, and prints how close it came, per third-octave band.
#
#   scripts/build-and-run.sh [--target target.wav --source source.wav]
#
# Without the two WAV files the match uses generated pink noise.
set -euo pipefail
caller_dir=$PWD
cd "$(dirname "$0")/.."
repo=$PWD

scripts/install-dependencies.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNELLE_BUILD_TESTS=OFF -DVARNELLE_BUILD_BENCHMARKS=OFF
cmake --build build/release --target Varnelle_VST3 varnelle-host varnelle-match

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Varnelle.vst3"
cp -r build/release/src/Varnelle_artefacts/Release/VST3/Varnelle.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Varnelle.vst3"

build/release/tools/headless-host/varnelle-host "$HOME/.vst3/Varnelle.vst3"

echo
# From the caller's folder, so that the WAV files may be named relative to it.
(cd "$caller_dir" && "$repo/build/release/tools/match-run/varnelle-match" --out "$repo/build/release/matched.wav" "$@")
