#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the window, the format check and the Debian
# package need (clang with libFuzzer for the fuzz build, lld to link the test build, xdotool for
# window tests that move the mouse, the desktop's checkers for the installed desktop entry and
# metainfo, help2man for the manual page, lintian to check the package, and the DejaVu font the
# package takes from its own package, and gettext to compile the catalogues of words), only those
# missing.
# Works as root or as a user with sudo (scripts/as-root.sh).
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
  help2man lintian fonts-dejavu-core
  gettext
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

echo "Installing: ${missing[*]}"
bash "$(dirname "$0")/as-root.sh" apt-get update
bash "$(dirname "$0")/as-root.sh" apt-get install -y --no-install-recommends "${missing[@]}"
