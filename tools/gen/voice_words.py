#!/usr/bin/env python3
"""The words of lines files that the Russian voice has to guess: words missing from its
dictionary and from voice_stress.json that have more than one vowel and no "ё" (those two it
always stresses right). A guessed stress is often wrong, so every such word belongs in
voice_stress.json, with '+' before the stressed vowel.

Without --check, prints each guessed word with the sounds the voice makes of it (a stressed
vowel is doubled: "aa", "oo"). With --check, lists the words still missing and exits 1 when
there are any (2 when the voice's dictionary is not installed).

Usage: voice_words.py [--check] LINES.json[:flat] [...]   (":flat" for encounters, evenings)
"""
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import voice_split  # noqa: E402

DICT = "/usr/share/festival/voices/russian/msu_ru_nsh_clunits/dict/msu_ru_nsh_dict.scm"
VOWELS = re.compile(r"[аеёиоуыэюя]")
MISSING_DICT = 2


def known_words(path=DICT):
    known = set()
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r'\("([^"]+)"', line)
            if m:
                known.add(m.group(1))
    return known


def guessed(files, stress, known):
    """Words of the files (texts and softened texts, lower case) whose stress the voice guesses."""
    words = set()
    for path in files:
        flat = path.endswith(":flat")
        with open(path[:-5] if flat else path, encoding="utf-8") as f:
            data = json.load(f)
        for line in voice_split.lines_of(data, flat):
            for t in (line["text"], line.get("bleep") or ""):
                words.update(w.lower() for w in voice_split.WORD.findall(t))
    return sorted(w for w in words
                  if w not in stress and w not in known and w.replace("ё", "е") not in known
                  and "ё" not in w and len(VOWELS.findall(w)) > 1)


def sounds(words):
    with tempfile.NamedTemporaryFile("w", suffix=".scm", delete=False, encoding="utf-8") as f:
        f.write("(voice_msu_ru_nsh_clunits)\n")
        for w in words:
            f.write(f'(set! u (Utterance Text "{w}"))(utt.synth u)(format t "{w}|")'
                    '(mapcar (lambda (s) (format t "%s " (item.name s))) (utt.relation.items u (quote Segment)))'
                    '(format t "\\n")\n')
        script = f.name
    out = subprocess.run(["festival", "-b", script], stdout=subprocess.PIPE, text=True).stdout
    os.remove(script)
    return out


def main():
    args = [a for a in sys.argv[1:] if a != "--check"]
    if not args:
        sys.exit(__doc__)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "voice_stress.json"), encoding="utf-8") as f:
        stress = {k for k in json.load(f) if not k.startswith("_")}
    if not os.path.exists(DICT):
        print(f"voice_words: no dictionary of the Russian voice at {DICT}")
        return MISSING_DICT
    words = guessed(args, stress, known_words())
    if "--check" in sys.argv:
        for w in words:
            print(f"voice_words: no stress for «{w}»: add it to voice_stress.json")
        print(f"voice_words: {len(words)} words without a stress")
        return 1 if words else 0
    print(sounds(words), end="")
    print(f"voice_words: {len(words)} words are guessed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
