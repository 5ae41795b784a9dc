#!/usr/bin/env bash
# Installs what is missing, checks the C++ format, builds every target with sanitizers and
# warnings as errors, and runs every test. Usage: bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh

jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] && jobs=2

cmake --preset ci
cmake --build --preset ci -j "$jobs"
# Xvfb is installed above, so the window tests must run rather than skip.
PC_REQUIRE_WINDOW_TESTS=1 ctest --preset ci -j "$jobs" --timeout 600
# The store survives SIGKILL at random moments, most of them inside a save.
bash scripts/kill9.sh 100
# Every parser of outside input under the fuzzer for a minute each, with leak checks.
bash scripts/fuzz.sh 60
