#!/usr/bin/env bash
# Measures the window on an idle main menu, as a player's machine would run it, under a display of
# its own (Xvfb): the share of one processor core the game takes, and what its sound card would
# play, recorded with SDL's disk audio driver (the music's RMS in dBFS and its peak).
# Figures, not a test: it prints them and fails only when the game cannot run.
# Usage: bash scripts/measure-window.sh [SECONDS] [GAME]   (python3 reads the recording)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
game=${2:-build/release/app/pocket-clinic}
[ -x "$game" ] || { echo "no game at $game (build the release preset first)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A finished first run: the first-run defaults (sound on) are in the store, as on any later start.
"$game" --headless --autoplay --rounds 1 --data-dir "$work/data" >/dev/null 2>&1

exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  display=$(head -n1 "$work/displayfd" 2>/dev/null || true)
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

DISPLAY=":$display" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
  "$game" --scene 2-MainMenu --data-dir "$work/data" >"$work/log.txt" 2>&1 &
pid=$!
sleep 4  # the window is up and the menu drawn
before=$(ticks "$pid")
sleep "$seconds"
after=$(ticks "$pid")
kill "$pid"
wait "$pid" 2>/dev/null || true

awk -v b="$before" -v a="$after" -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle menu at 60 Hz: %.1f %% of one core over %d s\n", (a - b) * 100 / hz / s, s }'
grep -m1 "renderer '" "$work/log.txt" || true
grep -m1 "sound on" "$work/log.txt" || true
python3 - "$work/sound.raw" <<'EOF'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])
rate = 48000
body = samples[4 * rate:]  # from the fourth second: the menu's music alone
if not body:
    sys.exit("the recording is too short")
rms = math.sqrt(sum(s * s for s in body) / len(body))
print("menu sound on the disk driver: RMS %.1f dBFS, peak %.3f, %.1f s"
      % (20 * math.log10(max(rms, 1e-12)), max(abs(s) for s in body), len(body) / rate))
EOF
