#!/usr/bin/env bash
# Builds the plug-ins with every test and runs them all, headless; then runs the
# concurrency tests under ThreadSanitizer and the fuzz tests under
# AddressSanitizer with UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

cmake/deps.sh --tests

jobs=$(nproc)
# ccache (when present) keeps JUCE's modules from being compiled again in
# every build tree and every clone.
launcher=()
if command -v ccache > /dev/null; then
    export CCACHE_BASEDIR="$root"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
configure() { cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNE_BUILD_TESTS=ON "${launcher[@]}" "${@:2}" > "$1.configure.log" || { cat "$1.configure.log"; exit 1; }; }

configure build-tests
cmake --build build-tests --parallel "$jobs"

# Tests never touch the real user's files.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
mkdir -p "$HOME"

run_ctest() {
    (cd "$1" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --parallel "$jobs" --timeout 1500 "${@:2}")
}

run_ctest build-tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/cmake/tsan.supp"
export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
for sanitizer in thread:tsan address:asan; do
    name=${sanitizer%%:*}
    label=${sanitizer##*:}
    configure "build-$name" -DQUARNE_SANITIZE="$name"
    cmake --build "build-$name" --target "quarne_${label}_tests" --parallel "$jobs"
    run_ctest "build-$name" -L "$label"
done
