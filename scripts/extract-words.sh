#!/usr/bin/env bash
# Extracts every text a player reads from the sources into po/pocket-clinic.pot, and merges it
# into each language's catalogue (po/<language>.po), keeping what is translated. Run after
# adding or changing a text; the test Catalogue.TemplateMatchesTheSources fails until it is run.
# Needs Debian's gettext (scripts/install-deps.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-po/pocket-clinic.pot}
# Tr(context, text), TrPlural(context, one, many, n), Said(context, text) and the patients'
# Marked(context, text) carry a context note; Pic(text) is a word on a picture.
git ls-files 'src/*.cpp' 'src/*.h' | LC_ALL=C sort |
  xgettext --from-code=UTF-8 --language=C++ -k --keyword=Tr:1c,2 --keyword=TrPlural:1c,2,3 \
    --keyword=Said:1c,2 --keyword=Marked:1c,2 \
    --keyword='Pic:1,"A word on a button or a picture: short, in capitals where the language has them."' \
    --add-comments=TRANSLATORS: --add-location=file --no-wrap --sort-by-file --omit-header \
    --package-name=pocket-clinic -f - -o "$out"
if [[ $# -eq 0 ]]; then
  for po in po/*.po; do
    [[ -e $po ]] || continue
    msgmerge --quiet --no-wrap --no-fuzzy-matching --update --backup=none "$po" "$out"
  done
fi
