#!/usr/bin/env bash
# Builds the plug-in, installs it as ~/.vst3/Quorvane.vst3 and renders a few seconds of a drum
# loop through the installed bundle with the offline host (120 bpm, transport playing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build}"
jobs="${QUORVANE_JOBS:-$(nproc)}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs" --target Quorvane_VST3 offline_host

bundle="$build/Quorvane_artefacts/Release/VST3/Quorvane.vst3"
installed="$HOME/.vst3/Quorvane.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -r "$bundle" "$installed"
echo "installed: $installed"

output="${1:-$build/quorvane-demo.wav}"
"$build/tools/offline_host/offline_host_artefacts/Release/offline_host" render "$installed" --signal drums --seconds 4 \
    --rate 48000 --block 512 --bpm 120 --playing 1 --out "$output"
