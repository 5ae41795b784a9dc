#!/usr/bin/env bash
# Measures the window as a player's machine would run it, under a display of its own (Xvfb) with a
# 1280 x 720 window: the share of one processor core the game takes on an idle main menu, and what
# its sound card would play there, recorded with SDL's disk audio driver (the music's RMS in dBFS
# and its peak); then, unless --menu-only, a table of that share on every screen left alone, and
# on each treatment stage while the autoplay player waits between its moves (--pause), the moves,
# pop-ups and full-screen ads left out.
# Figures, not a test: it prints them and fails only when the game cannot run.
# Usage: bash scripts/measure-window.sh [SECONDS] [GAME] [--menu-only]   (python3 reads the figures)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
game=${2:-build/release/app/pocket-clinic}
table=yes
[ "${3:-}" = --menu-only ] && table=no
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

[ "$table" = yes ] || exit 0

# Each screen left alone for a while, on a copy of the finished first run.
run_screen() {
  local name="$1"
  shift
  rm -rf "$work/screen"
  cp -a "$work/data" "$work/screen"
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy "$game" --data-dir "$work/screen" "$@" \
    >"$work/screen.log" 2>&1 &
  local p=$!
  sleep 3
  local b a
  b=$(ticks "$p")
  sleep 8
  a=$(ticks "$p")
  kill "$p"
  wait "$p" 2>/dev/null || true
  awk -v b="$b" -v a="$a" -v hz="$hz" -v n="$name" \
    'BEGIN { printf "| %s | %.1f %% |\n", n, (a - b) * 100 / hz / 8 }'
}

# A treatment played by the autoplay player in the window, pausing before each move; the core's
# share is sampled four times a second and each sample goes to the stage on screen then, unless a
# move, a pop-up or a full-screen ad was under way.
run_stages() {
  local route="$1" wanted="$2"
  rm -rf "$work/stage"
  cp -a "$work/data" "$work/stage"
  : >"$work/samples-$route.txt"
  DISPLAY=":$display" SDL_AUDIODRIVER=dummy "$game" --data-dir "$work/stage" --scene 6-MainGame \
    --autoplay --patient 2 --route "$route" --pause 3 --trace "$work/trace-$route.jsonl" \
    >"$work/stage.log" 2>&1 &
  local p=$!
  local start
  start=$(date +%s.%N)
  local limit=$((SECONDS + 420))
  while kill -0 "$p" 2>/dev/null && [ $SECONDS -lt $limit ]; do
    echo "$(date +%s.%N) $(ticks "$p" 2>/dev/null || echo -)" >>"$work/samples-$route.txt"
    sleep 0.25
  done
  kill "$p" 2>/dev/null || true
  wait "$p" 2>/dev/null || true
  python3 - "$work/trace-$route.jsonl" "$work/samples-$route.txt" "$start" "$hz" "$wanted" <<'EOF'
import json, sys
trace, samples, start, hz, wanted = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
stage_on, busy, held = [], [], {}
for line in open(trace):
    e = json.loads(line)
    rt = e.get("rt", 0.0)
    if e.get("ev") == "input":
        busy.append((rt - 0.3, rt + 1.2))
    elif e.get("ev") == "active":
        node, on = e.get("node", ""), e.get("on")
        if node.startswith("canvas/scene") and node.count("/") == 1 and on:
            stage_on.append((rt, int(node[len("canvas/scene"):])))
        elif node in ("canvas/popUp", "canvas/adText", "AdsManager/loadingAdPanel"):
            if on:
                held[node] = rt
            elif node in held:
                busy.append((held.pop(node) - 0.3, rt + 1.0))
    elif e.get("ev") == "adsdk" and e.get("event") == "opened":
        held["ad"] = rt
    elif e.get("ev") == "adsdk" and e.get("event") == "closed" and "ad" in held:
        busy.append((held.pop("ad") - 0.3, rt + 1.0))
for at in held.values():
    busy.append((at - 0.3, 1e9))
def stage_at(t):
    s = 1  # the treatment opens on stage 1
    for at, k in stage_on:
        if at <= t:
            s = k
    return s
rows = [l.split() for l in open(samples)]
rows = [(float(r[0]) - start, float(r[1])) for r in rows if len(r) == 2 and r[1] != "-"]
# The window opens a moment after the program starts; its clock starts with its first frame.
offset = 0.5
spent, time = {}, {}
for (t0, k0), (t1, k1) in zip(rows, rows[1:]):
    a, b = t0 - offset, t1 - offset
    if any(x < b and a < y for x, y in busy):
        continue
    s = stage_at(a)
    if s is None or s != stage_at(b) or str(s) not in wanted:
        continue
    spent[s] = spent.get(s, 0.0) + (k1 - k0) / hz
    time[s] = time.get(s, 0.0) + (b - a)
for s in sorted(spent):
    print("| stage %d, left alone (%.0f s of it) | %.1f %% |" % (s, time[s], spent[s] * 100 / time[s]))
EOF
}

echo
echo "| screen, 1280 x 720 window | share of one core |"
echo "| --- | --- |"
run_screen "logo" --scene 0-Logo
run_screen "title (tap to start)" --scene 0-EmptyScene
run_screen "pre-loading" --scene 1-PreLoading
run_screen "main menu" --scene 2-MainMenu
run_screen "loading" --scene 3-Loading
run_screen "patient selection" --scene 4-CharacterSelection
run_screen "patient detail" --scene 5-PatientDetail
run_screen "end screen" --scene 7-EndScene
run_screen "treatment, untouched (stage 1)" --scene 6-MainGame
run_stages microscope 123456
run_stages blood-group 7
