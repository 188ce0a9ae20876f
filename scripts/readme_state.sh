#!/usr/bin/env bash
# Writes the state the README's picture shows into a folder: a HOME whose settings say zoom 8 with
# the tour taken and the learn hint seen, and picture.json, the initial preset with four drawn
# curves (curve 2 shown, running freely) and routings from every curve.
#   scripts/readme_state.sh FOLDER
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$1"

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

