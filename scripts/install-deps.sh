#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the window, the format check and the Debian
# package need (clang with libFuzzer for the fuzz build, lld to link the test build, xdotool for
# window tests that move the mouse, the desktop's checkers for the installed desktop entry and
# metainfo), only those missing.
# Works as root or as a user with sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libstb-dev
  libspdlog-dev libfmt-dev libcli11-dev libcpp-httplib-dev
  postgresql libpq-dev
  xvfb xauth xdotool
  clang libclang-rt-14-dev lld
  clang-format dpkg-dev
  desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
