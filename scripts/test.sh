#!/usr/bin/env bash
# Installs what is missing, checks the C++ format, builds every target with sanitizers and
# warnings as errors, and runs every test. It is deterministic: nothing random whose outcome could
# differ between two runs of the same commit (the fuzz corpora are replayed as tests, the monkey
# and the kill-9 run use fixed seeds); the random searches are the deep checks (scripts/fuzz.sh,
# scripts/soak.sh, a large scripts/kill9.sh). It uses the cores there are.
# Usage: bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

started=$(date +%s)
bash scripts/install-deps.sh
bash scripts/check-format.sh

jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset ci
cmake --build --preset ci -j "$jobs"
# Xvfb is installed above, so the window tests must run rather than skip.
PC_REQUIRE_WINDOW_TESTS=1 ctest --preset ci -j "$jobs" --timeout 600
# The store survives SIGKILL during its saves and at other moments: a fixed seed and count.
bash scripts/kill9.sh 25 --seed 20261225
echo "test: passed in $(( $(date +%s) - started )) s on $jobs cores"
