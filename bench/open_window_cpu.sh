#!/usr/bin/env bash
# The host's CPU use with the plug-in's window open, on the README picture's state (four drawn
# curves, the shown one running freely, routings from every curve), at zoom 8 and 12, with the
# transport stopped and playing: the built bundle in the offline host, which prints cpu_percent
# (100 is one core busy) over the hold. Needs a display ($DISPLAY, with a window manager).
#   bench/open_window_cpu.sh [build-dir] [hold-seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-release}"
hold="${2:-10}"
host="$build/tools/offline_host/offline_host_artefacts/Release/offline_host"
bundle="$build/Quorvane_artefacts/Release/VST3/Quorvane.vst3"
if [ ! -x "$host" ] || [ ! -d "$bundle" ] || [ -z "${DISPLAY:-}" ]; then
    echo "needs the built plug-in and offline host in $build, and a display in \$DISPLAY" >&2
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$root/scripts/readme_state.sh" "$work"
settings="$work/home/.local/share/quorvane/configuration.conf"
renderer="$(glxinfo -B 2>/dev/null | sed -n 's/^OpenGL renderer string: //p')"
echo "OpenGL: ${renderer:-unknown}; $(nproc) cores; hold ${hold} s"
printf '%-6s %-9s %s\n' zoom transport cpu_percent
for zoom in 8 12; do
    sed -i "s/<gui_size data=\"[0-9]*\"\/>/<gui_size data=\"$zoom\"\/>/" "$settings"
    for playing in 0 1; do
        cpu=$(HOME="$work/home" "$host" screenshot "$bundle" "$work/window.png" --load-preset "$work/picture.json" \
            --settle 2 --playing "$playing" --hold "$hold" | sed -n 's/^cpu_percent[^0-9]*//p')
        printf '%-6s %-9s %s\n' "$zoom" "$([ "$playing" = 1 ] && echo playing || echo stopped)" "$cpu"
    done
done
