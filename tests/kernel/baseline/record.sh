#!/usr/bin/env bash
# Records the simulator's move-by-move output for a set of levels and seeds as the expected boards of
# test_kernel's Baseline tests. Run it only when the rules are meant to change: build/fizzlemoor-sim
# must be the build whose games are the reference. Usage: tests/kernel/baseline/record.sh [SIM]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
sim="${1:-$here/../../../build/fizzlemoor-sim}"
rm -f "$here"/*.jsonl

# One file per run: the first line holds the arguments as a JSON array, the rest is the tool's output
# through the game scene (with its frame counts); the test also plays each run on the rules engine alone.
run() {
    local name="$1"; shift
    { python3 -c 'import json, sys; print(json.dumps(sys.argv[1:]))' "$@"; "$sim" "$@" --scene; } > "$here/$name.jsonl"
}

for level in 0 1 6 14 21 34 41 62 69; do
    for seed in 1 3; do
        run "greedy-$level-$seed" bot --level "$level" --games 1 --seed "$seed" --trace
    done
done
for level in 21 47 65; do
    run "strong-$level" bot --level "$level" --games 1 --seed 2 --policy strong --trace
done
# A fixed list of moves (the greedy game's first twenty on level 21, seed 3) through play.
moves=$(sed -n '2,21p' "$here/greedy-21-3.jsonl" | jq -r '.touch | "\(.[0]) \(.[1]) \(["", "up", "down", "left", "right"][.[2]])"' | paste -sd';')
run "play-21-3" play --level 21 --seed 3 --moves "$moves"
run "play-70-1" play --level 70 --seed 1 --moves "4 4 up;5 2 right;1 1 up;3 3 left;6 5 down;2 6 up;7 1 right;4 3 down"
