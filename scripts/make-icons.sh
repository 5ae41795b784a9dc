#!/usr/bin/env bash
# Draws the icon's PNGs (16 to 512 pixels) from packaging/icons/pocket-clinic.svg, after a change
# of the SVG; the PNGs are kept in the repository, so a build needs no SVG renderer. Needs
# rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" pocket-clinic.svg -o "pocket-clinic-$size.png"
done
echo "icons drawn: $(ls pocket-clinic-*.png | tr '\n' ' ')"
