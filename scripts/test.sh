#!/usr/bin/env bash
# Installs what is missing, checks the C++ format, builds every target with sanitizers and
# warnings as errors, and runs every test: the desktop's, the kill-9 run, and the page's in headless
# Chromium. It is deterministic: nothing random whose outcome could differ between two runs of the
# same commit (the fuzz corpora are replayed as tests, the monkey and the kill-9 run use fixed
# seeds); the random searches are the deep checks (scripts/fuzz.sh, scripts/soak.sh, a large
# scripts/kill9.sh). It uses the cores there are.
# Usage: bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

started=$(date +%s)
bash scripts/install-deps.sh
bash scripts/install-web-deps.sh
bash scripts/check-format.sh

jobs=$(nproc 2>/dev/null || echo 2)
background=()
# The tests run with a temporary folder of their own ($TMPDIR below), which must be empty again
# when they are done: every test removes what it made there, passed or failed. A run that stops
# with something left there keeps it (a failed kill-9 run's data, say) and names the folder.
test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/pocket-clinic-tests.XXXXXX")
# The collector's tests run their database server as an unprivileged user when run as root: it
# must be able to reach its folder in here.
chmod 755 "$test_tmp"
finish() {
  # Each background part runs in a process group of its own, so a stop takes its children with it.
  for p in "${background[@]}"; do kill -- "-$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rmdir "$test_tmp" 2>/dev/null || echo "test: what the tests left is kept in $test_tmp"
}
trap finish EXIT

cmake --preset ci
cmake --build --preset ci -j "$jobs"

# The page is built for WebAssembly while the desktop tests run, at a lower priority: those tests
# wait on servers, windows and each other part of the time, and the page's compile fills it.
mkdir -p build
setsid nice -n 10 bash scripts/web-build.sh >build/web-build.log 2>&1 &
background+=($!)
web_build=$!
# Xvfb is installed above, so the window tests must run rather than skip.
TMPDIR="$test_tmp" PC_REQUIRE_WINDOW_TESTS=1 ctest --preset ci -j "$jobs" --timeout 600
if ! wait "$web_build"; then
  tail -n 60 build/web-build.log
  echo "test: the page's build failed (all of it in build/web-build.log)"
  exit 1
fi
tail -n 1 build/web-build.log

# The page's tests in headless Chromium, against loopback servers of their own, compared with the
# desktop program just built: the two played at the speed of play (half a minute each of waiting on
# the game's own clock) and the table of crafted addresses (each waiting for the data folder's
# writes) beside the others. Beside them too, the store survives SIGKILL during its saves
# and at other moments (a fixed seed and count).
browser_test=(env TMPDIR="$test_tmp" /usr/bin/python3 tests/browser/browser_test.py --site build/web
  --program build/ci/app/pocket-clinic)
first_half=test_reload_keeps_the_game,test_addresses_keep_nothing,test_back_gesture_and_hidden
setsid "${browser_test[@]}" -k "$first_half" >build/browser-test-1.log 2>&1 &
background+=($!)
browser_1=$!
setsid "${browser_test[@]}" --skip "$first_half" >build/browser-test-2.log 2>&1 &
background+=($!)
browser_2=$!
TMPDIR="$test_tmp" bash scripts/kill9.sh 25 --seed 20261225
browser_status=0
wait "$browser_1" || browser_status=1
wait "$browser_2" || browser_status=1
cat build/browser-test-1.log build/browser-test-2.log
if [ "$browser_status" -ne 0 ]; then
  echo "test: the page's tests failed"
  exit 1
fi
left=$(find "$test_tmp" -mindepth 1 -maxdepth 1 | sort)
if [ -n "$left" ]; then
  echo "test: the tests left these in the temporary folder:"
  echo "$left"
  exit 1
fi
echo "test: passed in $(( $(date +%s) - started )) s on $jobs cores"
