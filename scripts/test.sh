#!/usr/bin/env bash
# Builds and runs every test: a compile check of the vector code for 64-bit Arm, the Release build
# (unit, integration and end-to-end tests through the built bundle), an ASan+UBSan build with clang
# (tests and bounded fuzzing), and a TSan build of the threaded tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${QUORVANE_JOBS:-$(nproc)}"
fuzz_seconds="${QUORVANE_FUZZ_SECONDS:-60}"
export CTEST_OUTPUT_ON_FAILURE=1

# Compiles are cached across builds and clones (where ccache is installed), outside the clone and
# outside the temporary HOME below.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"

# Tests write settings, databases and presets only into a temporary HOME.
test_home="$(mktemp -d)"
export HOME="$test_home"
server_pids=()
stage_names=()
stage_seconds=()
stage_started=$SECONDS
stage_name=""

# The time each stage took, as a table: printed at the end, and where a stage fails.
end_stage() {
    if [ -n "$stage_name" ]; then
        stage_names+=("$stage_name")
        stage_seconds+=($((SECONDS - stage_started)))
    fi
    stage_name=""
}
stage_table() {
    end_stage
    echo
    echo "=== stage times ==="
    for i in "${!stage_names[@]}"; do
        printf '%-28s %6d s\n' "${stage_names[$i]}" "${stage_seconds[$i]}"
    done
    printf '%-28s %6d s\n' "total" "$SECONDS"
}
step() {
    end_stage
    stage_name="$*"
    stage_started=$SECONDS
    echo
    echo "=== $* (at ${SECONDS}s) ==="
}

step "Setup and displays"
"$root/scripts/setup.sh"
cleanup() {
    stage_table
    for pid in "${server_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$test_home"
}
trap cleanup EXIT

# Tests that open windows or an OpenGL context need a display. Each test takes one of several
# private Xvfb displays, one per parallel test, each with the openbox window manager as a desktop
# runs a host (focus, stacking, window-manager atoms): ctest hands them out as resources, so
# window tests run side by side instead of waiting for one display in turn.
start_display() {
    local display="$1"
    Xvfb "$display" -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    server_pids+=($!)
    for _ in $(seq 100); do
        DISPLAY="$display" xprop -root >/dev/null 2>&1 && break
        sleep 0.1
    done
    DISPLAY="$display" openbox >/dev/null 2>&1 &
    server_pids+=($!)
    for _ in $(seq 100); do
        DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
}
first_display=$((90 + (RANDOM % 40) * 10))
displays=()
for ((i = 0; i < jobs; ++i)); do
    number=$((first_display + i))
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
        number=$((number + 100))
    done
    start_display ":$number"
    displays+=("$number")
done
export DISPLAY=":${displays[0]}"
resource_spec="$test_home/displays.json"
{
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
    for i in "${!displays[@]}"; do
        [ "$i" -gt 0 ] && printf ', '
        printf '{"id": "%s", "slots": 1}' "${displays[$i]}"
    done
    printf ']}]}\n'
} > "$resource_spec"
run_tests() {
    ctest --resource-spec-file "$resource_spec" "$@"
}

step "arm64 compile check"
# The sources with vector code compile for 64-bit Arm (the whole arm64 run is scripts/test-arm64.sh).
"$root/scripts/check-arm64-simd.sh"

step "Release build"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build-release" -j "$jobs"
step "Release tests"
run_tests --test-dir "$root/build-release" -j "$jobs" --timeout 900

step "ASan+UBSan build (clang)"
# The instrumented builds skip the bundle, the host and the benchmarks, optimise lightly, and
# embed the images and factory presets the Release build generated.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1 -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELEASE=-O1 -g1 -DNDEBUG" -DQUORVANE_BUILD_HOST=OFF -DQUORVANE_BUILD_BENCH=OFF
    "-DQUORVANE_GENERATED_RESOURCES=$root/build-release")
cmake -S "$root" -B "$root/build-asan" -G Ninja "${sanitizer_flags[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORVANE_SANITIZE=address -DQUORVANE_BUILD_FUZZ=ON
cmake --build "$root/build-asan" -j "$jobs" --target quorvane_tests quorvane_fuzzers
step "ASan+UBSan tests"
# Leaks are looked for where a test asks (after opening and closing windows), not at exit, where
# the display and driver libraries leave what they keep for the process.
ASAN_OPTIONS=detect_leaks=1:leak_check_at_exit=0 LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 run_tests --test-dir "$root/build-asan" -j "$jobs" --timeout 900

if [ -x "$root/build-asan/tests/fuzz/run_fuzzers.sh" ]; then
    step "Fuzzing (${fuzz_seconds}s per target)"
    "$root/build-asan/tests/fuzz/run_fuzzers.sh" "$fuzz_seconds"
fi

step "TSan build"
cmake -S "$root" -B "$root/build-tsan" -G Ninja "${sanitizer_flags[@]}" -DQUORVANE_SANITIZE=thread
cmake --build "$root/build-tsan" -j "$jobs" --target quorvane_tests
step "TSan threaded tests"
LP_NUM_THREADS=0 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
    run_tests --test-dir "$root/build-tsan" -j "$jobs" -R 'Thread' --timeout 900
end_stage
echo
echo "=== All tests passed ==="
