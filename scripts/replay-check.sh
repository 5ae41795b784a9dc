#!/usr/bin/env bash
# The deep check of the state digests: every patient's treatment on both routes is recorded and
# replayed with the scene state compared after every frame, and so is the last launch of each of
# a set of monkey seeds. Prints one line per run and a summary; exits 1 if any replay differed.
#
#   scripts/replay-check.sh [monkey seeds (default 1 2 3 4 5)] 
#
# PC_BINARY: the program (default: build/release/app/pocket-clinic).
# PC_MONKEY_SECONDS: game seconds per monkey seed (default 300).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${PC_BINARY:-$root/build/release/app/pocket-clinic}
[[ -x $binary ]] || { echo "$0: no program at $binary (build it, or set PC_BINARY)" >&2; exit 2; }
seconds=${PC_MONKEY_SECONDS:-300}
seeds=("$@")
[[ ${#seeds[@]} -gt 0 ]] || seeds=(1 2 3 4 5)
work=$(mktemp -d -t pocket-clinic-replay-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
runs=0

for patient in 0 1 2 3 4 5 6; do
    for route in microscope blood-group; do
        run=$work/p$patient-$route
        mkdir -p "$run"
        "$binary" --headless --autoplay --scene 6-MainGame --patient "$patient" --route "$route" \
            --data-dir "$run/recorded" --record "$run/run.replay" >"$run/record.log" 2>&1 ||
            { echo "patient $patient $route: the recording failed"; tail -3 "$run/record.log"; failed=1; continue; }
        runs=$((runs + 1))
        if out=$("$binary" --replay "$run/run.replay" --data-dir "$run/replayed" 2>&1); then
            echo "patient $patient $route: $(grep '^replay:' <<<"$out")"
        else
            echo "patient $patient $route: $(tail -1 <<<"$out")"
            failed=1
        fi
    done
done

for seed in "${seeds[@]}"; do
    run=$work/monkey-$seed
    mkdir -p "$run"
    out=$("$binary" --headless --monkey --seed "$seed" --seconds "$seconds" --keep-replay \
        --data-dir "$run/data" 2>/dev/null) || { echo "monkey seed $seed: failed"; echo "$out"; failed=1; continue; }
    command=$(sed -n 's/^monkey: the last launch replays with: //p' <<<"$out")
    [[ -n $command ]] || { echo "monkey seed $seed: no recording kept"; failed=1; continue; }
    runs=$((runs + 1))
    if replayed=$(bash -c "$command" 2>&1); then
        echo "monkey seed $seed: $(grep '^replay:' <<<"$replayed")"
    else
        echo "monkey seed $seed: $(tail -1 <<<"$replayed")"
        failed=1
    fi
done

if [[ $failed -ne 0 ]]; then
    echo "replay-check: some replays differed from their recordings"
    exit 1
fi
echo "replay-check: $runs recordings replayed with the state alike at every frame"
