#!/usr/bin/env bash
# Runs a package command as root for the install scripts: as it is when root already, otherwise
# through sudo. Either way apt and dpkg run with DEBIAN_FRONTEND=noninteractive, set by env on
# the root side: sudo resets the caller's environment, so a variable set before sudo never
# reaches apt, whose configuration scripts then try the interactive front ends one by one.
# Usage: bash scripts/as-root.sh apt-get install -y PACKAGE...
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then
  exec env DEBIAN_FRONTEND=noninteractive "$@"
fi
if ! command -v sudo >/dev/null 2>&1; then
  echo "as-root: '$*' must run as root: run this command as root, or install sudo and give" \
    "$(id -un) the right to use it" >&2
  exit 1
fi
exec sudo env DEBIAN_FRONTEND=noninteractive "$@"
