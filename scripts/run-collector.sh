#!/usr/bin/env bash
# Builds the studio's collector (release) and runs it; every argument goes to the collector, for
# example: bash scripts/run-collector.sh --db "host=/var/run/postgresql dbname=pocket_clinic"
# (collector/README.md has the rest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release --target pocket-clinic-collector >/dev/null
exec build/release/collector/pocket-clinic-collector "$@"
