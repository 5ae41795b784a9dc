#!/usr/bin/env bash
# The deep check of the parsers of outside input: builds the fuzz targets (the fuzz preset:
# clang, libFuzzer, ASan and UBSan) and runs each for SECONDS (default 60) on a copy of its seed
# corpus, with the leak check on. A crash, a leak, a hang or a broken promise fails the run; the
# reproducing input stays under build/fuzz/runs/. Once the fault is mended, add that input to
# tests/fuzz/corpus/<target>/: the test command replays every corpus file on every run
# (Fuzz.Corpus.<target>), so the input is checked from then on.
# Usage: bash scripts/fuzz.sh [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz: SECONDS must be a whole number above 0, not '$seconds'" >&2
  exit 2
fi

cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)" || exit 1

targets=(remoteconfig settings picture store replay)
build=build/fuzz
failed=0
# The targets' own files (a settings file, a store and its journal) go to memory where it can:
# a store saves with a full sync, which a disk makes twenty times slower.
scratch_root=/dev/shm
[ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root=$(realpath "$build")
scratch=$(mktemp -d "$scratch_root/pc-fuzz.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  program=$build/tests/fuzz/fuzz_$target
  run=$build/runs/$target
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/artifacts" "$scratch/$target"
  # libFuzzer adds what it finds to the first corpus folder: a copy keeps the repository clean.
  cp -R "tests/fuzz/corpus/$target/." "$run/corpus/"
  echo "fuzz: $target for ${seconds} s"
  TMPDIR="$scratch/$target" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$program" "$run/corpus" -max_total_time="$seconds" -detect_leaks=1 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$run/artifacts/" \
    >"$run/log" 2>&1
  status=$?
  mapfile -t found < <(find "$run/artifacts" -type f | sort)
  if [ "$status" -ne 0 ] || [ "${#found[@]}" -ne 0 ]; then
    failed=1
    echo "fuzz: FINDING in $target (exit $status); the log is $run/log:" >&2
    tail -n 30 "$run/log" >&2
    for artifact in "${found[@]}"; do
      echo "fuzz: $target: reproducing input $artifact" >&2
      echo "fuzz:   reproduce with: $program $artifact" >&2
    done
    [ "${#found[@]}" -eq 0 ] && echo "fuzz: $target left no input behind" >&2
  else
    grep -E '^stat::number_of_executed_units|^Done [0-9]+ runs' "$run/log" | tail -n 1 |
      sed "s/^/fuzz: $target: /"
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "fuzz: failed" >&2
  exit 1
fi
echo "fuzz: every target ran ${seconds} s with no finding"
