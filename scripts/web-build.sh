#!/usr/bin/env bash
# Builds the page into build/web/ (static files only): the libraries it links, from Debian's
# sources, once per machine (kept in the user's cache folder, below), then the game for
# WebAssembly with as many jobs as there are cores (PC_JOBS overrides). Prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
export NODE_PATH=/usr/share/nodejs
jobs=${PC_JOBS:-$(nproc)}
# The libraries are built once per machine and kept in the user's cache folder, under the hash of
# the script that builds them and the configuration it uses (PC_WEB_DEPS overrides the place).
recipe=$(cat scripts/web-deps.sh web/deps/* | sha256sum | cut -c1-12)
deps=${PC_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/pocket-clinic/web-deps-$recipe}
PC_JOBS=$jobs bash scripts/web-deps.sh "$deps"
if [ ! -f build/web-build/CMakeCache.txt ]; then
  cmake --preset web -DPC_WEB_DEPS="$deps" >/dev/null
else
  cmake build/web-build -DPC_WEB_DEPS="$deps" >/dev/null
fi
cmake --build --preset web -j "$jobs"
echo "web-build: build/web/ is ready ($(( $(date +%s) - start )) s)"
