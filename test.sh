#!/usr/bin/env bash
# Builds the plug-ins with every test and runs them all, headless.
set -euo pipefail
cd "$(dirname "$0")"

cmake/deps.sh --tests
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNE_BUILD_TESTS=ON
cmake --build build-tests --parallel "$(nproc)"

# Tests never touch the real user's files.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
mkdir -p "$HOME"

cd build-tests
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --parallel "$(nproc)" --timeout 1500
