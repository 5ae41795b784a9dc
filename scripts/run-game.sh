#!/usr/bin/env bash
# Installs what is missing, builds the game and opens its window. On a machine without a display
# it says so and runs the headless demo instead, writing a trace and a picture of every screen to
# a folder it names, and ends by itself.
# Usage: bash scripts/run-game.sh [pocket-clinic options]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target pocket-clinic pocket-clinic-frontend contact-sheet
game=build/release/app/pocket-clinic

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi

out="$(pwd)/build/demo"
rm -rf "$out"
mkdir -p "$out"
echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): running the headless demo instead."
echo "Its trace and pictures go to $out"
started=$(date +%s%N)

# The whole app plays itself on the fixed clock from the logo, on a new data folder: the consent
# form is answered, two treatments are played, then the quit pop-up's yes.
# Its log goes to a file; its summary line comes here.
"$game" --headless --autoplay --rounds 2 --data-dir "$out/data" --trace "$out/trace.jsonl" "$@" \
  2>"$out/autoplay.log" || { tail -n 5 "$out/autoplay.log" >&2; exit 1; }

# shot NAME DATA [pocket-clinic options]: one picture on the fixed clock, on a copy of the data
# folder DATA ("new" for a new one), so every picture starts from the same saved game.
shots=0
shot() {
  local name="$1" data="$2" dir="$out/shots/$1"
  shift 2
  rm -rf "$dir"
  mkdir -p "$dir"
  [ "$data" = new ] || cp -a "$data/." "$dir/"
  if "$game" --data-dir "$dir" --screenshot "$out/$name.png" "$@" >"$out/shots/$name.log" 2>&1; then
    shots=$((shots + 1))
  else
    echo "demo: the picture $name failed; its log is $out/shots/$name.log" >&2
    tail -n 3 "$out/shots/$name.log" >&2
    return 1
  fi
}
played="$out/data"  # consent given, two treatments played
# Each screen at a moment it shows itself: the logo lasts 6 s, the title's tap button shows after
# 6 s, the end screen's interstitial opens at 2 s.
shot screen-0-Logo "$played" --scene 0-Logo --at 3
shot screen-0-EmptyScene "$played" --scene 0-EmptyScene --at 7
shot screen-1-PreLoading "$played" --scene 1-PreLoading --at 3
shot screen-2-MainMenu "$played" --scene 2-MainMenu --at 3
shot screen-3-Loading "$played" --scene 3-Loading --at 0.5
shot screen-4-CharacterSelection "$played" --scene 4-CharacterSelection --at 3
shot screen-5-PatientDetail "$played" --scene 5-PatientDetail --at 3
shot screen-7-EndScene "$played" --scene 7-EndScene --at 1.5
# The consent form of a first start, and the end screen's interstitial with its close button
# (it shows 3 s of real time after the ad opens; the picture's moment counts that time while the
# ad holds the game).
shot consent-form new --scene 2-MainMenu --at 1
shot fullscreen-ad "$played" --scene 7-EndScene --at 8
# Family mode: the parental gate before the privacy page, which the autoplay opens on the menu
# and answers at 1.27 s; its question is drawn from a fixed seed, so the picture repeats.
shot parental-gate "$played" --family-mode --gate-seed 1 --scene 2-MainMenu --autoplay --at 1.1
# A treatment at a few moments, played by itself: two of them show a stage pop-up.
for at in 2 22 60 103; do
  shot "treatment-${at}s" "$played" --scene 6-MainGame --autoplay --patient 2 --route microscope \
    --at "$at"
done
# Each stage of the treatment at a moment it is at work (the moment counts the real time the ads
# held the game): stages 1 to 6 on the microscope route,
# stage 7 on the blood-group route.
for stage_at in 1:14 2:30 3:60 4:80 5:105 6:128; do
  shot "stage-${stage_at%%:*}" "$played" --scene 6-MainGame --autoplay --patient 2 \
    --route microscope --at "${stage_at##*:}"
done
shot stage-7 "$played" --scene 6-MainGame --autoplay --patient 2 --route blood-group --at 90

# One sheet of every picture, in the order of contact-sheet.txt, left to right and row by row.
sheet=(screen-0-Logo screen-0-EmptyScene screen-1-PreLoading screen-2-MainMenu screen-3-Loading
  screen-4-CharacterSelection screen-5-PatientDetail screen-7-EndScene consent-form fullscreen-ad
  parental-gate stage-1 stage-2 stage-3 stage-4 stage-5 stage-6 stage-7 treatment-22s
  treatment-103s)
printf '%s\n' "${sheet[@]}" >"$out/contact-sheet.txt"
files=()
for name in "${sheet[@]}"; do files+=("$out/$name.png"); done
build/release/tools/contact-sheet "$out/contact-sheet.png" 5 384 "${files[@]}" ||
  echo "demo: the contact sheet could not be made" >&2

# One sheet per language besides English, of the screens a child reads in it, from the same saved
# game: LANGUAGE chooses the language as the desktop's would (contact-sheet-LANG.png).
for lang in es fr de pt_BR it tr ar hi zh_CN; do
  files=()
  for view in "menu:--scene 2-MainMenu --at 3" "choose:--scene 4-CharacterSelection --at 3" \
    "detail:--scene 5-PatientDetail --at 3" "stage-1:--scene 6-MainGame --autoplay --patient 2 --route microscope --at 14" \
    "pop-up:--scene 6-MainGame --autoplay --patient 2 --route microscope --at 22" \
    "end:--scene 7-EndScene --at 1.5" \
    "gate:--family-mode --gate-seed 1 --scene 2-MainMenu --autoplay --at 1.1"; do
    # shellcheck disable=SC2086
    LANGUAGE=$lang shot "$lang-${view%%:*}" "$played" ${view#*:} && files+=("$out/$lang-${view%%:*}.png")
  done
  build/release/tools/contact-sheet "$out/contact-sheet-$lang.png" 4 384 "${files[@]}" ||
    echo "demo: the $lang contact sheet could not be made" >&2
done

elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
printf 'Demo done in %d.%01d s: the trace is %s, the %d pictures %s/*.png, all of them on %s\n' \
  $((elapsed_ms / 1000)) $(((elapsed_ms % 1000) / 100)) "$out/trace.jsonl" "$shots" "$out" \
  "$out/contact-sheet.png"
