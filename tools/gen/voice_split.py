#!/usr/bin/env python3
"""Splits a file of voice lines into one recipe per line, for the voice generator.

Run at configure time. For every line it writes <out>/<id>.json, the whole recipe of that
line's recordings (the texts as spoken, with stress marks, the speaker's voice, which swear
words the starred take beeps), and rewrites the file only when the recipe changed, so the
build regenerates just the lines that changed. Prints a CMake list of "id|variants" entries,
variants being "p" (plain) plus "b" (a softened take, the line has `bleep`) and "s" (a starred
take for film censoring, the text holds a listed swear word).

Reads a lines file (event -> array of lines, as the voice director does) or, with --flat, any
JSON whose line objects (`id` + `text`) sit anywhere inside it; an encounters file (a list
under `encounters`) also voices each answer and gives each line its speaker's voice; an
evening entry's spoken household remark (`bg` with `bg_voice`) becomes one more line, `<id>_bg`.

Usage: voice_split.py --lines F --stars F --stress F --out DIR [--flat]
"""
import argparse
import json
import os
import re
import sys

# Voices by speaker, made from the one recorded Russian speaker (a man at about 128 Hz): `f0`
# multiplies his pitch and `formant` his vocal tract (a child's and a woman's are shorter), so
# a boy is not just a man sped up; `tempo`, an optional tremolo (speed Hz, depth %) for the old
# and a tone colour (sox bass and treble gains in dB) set them further apart. The men stand at
# least two semitones from one another. A speaker not listed is a neighbour.
VOICES = {
    "hero":     {"f0": 1.9, "formant": 1.25, "tempo": 1.12, "color": [0, 2]},        # Серёга, eleven
    "vitka":    {"f0": 2.1, "formant": 1.28, "tempo": 1.18, "color": [-2, 3]},       # a younger boy
    "mama":     {"f0": 1.72, "formant": 1.15, "tempo": 1.04, "color": [-2, 2]},
    "babka":    {"f0": 1.55, "formant": 1.12, "tempo": 1.0, "tremolo": [5.5, 10], "color": [-3, -2]},
    "kiosk":    {"f0": 1.32, "formant": 1.12, "tempo": 1.06, "color": [2, 1]},       # тётя Зина
    "grandpa":  {"f0": 1.12, "formant": 0.97, "tempo": 0.96, "tremolo": [4.5, 9], "color": [3, -3]},
    "tolya":    {"f0": 1.09, "formant": 0.99, "tempo": 1.06, "color": [3, 0]},
    "owner":    {"f0": 0.86, "formant": 1.0, "tempo": 1.10, "color": [1, 2]},        # дядя Паша
    "papa":     {"f0": 0.78, "formant": 0.95, "tempo": 1.0, "color": [4, -1]},
    "watchman": {"f0": 0.61, "formant": 0.92, "tempo": 1.0, "color": [5, -3]},
    "npc":      {"f0": 1.34, "formant": 1.02, "tempo": 1.0},
    "tv":       {"f0": 0.9, "formant": 0.97, "tempo": 0.98, "color": [-6, 4]},        # the announcer, thin
    "radio":    {"f0": 1.6, "formant": 1.14, "tempo": 1.0, "color": [-8, 5]},
}
WORD = re.compile(r"[А-Яа-яЁё]+")


def encounter_lines(records):
    """The lines of an encounters file: a neighbour's lines take the record's `voice`, the
    hero's (`who` hero, every greeting) and each answer ("<record>_c_<choice>") the hero's.
    A choice's softened text is spoken as given; only its plain text drops a bracketed price."""
    for rec in records:
        if not isinstance(rec, dict) or not isinstance(rec.get("id"), str):
            continue
        voice = rec.get("voice") if isinstance(rec.get("voice"), str) else "npc"
        for choice in rec.get("choices") or []:
            if isinstance(choice, dict) and isinstance(choice.get("text"), str) and choice["text"]:
                cid = choice.get("id") if isinstance(choice.get("id"), str) else ""
                # The price in brackets is for the eye: the hero only says what he asks for.
                said = re.sub(r"\s*\([^)]*\)", "", choice["text"]).strip() or choice["text"]
                yield dict(choice, id=f"{rec['id']}_c_{cid}", text=said, voice="hero")
        stack = [(k, v) for k, v in rec.items() if k != "choices"]
        while stack:
            key, node = stack.pop(0)
            if isinstance(node, dict):
                if isinstance(node.get("id"), str) and isinstance(node.get("text"), str) and node["text"]:
                    hero = node.get("who") == "hero" or key == "greets"
                    yield dict(node, voice="hero" if hero else voice)
                stack.extend((key, v) for v in node.values())
            elif isinstance(node, list):
                stack.extend((key, v) for v in node)


def lines_of(data, flat):
    if flat and isinstance(data, dict) and isinstance(data.get("encounters"), list):
        yield from encounter_lines(data["encounters"])
        return
    if not flat:
        for pool in data.values() if isinstance(data, dict) else []:
            if isinstance(pool, list):
                for item in pool:
                    if isinstance(item, dict) and item.get("id") and item.get("text"):
                        yield item
        return
    stack = [data]
    while stack:
        node = stack.pop(0)
        if isinstance(node, dict):
            if isinstance(node.get("id"), str) and isinstance(node.get("text"), str) and node["text"]:
                yield node
                remark = background_remark(node)
                if remark:
                    yield remark
            stack.extend(node.values())
        elif isinstance(node, list):
            stack.extend(node)


def background_remark(entry):
    """An evening entry's household remark as a line of its own, `<id>_bg`, when it is spoken
    (`bg` not empty and `bg_voice` naming the voice), else None."""
    bg, voice = entry.get("bg"), entry.get("bg_voice")
    if not (isinstance(bg, str) and bg and isinstance(voice, str) and voice):
        return None
    line = {"id": entry["id"] + "_bg", "text": bg, "speaker": voice}
    soft = entry.get("bg_bleep")
    if isinstance(soft, str) and soft and soft != bg:
        line["bleep"] = soft
    return line


def spoken(text, stress):
    """The text as the synthesiser should read it: known words get their stress marks."""
    return WORD.sub(lambda m: stress.get(m.group(0).lower(), m.group(0)), text)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lines", required=True)
    ap.add_argument("--stars", required=True)
    ap.add_argument("--stress", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--flat", action="store_true")
    a = ap.parse_args()
    with open(a.lines, encoding="utf-8") as f:
        data = json.load(f)
    with open(a.stars, encoding="utf-8") as f:
        stars = {k.lower() for k in json.load(f)}
    with open(a.stress, encoding="utf-8") as f:
        stress = {k: v for k, v in json.load(f).items() if not k.startswith("_")}
    os.makedirs(a.out, exist_ok=True)

    entries, seen = [], set()
    for line in lines_of(data, a.flat):
        lid = line["id"]
        if lid in seen or not re.fullmatch(r"[A-Za-z0-9_]+", lid):
            print(f"voice_split: skipping line id {lid!r} (repeated or not a file name)", file=sys.stderr)
            continue
        seen.add(lid)
        # An encounter's line names its voice in `voice` (its `speaker` is the name shown).
        speaker = line.get("voice") or line.get("speaker") or "hero"
        swears = sorted({w.lower() for w in WORD.findall(line["text"]) if w.lower() in stars})
        recipe = {
            "id": lid,
            "speaker": speaker if speaker in VOICES else "npc",
            "voice": VOICES.get(speaker, VOICES["npc"]),
            "say": spoken(line["text"], stress),
        }
        variants = "p"
        if isinstance(line.get("bleep"), str) and line["bleep"]:
            recipe["say_b"] = spoken(line["bleep"], stress)
            variants += "b"
        if swears:
            recipe["beep"] = swears
            variants += "s"
        write_if_changed(os.path.join(a.out, lid + ".json"),
                         json.dumps(recipe, ensure_ascii=False, sort_keys=True, indent=1) + "\n")
        entries.append(f"{lid}|{variants}")
    for name in os.listdir(a.out):  # recipes of lines that are gone
        if name.endswith(".json") and name[:-5] not in seen:
            os.remove(os.path.join(a.out, name))
    print(";".join(entries), end="")


if __name__ == "__main__":
    main()
