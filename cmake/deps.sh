#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; skips what is present.
set -euo pipefail

packages=(
    cmake g++ make ninja-build pkg-config
    juce-modules-source juce-modules-source-data
    libgtest-dev libbenchmark-dev
    xvfb xauth
    libxtst-dev libpng-dev xdotool imagemagick x11-apps
    zam-plugins
    ccache
    fonts-dejavu-core
)
if [ "${1:-}" = "--tests" ]; then
    packages+=(python3 openssl)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -qq
    $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Fonts with no Debian package come from npm.
"$(dirname "$0")/fetch-fonts.sh"
