#!/usr/bin/env bash
# Runs the monkey seed after seed for HOURS of wall time, each seed on a fresh data folder, then
# prints one summary line: seeds, game hours, relaunches, failures. A failed seed's lines (its
# check, its replay file and command) are printed as it fails, and its folders are kept.
#
#   scripts/soak.sh HOURS [first seed] [game seconds per seed]
#
# PC_BINARY: the program (default: build/ci/app/pocket-clinic, the sanitizer build).
# PC_SOAK_DIR: where each seed's data folder goes (default: a new temporary folder).
# PC_SOAK_JOBS: seeds run side by side (default 1).
set -euo pipefail

usage() {
    echo "usage: $0 HOURS [first seed] [game seconds per seed]" >&2
    exit 2
}
[[ $# -ge 1 && $# -le 3 ]] || usage
hours=$1
seed=${2:-1}
seconds=${3:-600}
[[ $hours =~ ^[0-9]+([.][0-9]+)?$ && $seed =~ ^[0-9]+$ && $seconds =~ ^[0-9]+$ ]] || usage
jobs=${PC_SOAK_JOBS:-1}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || usage

root=$(cd "$(dirname "$0")/.." && pwd)
binary=${PC_BINARY:-$root/build/ci/app/pocket-clinic}
[[ -x $binary ]] || { echo "$0: no program at $binary (build it, or set PC_BINARY)" >&2; exit 2; }
work=${PC_SOAK_DIR:-$(mktemp -d -t pocket-clinic-soak.XXXXXX)}
mkdir -p "$work"

deadline=$(( $(date +%s) + $(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }') ))

# One seed: its summary line goes to $work/seed-N.out; its data folder is removed if it passed.
run_seed() {
    local s=$1 data="$work/seed-$1"
    if "$binary" --headless --monkey --seed "$s" --seconds "$seconds" --data-dir "$data" \
        >"$work/seed-$s.out" 2>"$work/seed-$s.log"; then
        rm -rf "$data" "$data-monkey" "$work/seed-$s.log"
    else
        echo "soak: seed $s failed (log: $work/seed-$s.log)" >&2
        cat "$work/seed-$s.out" >&2
    fi
}

while (( $(date +%s) < deadline )); do
    for (( i = 0; i < jobs; ++i )); do
        run_seed $((seed + i)) &
    done
    wait
    seed=$((seed + jobs))
done

# Every seed has its .out file; one without its summary line ending "passed" failed (a crash
# leaves no line at all). The line reads "monkey: seed S, G game seconds, R relaunches, ...".
for out in "$work"/seed-*.out; do
    [[ -e $out ]] || continue
    grep -m1 '^monkey: seed [0-9]*, ' "$out" || echo "monkey: seed ?, 0 game seconds, 0 relaunches, crashed"
done | awk -v work="$work" '
    {
        seeds++
        game += $4
        relaunches += $7
        if ($NF != "passed") failures++
    }
    END {
        printf "soak: %d seeds, %.2f game hours, %d relaunches, %d failures (%s)\n",
               seeds, game / 3600, relaunches, failures, work
        exit failures > 0
    }'
