#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, or the packages given as arguments
# (another architecture's as name:arch, e.g. libfreetype-dev:arm64, which first adds that
# architecture to dpkg). Safe to run again: it installs only what is missing, and never lets apt
# remove or downgrade a package.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache patch
    juce-modules-source juce-tools
    nlohmann-json3-dev libsqlite3-dev sqlite3 libsimde-dev libexpat1-dev
    libgtest-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-utils x11-apps openbox libgl1-mesa-dri mesa-utils imagemagick libxres-dev strace
    fonts-roboto-unhinted fonts-dejavu-core
)
if [ $# -gt 0 ]; then
    packages=("$@")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    echo "setup: run 'sudo $0' or install them with apt-get" >&2
    exit 1
fi
if ! command -v apt-get >/dev/null 2>&1; then
    echo "setup: apt-get not found; install these packages by hand: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive

# Right after boot the automatic updates often hold the package manager's locks for a while.
# apt-get waits for the dpkg lock itself (and says so) for up to lock_wait seconds; the lock of
# the package lists is waited for here, with the same limit.
lock_wait=300
apt_options=(-q -o "DPkg::Lock::Timeout=${lock_wait}")

# Runs apt-get with the arguments given; while it fails only because another process holds a
# lock, says so and tries again, up to lock_wait seconds in all.
apt_get_waiting() {
    local deadline=$((SECONDS + lock_wait)) log status
    log=$(mktemp)
    while true; do
        status=0
        apt-get "${apt_options[@]}" "$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
        if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$log"; then
            rm -f "$log"
            return "$status"
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "setup: the package manager is still locked after ${lock_wait} s; try again when it is done" >&2
            rm -f "$log"
            return "$status"
        fi
        echo "setup: another package operation (automatic updates?) holds the package manager's lock; waiting for it..."
        sleep 10
    done
}

# Another architecture's libraries come through Debian's multiarch.
for package in "${missing[@]}"; do
    architecture="${package##*:}"
    if [ "$architecture" != "$package" ] && [ "$architecture" != "$(dpkg --print-architecture)" ] \
        && ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
        echo "setup: adding the architecture $architecture to dpkg (multiarch)"
        dpkg --add-architecture "$architecture"
    fi
done

echo "setup: if another package operation is running, this waits up to ${lock_wait} s for it to finish"
if ! apt_get_waiting update; then
    echo "setup: apt-get update failed; check the network and the package sources" >&2
    exit 1
fi
# A library of two architectures must have the same version in both, so installing another
# architecture's can make apt want to remove or downgrade this machine's packages: the plan is
# looked at first, and such a plan installs nothing.
plan=$(apt-get "${apt_options[@]}" -s install --no-remove --no-install-recommends "${missing[@]}" 2>&1) || {
    echo "$plan" >&2
    echo "setup: apt-get cannot install ${missing[*]} without removing packages; nothing was changed" >&2
    exit 1
}
if grep -qE "^Remv |DOWNGRADED" <<<"$plan"; then
    echo "$plan" >&2
    echo "setup: installing ${missing[*]} would remove or downgrade packages; nothing was changed" >&2
    exit 1
fi
if ! apt_get_waiting install -y --no-remove --no-install-recommends "${missing[@]}"; then
    echo "setup: apt-get could not install: ${missing[*]}" >&2
    exit 1
fi
