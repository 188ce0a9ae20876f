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

# The plug-in's settings: zoom 8, the tour taken, the learn hint seen.
settings="$work/home/.local/share/quorvane"
mkdir -p "$settings"
cat > "$settings/configuration.conf" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<main_config>
  <gui_size data="8"/>
  <was_modulated data="1"/>
  <warn_openGL data="0"/>
  <preset_author data=""/>
  <tour_taken data="1"/>
</main_config>
XML

# The initial preset with four drawn curves, curve 2 shown, and routings from every curve.
python3 - "$root/resources/init_patch.json" "$work/picture.json" <<'PY'
import json, sys
document = json.load(open(sys.argv[1]))
def curve(points, bends, left=0.0, right=0.0):
    return {"points": [{"x": x, "y": y} for x, y in points], "curves": [{"curve": b} for b in bends],
            "phase_left": left, "phase_right": right}
document["mseg_data"] = [
    curve([(0, 0.1), (0.25, 0.9), (0.5, 0.35), (0.75, 0.8), (1, 0.1)], [0.4, -0.5, 0.3, -0.4]),
    curve([(0, 0.2), (0.18, 0.95), (0.4, 0.55), (0.62, 0.85), (0.8, 0.15), (1, 0.2)], [0.6, -0.3, 0.0, -0.7, 0.2],
          0.0, 0.12),
    curve([(0, 1), (0.5, 1), (0.5, 0), (1, 0)], [0, 0, 0]),
    curve([(0, 0), (1, 1)], [-0.6]),
]
params = document["audio_params"]
params.update({"fil1_freq": 900.0, "fil1_res": 0.45, "fil2_freq": 2400.0, "fil2_res": 0.3, "fil1_drive": 0.25,
               "mseg2_grid_x": 16.0, "mseg2_smooth": 12.0, "mseg2_scale": 0.8})
misc = document["non_audio"]["misc"]
misc.update({"mseg_selected": 2.0, "mseg2_run": 20.0, "mseg2_bi": 1.0, "mseg2_timemode": 20.0, "mseg2_brush": 10.0})
document["non_audio"]["filter"]["fil2_type"] = 200.0
document["modulation"] = [
    {"src": 200, "dst": 2100, "amount": 0.35},
    {"src": 200, "dst": 2300, "amount": 0.2},
    {"src": 100, "dst": 2200, "amount": -0.25},
    {"src": 300, "dst": 3020, "amount": 0.5},
    {"src": 500, "dst": 2900, "amount": 0.4},
]
json.dump(document, open(sys.argv[2], "w"))
PY

mkdir -p "$root/docs"
HOME="$work/home" "$host" screenshot "$bundle" "$root/docs/quorvane.png" --load-preset "$work/picture.json" \
    --settle 2 --playing 1
echo "wrote docs/quorvane.png"
