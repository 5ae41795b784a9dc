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
# The whole app plays itself on the fixed clock from the logo: two treatments, then the quit
# pop-up's yes. Then pictures of a few screens and of a treatment at a few moments.
"$game" --headless --autoplay --rounds 2 --data-dir "$out/data" --trace "$out/trace.jsonl" "$@"
for scene in 0-Logo 0-EmptyScene 2-MainMenu 4-CharacterSelection 5-PatientDetail 7-EndScene; do
  "$game" --scene "$scene" --data-dir "$out/data" --screenshot "$out/screen-$scene.png" --at 7 || true
done
for at in 2 22 60 103; do  # two of them show a stage pop-up
  "$game" --scene 6-MainGame --autoplay --patient 2 --route microscope --data-dir "$out/data" \
    --screenshot "$out/frame-${at}s.png" --at "$at" || true
done
echo "Demo done: the trace is $out/trace.jsonl, the pictures $out/screen-*.png and $out/frame-*.png"
