#!/usr/bin/env bash
# Kills the game with SIGKILL, again and again, on one data folder, and checks after each kill
# that the store still holds what the game saved.
#
# Usage: scripts/kill9.sh RUNS [PROGRAM] [--seed S] [--rounds K] [--keep]
#
#   RUNS     how many runs to kill
#   PROGRAM  the pocket-clinic executable (default: build/ci/app/pocket-clinic); the store
#            checker and the kill library are taken from the tools/ folder of its build
#   --seed   the seed of the draws (default: from the clock); the same seed draws the same kills
#   --rounds the treatments each run plays (default 1)
#   --keep   keep the work folder even when every run passes
#
# Each run plays the whole app headless (--autoplay --rounds K) on the same data folder and dies
# by SIGKILL: two runs in three in the middle of the store's work on its files (just before a
# write, sync, truncation or removal of a store file drawn at random from those a whole run
# makes), the third at a moment drawn from the whole run. After each kill the store must pass
# store-check: SQLite's integrity check, the store's one table, every value of its type and in its
# range, the values saved together all there or none, and, against the run's log (each run logs at
# debug level, where the store says each save as it starts and once it is on disk) and the store
# after the run before: every key holds the value the run last saved, or its value before the run
# when the run did not save it (the last save of a killed run whole or not at all), so a save that
# never reached the disk, or a patient number moved to another one without a save, fails. The two
# runs that measure the draws and the run after the last kill are held to their logs the same
# way. PC_KILL9_PRELOAD names one more library to preload into every run of the game, so that a
# test can show the check catching a fault it injects. The run's log must not say the
# store was unusable, out of reach or failed to save, and nothing may be moved aside. A run that
# was not killed (its kill came after its end) must have played to its end. Once all runs are
# done, one more run on the folder must play to its end.
#
# Prints a summary line and exits 0 when every run passed; on the first failure it names the run,
# keeps the data folder as that run left it, and exits 1.
set -uo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '5,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

runs=""
program=""
seed=""
rounds=1
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed="${2:-}"; shift 2 ;;
    --rounds) rounds="${2:-}"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) usage ;;
    -*) usage ;;
    *)
      if [ -z "$runs" ]; then runs="$1"
      elif [ -z "$program" ]; then program="$1"
      else usage
      fi
      shift ;;
  esac
done
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 1 ] || usage
[[ "$rounds" =~ ^[0-9]+$ ]] && [ "$rounds" -ge 1 ] || usage
[ -n "$seed" ] || seed=$(( $(date +%s%N) % 1000000007 ))
[[ "$seed" =~ ^[0-9]+$ ]] || usage
program="${program:-build/ci/app/pocket-clinic}"
if [ ! -x "$program" ]; then
  echo "kill9: no program at $program (build it, or name it)" >&2
  exit 2
fi
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
tools="$(dirname "$program")/../tools"
checker="$tools/store-check"
shim="$tools/libkill-at-store-write.so"
for f in "$checker" "$shim"; do
  if [ ! -e "$f" ]; then
    echo "kill9: $f is missing: build the targets store-check and kill-at-store-write" >&2
    exit 2
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pocket-clinic-kill9.XXXXXX")
data="$work/data"
snapshot="$work/store.json"
mkdir -p "$data"
RANDOM=$seed
# The kill library sits in a sanitizer build's process beside the sanitizer's own interceptors.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

play() {  # play DATA_DIR ERR_FILE [ENV...]: one run in the background; its pid in $pid
  local dir="$1" err="$2"
  shift 2
  env LD_PRELOAD="$shim${PC_KILL9_PRELOAD:+:$PC_KILL9_PRELOAD}" SPDLOG_LEVEL=debug "$@" \
    "$program" --headless --autoplay --rounds "$rounds" \
    --data-dir "$dir" >"$err.out" 2>"$err" &
  pid=$!
}

# A draw from 0 to $1 - 1, wide enough for any count of calls.
draw() { echo $(( (RANDOM * 32768 + RANDOM) % $1 )); }

# What in a run's log says the store lost or could not keep something.
store_trouble() {
  grep -v '\[debug\]' "$1" | grep -E 'store: .*(unusable|out of reach|failed|not saved|cannot|ignoring key)|AddressSanitizer|runtime error:|LeakSanitizer' | head -3
}

killed_in_save=0
killed_at_random=0
ran_through=0
summary() {
  echo "kill9: $1 runs (seed $seed): $killed_in_save killed at a store write, $killed_at_random killed at a random moment, $ran_through ran to the end; $2"
}

fail() {  # fail RUN WHAT
  local kept="$work/failed-run-$1"
  cp -a "$data" "$kept"
  echo "kill9: run $1 failed: $2"
  echo "kill9: its data folder is kept in $kept; its log in $work/run-$1.err"
  summary "$1" "1 failure"
  exit 1
}

# Two whole runs on a folder of their own give the range of the draws: how many store calls a
# run on a folder that has been played makes, and how long it takes. The first run (on an empty
# folder, setting the store up) must play too.
calibration="$work/calibration"
mkdir -p "$calibration"
for pass in first second; do
  start=$(date +%s%N)
  play "$calibration" "$work/calibration-$pass.err" PC_KILL_COUNT_FILE="$work/calls"
  wait "$pid" 2>/dev/null
  status=$?
  elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ "$status" -ne 0 ] || [ ! -s "$work/calls" ]; then
    echo "kill9: the $pass whole run on a folder of its own failed (exit $status); see $work/calibration-$pass.err"
    exit 1
  fi
  if ! check=$("$checker" "$calibration" --saves "$work/calibration-$pass.err" --ended \
      --previous "$work/calibration.json" --write "$work/calibration.json.new" 2>&1); then
    echo "kill9: the store after the $pass whole run on a folder of its own: $(echo "$check" | tr '\n' ' ')"
    echo "kill9: its log in $work/calibration-$pass.err"
    exit 1
  fi
  mv "$work/calibration.json.new" "$work/calibration.json"
done
calls=$(cat "$work/calls")
echo "kill9: $runs runs on $data, seed $seed; a whole run makes $calls store calls in ${elapsed_ms} ms"

for (( i = 1; i <= runs; i++ )); do
  err="$work/run-$i.err"
  if (( RANDOM % 3 < 2 )); then
    mode=save
    play "$data" "$err" PC_KILL_AT=$(( $(draw "$calls") + 1 ))
  else
    mode=random
    play "$data" "$err"
    delay_ms=$(draw "$elapsed_ms")
    sleep "$(printf '%d.%03d' $(( delay_ms / 1000 )) $(( delay_ms % 1000 )))"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  status=$?
  if [ "$status" -eq 137 ]; then
    if [ "$mode" = save ]; then killed_in_save=$((killed_in_save + 1)); else killed_at_random=$((killed_at_random + 1)); fi
  elif [ "$status" -eq 0 ] && grep -q '^autoplay: played' "$err.out"; then
    ran_through=$((ran_through + 1))
  else
    fail "$i" "it ended by itself with exit $status before its kill: $(tail -1 "$err")"
  fi
  trouble=$(store_trouble "$err")
  [ -z "$trouble" ] || fail "$i" "its log says: $trouble"
  aside=$(find "$data" -maxdepth 1 -name '*.corrupt-*' | head -1)
  [ -z "$aside" ] || fail "$i" "the store was moved aside to $aside"
  ended=()
  [ "$status" -eq 137 ] || ended=(--ended)
  if ! check=$("$checker" "$data" --saves "$err" "${ended[@]}" --previous "$snapshot" \
      --write "$snapshot.new" 2>&1); then
    fail "$i" "$(echo "$check" | tr '\n' ' ')"
  fi
  mv "$snapshot.new" "$snapshot"
  rm -f "$err" "$err.out"
done

# The folder the last kill left must still play.
err="$work/final.err"
play "$data" "$err"
wait "$pid" 2>/dev/null
status=$?
if [ "$status" -ne 0 ] || ! grep -q '^autoplay: played' "$err.out" || [ -n "$(store_trouble "$err")" ]; then
  fail final "the run after the last kill did not play to its end (exit $status): $(tail -1 "$err")"
fi
"$checker" "$data" --saves "$err" --ended --previous "$snapshot" >/dev/null ||
  fail final "$("$checker" "$data" --saves "$err" --ended --previous "$snapshot")"

summary "$runs" "0 failures; the folder still plays"
if [ "$keep" -eq 1 ]; then echo "kill9: work folder kept in $work"; else rm -rf "$work"; fi
