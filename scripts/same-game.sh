#!/usr/bin/env bash
# Every build plays the same game: a short monkey run and one treatment (with the scene state's
# digest after every frame in its trace) must give the same counts and the same trace, but for the
# real time, in the release build (gcc), the ci build (clang with sanitizers) and any other.
#
#   scripts/same-game.sh             writes tests/cli/same-game.txt from build/release, which the
#                                    test SameGame.EveryBuildPlaysTheRoundTheDigestsHold checks
#   scripts/same-game.sh BIN1 BIN2   plays the round with both programs and compares
#
# After a change that alters the game on purpose, write the file again (with a release build) and
# check that the ci build agrees with it (ctest -R SameGame).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The round is played in English, whatever the desktop's language.
export LANGUAGE=en

# The round, played by the program $1 in the folder $2: prints "treatment DIGEST" and the
# monkey's line.
play() {
    local bin=$1 work=$2
    "$bin" --headless --autoplay --scene 6-MainGame --patient 5 --route microscope \
        --data-dir "$work/treatment" --trace "$work/treatment.jsonl" --trace-hashes >/dev/null 2>&1
    python3 - "$work/treatment.jsonl" <<'PY'
import re, sys
h = 0xcbf29ce484222325
with open(sys.argv[1], "rb") as f:
    for line in f:
        line = re.sub(rb'"rt":[^,}]*,', b"", line, count=1)
        for b in line:
            h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
print("treatment %016x" % h)
PY
    "$bin" --headless --monkey --seed 3 --seconds 90 --data-dir "$work/monkey" 2>/dev/null |
        grep '^monkey: seed'
}

work=$(mktemp -d -t pocket-clinic-same-game.XXXXXX)
trap 'rm -rf "$work"' EXIT
if [[ $# -eq 2 ]]; then
    mkdir -p "$work/1" "$work/2"
    play "$1" "$work/1" >"$work/1.txt"
    play "$2" "$work/2" >"$work/2.txt"
    if diff "$work/1.txt" "$work/2.txt"; then
        echo "same-game: both builds played the same round"
    else
        echo "same-game: the builds played different rounds" >&2
        exit 1
    fi
elif [[ $# -eq 0 ]]; then
    bin=$root/build/release/app/pocket-clinic
    [[ -x $bin ]] || { echo "$0: no release build at $bin" >&2; exit 2; }
    mkdir -p "$work/1"
    play "$bin" "$work/1" >"$root/tests/cli/same-game.txt"
    cat "$root/tests/cli/same-game.txt"
else
    echo "usage: $0 [BIN1 BIN2]" >&2
    exit 2
fi
