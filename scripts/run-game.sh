#!/usr/bin/env bash
# Installs what is missing, builds the game and opens its window. On a machine without a display
# it says so and runs the headless demo instead, writing a trace and screenshots to a folder it names.
# Usage: bash scripts/run-game.sh [pocket-clinic options]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] && jobs=2

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target pocket-clinic
game=build/release/app/pocket-clinic

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi

out="$(pwd)/build/demo"
mkdir -p "$out"
echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): running the headless demo instead."
echo "Its trace and screenshots go to $out"
# A whole treatment plays itself on the fixed clock, then pictures of it at a few moments.
"$game" --headless --autoplay --patient 2 --route microscope --data-dir "$out/data" \
  --trace "$out/trace.jsonl" "$@"
for at in 2 22 60 103; do  # two of them show a stage pop-up
  "$game" --autoplay --patient 2 --route microscope --data-dir "$out/data" \
    --screenshot "$out/frame-${at}s.png" --at "$at" || true
done
echo "Demo done: the trace is $out/trace.jsonl, the pictures $out/frame-*.png"
