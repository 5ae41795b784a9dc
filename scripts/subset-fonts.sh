#!/usr/bin/env bash
# Makes the fonts of the languages DejaVu Sans does not draw (Arabic, Hindi, Chinese) from
# Debian's Noto fonts, cut down to the characters of their catalogues (scripts/subset-fonts.py),
# into assets/fonts/. A developer's step after a catalogue changes: the cut fonts are committed,
# so neither the build nor the tests need the large Noto packages. Works as root or with sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(fonts-noto-core fonts-noto-cjk python3-fonttools)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  bash scripts/as-root.sh apt-get update
  bash scripts/as-root.sh apt-get install -y --no-install-recommends "${missing[@]}"
fi
/usr/bin/python3 scripts/subset-fonts.py .
# Their licence (the SIL Open Font License), as Debian ships it, beside them.
cat /usr/share/doc/fonts-noto-core/copyright /usr/share/doc/fonts-noto-cjk/copyright \
  > assets/fonts/LICENSE-Noto.txt
