#!/usr/bin/env bash
# Builds the plug-in for 64-bit Arm Linux on this x86-64 machine and runs the engine's tests (every
# suite under tests/engine/, the filters' reference renders among them) under emulation: Debian's
# cross compilers, the arm64 libraries through multiarch, qemu-user. Installs what is missing (as
# root, through scripts/setup.sh, which never lets apt remove or downgrade a package). Leaves the
# arm64 bundle in build-arm64/Quorvane_artefacts/Release/VST3/Quorvane.vst3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${QUORVANE_JOBS:-$(nproc)}"
host_build="$root/build-release"
build="$root/build-arm64"
emulator=qemu-aarch64-static

step() { echo; echo "=== $* (at ${SECONDS}s) ==="; }

step "Packages"
"$root/scripts/setup.sh"
# The cross compilers, qemu-user, the arm64 builds of the libraries that the plug-in (through
# JUCE) and its tests link, and of the X11 libraries JUCE loads when it opens a window.
"$root/scripts/setup.sh" crossbuild-essential-arm64 qemu-user-static file \
    libfreetype-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 libgl-dev:arm64 zlib1g-dev:arm64 \
    libsqlite3-dev:arm64 libexpat1-dev:arm64 libgtest-dev:arm64 \
    libx11-6:arm64 libxext6:arm64 libxcursor1:arm64 libxinerama1:arm64 libxrandr2:arm64 \
    libxrender1:arm64 libxss1:arm64

step "Generated resources, on this machine"
# The image and factory preset generators run during the build, so they are built for this machine
# (in the Release build folder scripts/test.sh uses), and the arm64 build embeds what they wrote.
cmake -S "$root" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$host_build" -j "$jobs" --target QuorvaneBinaryData

step "arm64 build: test program and VST3 bundle"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
    -DQUORVANE_BUILD_HOST=OFF -DQUORVANE_BUILD_BENCH=OFF "-DQUORVANE_GENERATED_RESOURCES=$host_build"
cmake --build "$build" -j "$jobs" --target quorvane_tests Quorvane_VST3
bundle="$build/Quorvane_artefacts/Release/VST3/Quorvane.vst3"
library="$bundle/Contents/aarch64-linux/Quorvane.so"
if ! file "$library" | grep -q "ARM aarch64"; then
    echo "test-arm64: $library is not an arm64 library" >&2
    exit 1
fi
echo "test-arm64: $library"

step "Engine tests under $emulator"
# Every suite defined under tests/engine/, also the instances of parameterised ones.
filter=""
while IFS= read -r suite; do
    filter+="${filter:+:}$suite.*:*/$suite.*"
done < <(grep -rhoE '^(TEST|TEST_F|TEST_P)\( *[A-Za-z0-9_]+' "$root/tests/engine" | sed -E 's/.*\( *//' | sort -u)
test_home="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$test_home"
}
trap cleanup EXIT
# One engine test shows an alert window: without a display, a private Xvfb with openbox serves it.
if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=":$((90 + RANDOM % 400))"
    Xvfb "$DISPLAY" -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
fi
HOME="$test_home" "$emulator" "$build/tests/quorvane_tests" --gtest_filter="$filter"

step "arm64 build and engine tests passed"
