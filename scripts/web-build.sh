#!/usr/bin/env bash
# Builds the page into build/web/ (static files only): the libraries it links, from Debian's
# sources, once (build/web-deps), then the game for WebAssembly with as many jobs as there are
# cores (PC_JOBS overrides). Prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
export NODE_PATH=/usr/share/nodejs
jobs=${PC_JOBS:-$(nproc)}
PC_JOBS=$jobs bash scripts/web-deps.sh build/web-deps
[ -f build/web-build/CMakeCache.txt ] || cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
echo "web-build: build/web/ is ready ($(( $(date +%s) - start )) s)"
