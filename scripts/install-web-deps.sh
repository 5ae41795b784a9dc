#!/usr/bin/env bash
# Installs the Debian packages the page's build and its browser tests need, only those missing:
# emscripten (the compiler), binaryen (its optimiser, wasm-opt), fonttools (to cut the page's font
# down to the characters the game shows), gettext (msgfmt, to compile the catalogues the page
# carries), dpkg-dev (to unpack the libraries' Debian sources), and
# Chromium with its WebDriver and Python's Selenium to drive it headless, and Chromium's sandbox
# helper, which it needs to start as a normal user where the kernel gives no user namespaces.
# Works as root or as a user with sudo (scripts/as-root.sh).
set -euo pipefail

packages=(emscripten binaryen fonttools gettext dpkg-dev cmake ninja-build python3 chromium chromium-driver
  chromium-sandbox python3-selenium)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
bash "$(dirname "$0")/as-root.sh" apt-get update
bash "$(dirname "$0")/as-root.sh" apt-get install -y --no-install-recommends "${missing[@]}"
