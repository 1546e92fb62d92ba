#!/usr/bin/env python3
"""Lists the words of a lines file that the Russian voice has to guess: words missing from its
dictionary and without a stress mark in voice_stress.json, each with the sounds it makes of
them (a stressed vowel is doubled: "aa", "oo"). A word it stresses wrongly goes into
voice_stress.json with '+' before the stressed vowel.

Usage: voice_words.py LINES.json [--flat]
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


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        data = json.load(f)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "voice_stress.json"), encoding="utf-8") as f:
        stress = {k for k in json.load(f) if not k.startswith("_")}
    known = set()
    with open(DICT, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r'\("([^"]+)"', line)
            if m:
                known.add(m.group(1))
    words = set()
    for line in voice_split.lines_of(data, "--flat" in sys.argv):
        for t in (line["text"], line.get("bleep") or ""):
            words.update(w.lower() for w in voice_split.WORD.findall(t))
    guessed = sorted(w for w in words if w not in stress and w not in known and w.replace("ё", "е") not in known)
    with tempfile.NamedTemporaryFile("w", suffix=".scm", delete=False, encoding="utf-8") as f:
        f.write("(voice_msu_ru_nsh_clunits)\n")
        for w in guessed:
            f.write(f'(set! u (Utterance Text "{w}"))(utt.synth u)(format t "{w}|")'
                    '(mapcar (lambda (s) (format t "%s " (item.name s))) (utt.relation.items u (quote Segment)))'
                    '(format t "\\n")\n')
        script = f.name
    out = subprocess.run(["festival", "-b", script], stdout=subprocess.PIPE, text=True).stdout
    os.remove(script)
    print(out, end="")
    print(f"voice_words: {len(guessed)} of {len(words)} words are guessed")


if __name__ == "__main__":
    main()
