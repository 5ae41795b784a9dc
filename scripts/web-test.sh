#!/usr/bin/env bash
# The page's tests in headless Chromium: installs what they need, builds the page into build/web/
# (scripts/web-build.sh) and runs tests/browser against a loopback server of their own.
#
#   bash scripts/web-test.sh [DESKTOP-PROGRAM]
#
# With the desktop program of the same sources (for example build/ci/app/pocket-clinic), the
# whole round's trace and a fixed moment's picture are also compared with its own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-web-deps.sh
bash scripts/web-build.sh
args=(--site build/web)
if [ -n "${1:-}" ]; then
  args+=(--program "$1")
fi
exec /usr/bin/python3 tests/browser/browser_test.py "${args[@]}"
