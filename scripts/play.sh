#!/usr/bin/env bash
# Builds the game (installing what it needs on Debian) and starts it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build --target fizzlemoor
exec ./build/fizzlemoor "$@"
