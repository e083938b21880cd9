#!/usr/bin/env bash
# Builds QUARNE.vst3 and QUARNE.clap and installs them into ~/.vst3 and ~/.clap.
set -euo pipefail
cd "$(dirname "$0")"

cmake/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNE_BUILD_TESTS=OFF
cmake --build build --parallel "$(nproc)"

mkdir -p "$HOME/.vst3" "$HOME/.clap"
rm -rf "$HOME/.vst3/QUARNE.vst3"
cp -R build/QUARNE_artefacts/Release/VST3/QUARNE.vst3 "$HOME/.vst3/"
# The embedded fonts' licences travel inside the bundle.
mkdir -p "$HOME/.vst3/QUARNE.vst3/Contents/Resources"
cp build/QUARNE_artefacts/Release/VST3/*.txt "$HOME/.vst3/QUARNE.vst3/Contents/Resources/"
echo "Installed $HOME/.vst3/QUARNE.vst3"

clap=$(find build -name QUARNE.clap -type f | head -n 1)
if [ -n "$clap" ]; then
    cp "$clap" "$HOME/.clap/QUARNE.clap"
    for licence in build/QUARNE_artefacts/Release/CLAP/*.txt; do
        cp "$licence" "$HOME/.clap/QUARNE-$(basename "$licence")"
    done
    echo "Installed $HOME/.clap/QUARNE.clap"
fi
