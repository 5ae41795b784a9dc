#!/usr/bin/env python3
"""Cuts Debian's Noto fonts down to the characters each language's catalogue uses, plus printable
ASCII (numbers, names and the texts built at run time), into assets/fonts/: one font a script
that DejaVu Sans does not draw. A script's font without Latin letters gets Noto Sans's Latin
merged in, so a blood group "A" or a number inside Arabic or Hindi words is drawn too. Run by
scripts/subset-fonts.sh after a catalogue changes; needs fontTools (Debian's python3-fonttools).

    subset-fonts.py REPO
"""
import os
import re
import subprocess
import sys
import tempfile

NOTO = "/usr/share/fonts/truetype/noto"
CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
# The font of each language that DejaVu Sans cannot draw: (output, source, font number in a
# collection, whether Noto Sans's Latin is merged in).
FONTS = {
    "ar": ("NotoSansArabic-Game.ttf", NOTO + "/NotoSansArabic-Regular.ttf", None, True),
    "hi": ("NotoSansDevanagari-Game.ttf", NOTO + "/NotoSansDevanagari-Regular.ttf", None, True),
    "zh_CN": ("NotoSansSC-Game.otf", CJK, 2, False),
}
# Each language's own name, as the settings panel's language button shows it in that language's
# font (services/Language.h).
OWN_NAMES = {"ar": "العربية", "hi": "हिन्दी", "zh_CN": "简体中文"}
MSGSTR = re.compile(r'^msgstr(?:\[\d\])? "(.*)"$', re.M)


def catalogue_characters(po):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    with open(po, encoding="utf-8") as f:
        for text in MSGSTR.findall(f.read()):
            chars.update(c for c in text.encode().decode("unicode_escape").encode("latin-1")
                         .decode("utf-8") if c.isprintable())
    return sorted(chars)


def subset(source, out, unicodes, number=None):
    args = ["pyftsubset", source, "--unicodes=" + unicodes, "--output-file=" + out,
            "--notdef-outline", "--layout-features=*", "--no-hinting", "--desubroutinize", "--drop-tables+=MATH,FFTM"]
    if number is not None:
        args.append("--font-number=%d" % number)
    subprocess.run(args, check=True)


def main():
    repo = sys.argv[1]
    for language, (name, source, number, latin) in FONTS.items():
        chars = sorted(set(catalogue_characters(os.path.join(repo, "po", language + ".po")))
                       | set(OWN_NAMES[language]))
        unicodes = ",".join("U+%04X" % ord(c) for c in chars)
        out = os.path.join(repo, "assets", "fonts", name)
        if not latin:
            subset(source, out, unicodes, number)
            continue
        with tempfile.TemporaryDirectory() as tmp:
            script, ascii_part = os.path.join(tmp, "script.ttf"), os.path.join(tmp, "latin.ttf")
            subset(source, script, unicodes)
            # The Latin half: only what the script's font lacks.
            from fontTools.ttLib import TTFont
            have = set(TTFont(script).getBestCmap())
            rest = [c for c in chars if ord(c) not in have]
            if not rest:
                os.replace(script, out)
                continue
            subset(NOTO + "/NotoSans-Regular.ttf", ascii_part,
                   ",".join("U+%04X" % ord(c) for c in rest))
            subprocess.run(["pyftmerge", "--output-file=" + out, script, ascii_part], check=True)
        print(name, os.path.getsize(out), "bytes")


if __name__ == "__main__":
    main()
