#!/usr/bin/env bash
# Fetches the Barlow and Barlow Condensed fonts (no Debian package has them)
# from their pinned npm packages into resources/fonts/, under the names the
# plug-in embeds them by, with their licence as OFL.txt. Every file is checked
# against cmake/fonts.sha256; a file that differs stops the set-up.
set -euo pipefail
cd "$(dirname "$0")/.."

version=0.4.1
dest=resources/fonts
sums=cmake/fonts.sha256

if [ -d "$dest" ] && (cd "$dest" && sha256sum --quiet --check "../../$sums" > /dev/null 2>&1); then
    exit 0
fi

if ! command -v npm > /dev/null; then
    # Debian's npm conflicts with a nodejs from elsewhere: install it only when missing.
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -qq
    $sudo_cmd apt-get install -y -qq --no-install-recommends npm
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for package in "@expo-google-fonts/barlow@$version" "@expo-google-fonts/barlow-condensed@$version"; do
    if ! (cd "$work" && npm pack --loglevel=error --prefer-offline "$package" > /dev/null); then
        echo "Could not fetch the font package $package (npm pack failed)." >&2
        echo "Check the network and that npm reaches its registry (npm config get registry), then run cmake/fetch-fonts.sh again." >&2
        exit 1
    fi
done
mkdir -p "$work/barlow" "$work/condensed"
tar xzf "$work/expo-google-fonts-barlow-$version.tgz" -C "$work/barlow"
tar xzf "$work/expo-google-fonts-barlow-condensed-$version.tgz" -C "$work/condensed"

mkdir -p "$dest"
b="$work/barlow/package" c="$work/condensed/package"
cp "$b/400Regular/Barlow_400Regular.ttf" "$dest/Barlow-Regular.ttf"
cp "$b/600SemiBold/Barlow_600SemiBold.ttf" "$dest/Barlow-SemiBold.ttf"
cp "$b/700Bold/Barlow_700Bold.ttf" "$dest/Barlow-Bold.ttf"
cp "$c/400Regular/BarlowCondensed_400Regular.ttf" "$dest/BarlowCondensed-Regular.ttf"
cp "$c/600SemiBold/BarlowCondensed_600SemiBold.ttf" "$dest/BarlowCondensed-SemiBold.ttf"
cp "$c/700Bold/BarlowCondensed_700Bold.ttf" "$dest/BarlowCondensed-Bold.ttf"
cp "$c/900Black/BarlowCondensed_900Black.ttf" "$dest/BarlowCondensed-Black.ttf"
cp "$b/LICENSE_FONT" "$dest/OFL.txt"

if ! (cd "$dest" && sha256sum --quiet --check "../../$sums"); then
    echo "The fetched fonts differ from the pinned ones in $sums: not using them." >&2
    rm -f "$dest"/*.ttf "$dest/OFL.txt"
    exit 1
fi
echo "Fonts in $dest"
