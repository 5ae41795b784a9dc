#!/usr/bin/env python3
"""Cuts a font down to the characters the game can show, for the page: printable ASCII (numbers,
names and any text of the game built at run time) and every other character in a string of the
game's sources (src/) and of its settings file. Run by the page's build; needs pyftsubset (Debian
package fonttools).

    font-subset.py FONT OUT SOURCE-FOLDER SETTINGS
"""
import os
import re
import subprocess
import sys

STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def shown_characters(folder, settings):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    texts = []
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(root, name), encoding="utf-8") as f:
                    texts += STRING.findall(f.read())
    with open(settings, encoding="utf-8") as f:
        texts.append(f.read())
    for text in texts:
        chars.update(c for c in text if c.isprintable())
    return sorted(chars)


def main():
    font, out, folder, settings = sys.argv[1:5]
    unicodes = ",".join("U+%04X" % ord(c) for c in shown_characters(folder, settings))
    # The outlines, hinting and kerning of the characters kept are the font's own, so the page
    # draws them exactly as the desktop does with the whole font. The names kept are the font's
    # first ones (its copyright, family and version); its licence is served beside the page.
    subprocess.run(["pyftsubset", font, "--unicodes=" + unicodes, "--output-file=" + out,
                    "--notdef-outline", "--drop-tables+=MATH,FFTM"], check=True)


if __name__ == "__main__":
    main()
