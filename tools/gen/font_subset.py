#!/usr/bin/env python3
"""Cuts a TrueType font down to the glyphs the game draws: Latin, Latin-1, Cyrillic (with Ё/ё),
the common punctuation and signs, and every other character found in the given text files
(the data and the code's own strings). Hinting goes (stb_truetype does not use it); kerning stays.

  font_subset.py SRC DST TEXT_FILE...

Without fontTools (Debian's python3-fonttools) the font is copied whole, with a note.
"""
import shutil
import sys

RANGES = [
    (0x0020, 0x007E),  # Basic Latin
    (0x00A0, 0x00FF),  # Latin-1: « » ° × ·
    (0x0400, 0x045F),  # Cyrillic, Ё and ё among them
    (0x2010, 0x2027),  # dashes, quotes „ “ ”, bullet, ellipsis
    (0x2030, 0x203A),  # per mille, primes, ‹ ›
    (0x2116, 0x2116),  # №
    (0x2190, 0x2193),  # arrows
    (0x2212, 0x2212),  # minus
    (0x25A0, 0x25CF),  # squares, triangles, circles
    (0x2605, 0x2606),  # stars
    (0xFFFD, 0xFFFD),  # the replacement character
]


def wanted(text_files):
    cps = set()
    for lo, hi in RANGES:
        cps.update(range(lo, hi + 1))
    for path in text_files:
        with open(path, encoding="utf-8", errors="ignore") as f:
            cps.update(ord(c) for c in f.read() if ord(c) >= 0x80)
    return sorted(cps)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    src, dst, texts = sys.argv[1], sys.argv[2], sys.argv[3:]
    try:
        from fontTools import subset
        from fontTools.ttLib import TTFont
    except ImportError:
        print(f"font_subset: no fontTools; {dst} is the whole font", file=sys.stderr)
        shutil.copyfile(src, dst)
        return
    options = subset.Options()
    options.hinting = False
    options.glyph_names = False
    options.notdef_outline = True
    options.recommended_glyphs = True
    options.layout_features = ["kern"]
    options.drop_tables = [t for t in options.drop_tables if t != "kern"] + ["MATH", "FFTM"]
    font = TTFont(src, recalcTimestamp=False)  # the same bytes every build
    subsetter = subset.Subsetter(options=options)
    subsetter.populate(unicodes=wanted(texts))
    subsetter.subset(font)
    tmp = dst + ".tmp"
    font.save(tmp)
    shutil.move(tmp, dst)


if __name__ == "__main__":
    main()
