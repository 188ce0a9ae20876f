#!/usr/bin/env bash
# Compiles for 64-bit Arm the sources that use vector intrinsics or the floating-point control
# register (and those that include a header that does), the code most likely to be written for
# x86-64 only. A quick check for CI, which does not run the whole arm64 build and its tests
# (scripts/test-arm64.sh). Installs the cross compiler when it is missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${QUORVANE_JOBS:-$(nproc)}"
compiler=aarch64-linux-gnu-g++
folders=(engine toolkit editor curve_editor presets tools tests bench)

"$root/scripts/setup.sh"
"$root/scripts/setup.sh" g++-aarch64-linux-gnu

cd "$root"
simd='<[a-z0-9]*intrin\.h>|<simde/|\b_mm_[a-z]|__m128|__builtin_ia32|asm volatile|__asm'
pattern="$simd"
while IFS= read -r header; do
    pattern+="|[\"/]$(basename "$header" | sed 's/\./\\./g')\""
done < <(grep -rlE "$simd" --include='*.h' "${folders[@]}")
mapfile -t sources < <(grep -rlE "$pattern" --include='*.cpp' "${folders[@]}" | sort)
if [ ${#sources[@]} -eq 0 ]; then
    echo "check-arm64-simd: no source uses vector intrinsics; nothing to check" >&2
    exit 1
fi

echo "check-arm64-simd: compiling for arm64 with $compiler: ${sources[*]}"
# JUCE's module headers and the other libraries' headers are the same for every processor; the
# flags are those of the arm64 Release build.
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I '{}' \
    "$compiler" -std=c++17 -O3 -DNDEBUG -ffp-contract=off -Wall -Wextra -c -o /dev/null \
    -I "$root" -I "$root/tests" -I /usr/share/juce/modules -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 '{}' || {
    echo "check-arm64-simd: a source with vector code does not compile for arm64" >&2
    exit 1
}
echo "check-arm64-simd: ${#sources[@]} sources compile for arm64 (${SECONDS}s)"
