#!/usr/bin/env bash
# Builds and runs every test: the Release build (unit, integration and end-to-end tests through
# the built bundle), an ASan+UBSan build with clang (tests and bounded fuzzing), and a TSan build
# of the threaded tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${QUORVANE_JOBS:-$(nproc)}"
fuzz_seconds="${QUORVANE_FUZZ_SECONDS:-60}"
export CTEST_OUTPUT_ON_FAILURE=1

"$root/scripts/setup.sh"

# Tests write settings, databases and presets only into a temporary HOME.
test_home="$(mktemp -d)"
export HOME="$test_home"
xvfb_pid=""
wm_pid=""
cleanup() {
    if [ -n "$wm_pid" ]; then
        kill "$wm_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$test_home"
}
trap cleanup EXIT

# Tests that open windows or an OpenGL context need a display; a private Xvfb serves them, with
# the openbox window manager, as a desktop runs a host (focus, stacking, window-manager atoms).
if [ -z "${DISPLAY:-}" ]; then
    display=":$((90 + RANDOM % 400))"
    Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY="$display"
    for _ in $(seq 100); do
        xprop -root >/dev/null 2>&1 && break
        sleep 0.1
    done
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
fi

step() { echo; echo "=== $* (at ${SECONDS}s) ==="; }

step "Release build"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build-release" -j "$jobs"
step "Release tests"
ctest --test-dir "$root/build-release" -j "$jobs" --timeout 900

step "ASan+UBSan build (clang)"
# The instrumented builds skip the bundle, the host and the benchmarks, optimise lightly, and
# embed the images and factory presets the Release build generated.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1 -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELEASE=-O1 -g1 -DNDEBUG" -DQUORVANE_BUILD_HOST=OFF -DQUORVANE_BUILD_BENCH=OFF
    "-DQUORVANE_GENERATED_RESOURCES=$root/build-release")
cmake -S "$root" -B "$root/build-asan" -G Ninja "${sanitizer_flags[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORVANE_SANITIZE=address -DQUORVANE_BUILD_FUZZ=ON
cmake --build "$root/build-asan" -j "$jobs" --target quorvane_tests host_state_fuzzer preset_text_fuzzer
step "ASan+UBSan tests"
# Leaks are looked for where a test asks (after opening and closing windows), not at exit, where
# the display and driver libraries leave what they keep for the process.
ASAN_OPTIONS=detect_leaks=1:leak_check_at_exit=0 LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir "$root/build-asan" -j "$jobs" --timeout 900

if [ -x "$root/build-asan/tests/fuzz/run_fuzzers.sh" ]; then
    step "Fuzzing (${fuzz_seconds}s per target)"
    "$root/build-asan/tests/fuzz/run_fuzzers.sh" "$fuzz_seconds"
fi

step "TSan build"
cmake -S "$root" -B "$root/build-tsan" -G Ninja "${sanitizer_flags[@]}" -DQUORVANE_SANITIZE=thread
cmake --build "$root/build-tsan" -j "$jobs" --target quorvane_tests
step "TSan threaded tests"
LP_NUM_THREADS=0 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
    ctest --test-dir "$root/build-tsan" -j "$jobs" -R 'Thread' --timeout 900
step "All tests passed"
