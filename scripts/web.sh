#!/usr/bin/env bash
# Plays the game in a browser: installs what the page's build needs, builds it into build/web/
# and serves that folder on http://127.0.0.1:8080/ until stopped (Ctrl+C).
#
#   bash scripts/web.sh            build and serve
#   bash scripts/web.sh --build    build only
#   PC_WEB_PORT=8000 bash scripts/web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-web-deps.sh
bash scripts/web-build.sh
[ "${1:-}" = "--build" ] && exit 0
port=${PC_WEB_PORT:-8080}
exec python3 scripts/web-serve.py --port "$port" build/web
