#!/usr/bin/env bash
# Renders the whole editor at zoom 8 (1152 x 768) on a state with edited curves and routings,
# through the built bundle and the offline host's screenshot command, into docs/quorvane.png.
# Uses $DISPLAY when set, otherwise a private Xvfb with openbox.
#   scripts/readme_picture.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-release}"
host="$build/tools/offline_host/offline_host_artefacts/Release/offline_host"
bundle="$build/Quorvane_artefacts/Release/VST3/Quorvane.vst3"
[ -d "$bundle" ] || bundle="$(find "$build" -maxdepth 5 -type d -name Quorvane.vst3 | head -n 1)"
if [ ! -x "$host" ] || [ ! -d "$bundle" ]; then
    echo "build the plug-in and the offline host first (cmake --build $build)" >&2
    exit 1
fi

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=":$((500 + RANDOM % 400))"
    Xvfb "$DISPLAY" -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
fi

"$root/scripts/readme_state.sh" "$work"

mkdir -p "$root/docs"
HOME="$work/home" "$host" screenshot "$bundle" "$root/docs/quorvane.png" --load-preset "$work/picture.json" \
    --settle 2 --playing 1
echo "wrote docs/quorvane.png"
