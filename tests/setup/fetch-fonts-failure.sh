#!/usr/bin/env bash
# Runs a scratch copy of cmake/fetch-fonts.sh with an npm that cannot fetch one
# package, and checks that the script stops with an error that names it.
set -uo pipefail
source_dir=$1
status=0

for failing in "@expo-google-fonts/barlow@" "@expo-google-fonts/barlow-condensed@"; do
    scratch=$(mktemp -d)
    mkdir -p "$scratch/cmake" "$scratch/bin"
    cp "$source_dir/cmake/fetch-fonts.sh" "$source_dir/cmake/fonts.sha256" "$scratch/cmake/"
    cat > "$scratch/bin/npm" <<STANDIN
#!/bin/sh
for a in "\$@"; do
    case "\$a" in $failing[0-9]*) echo "npm ERR! request failed" >&2; exit 1 ;; esac
done
exit 0
STANDIN
    chmod +x "$scratch/bin/npm"

    output=$(PATH="$scratch/bin:$PATH" bash "$scratch/cmake/fetch-fonts.sh" 2>&1)
    code=$?
    version=$(grep -m1 '^version=' "$source_dir/cmake/fetch-fonts.sh" | cut -d= -f2)

    if [ "$code" -eq 0 ]; then
        echo "FAIL ($failing): the script succeeded"; status=1
    fi
    if ! grep -qF "Could not fetch the font package $failing$version" <<< "$output"; then
        echo "FAIL ($failing): the package is not named"; status=1
    fi
    if ! grep -qF "run cmake/fetch-fonts.sh again" <<< "$output"; then
        echo "FAIL ($failing): no word on how to retry"; status=1
    fi
    echo "--- output with $failing failing (exit $code):"
    echo "$output"
    rm -rf "$scratch"
done

exit $status
