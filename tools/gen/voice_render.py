#!/usr/bin/env python3
"""Records one voice line from its recipe (written by voice_split.py): Ogg Vorbis, mono.

The text is spoken by Festival's Russian voice (festvox-ru), or by espeak-ng when Festival is
missing; sox gives the speaker his pitch and tempo, trims the silence around the words and
evens the level; oggenc encodes with a serial drawn from the line id, so the bytes repeat (a
take whose encoding would clip is encoded again a little quieter).
Takes: --plain (the line's text), --bleeped (its softened text, `say_b`), --starred (the
plain take with a beep over each swear word, for film censoring).

Usage: voice_render.py --recipe R --tmp DIR --plain OUT [--bleeped OUT] [--starred OUT]
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import zlib

FESTIVAL_VOICE = "voice_msu_ru_nsh_clunits"
BEEP_HZ = 1000
LEAD_SEC = 0.04     # kept before the first word
TAIL_SEC = 0.10     # kept after the last word
QUALITY = "-1"      # oggenc -q: speech at 16 kHz stays clear at the lowest setting, a sixth smaller than 0
CLIP_DB = -0.1      # a decoded peak at or above this clips (audio_check's limit)


def run(cmd, **kw):
    if cmd[0] == "sox":
        cmd = ["sox", "-R"] + cmd[1:]  # repeatable dither: the same bytes every build
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)
    if r.returncode != 0:
        sys.exit(f"voice_render: {' '.join(cmd[:3])} failed: {r.stderr.strip()[:400]}")
    return r.stdout


def speakable(s):
    """Only what the Russian voice reads: letters, stress marks, plain punctuation; a dash
    becomes a comma's pause, quotes and the rest become blanks."""
    s = s.replace("—", ",").replace("–", ",").replace("…", "...")
    s = re.sub(r"[^А-Яа-яЁё+ .,!?:;\-]", " ", s)
    s = re.sub(r"(?<![А-Яа-яЁё+])-|-(?![А-Яа-яЁё+])", " ", s)  # a hyphen only inside a word
    s = re.sub(r"\s+([.,!?:;])", r"\1", s)                     # punctuation clings to its word
    s = re.sub(r"^[\s.,!?:;]+", "", s)
    return re.sub(r"\s+", " ", s).strip()


def synth_festival(text, wav, tmp):
    """Speaks `text` into `wav`; returns [(word, start, end)] in seconds of that file."""
    script = os.path.join(tmp, "say.scm")
    with open(script, "w", encoding="utf-8") as f:
        f.write(f"({FESTIVAL_VOICE})\n")
        f.write(f'(set! u (Utterance Text "{speakable(text)}"))\n(utt.synth u)\n')
        f.write(f'(utt.save.wave u "{wav}" (quote riff))\n')
        f.write('(mapcar (lambda (w) (format t "W|%s|%f|%f\\n" (item.name w)'
                ' (item.feat w "R:SylStructure.daughter1.daughter1.segment_start")'
                ' (item.feat w "R:SylStructure.daughtern.daughtern.end")))'
                ' (utt.relation.items u (quote Word)))\n')
    out = run(["festival", "-b", script])
    words = []
    for line in out.splitlines():
        parts = line.split("|")
        if len(parts) == 4 and parts[0] == "W":
            words.append((parts[1].replace("+", "").lower(), float(parts[2]), float(parts[3])))
    return words


def synth_espeak(text, wav):
    """The fallback voice; word times are estimated from the letters, as espeak gives none."""
    plain = speakable(text).replace("+", "")
    native = wav + ".espeak.wav"
    run(["espeak-ng", "-v", "ru", "-s", "150", "-w", native, plain])
    run(["sox", native, "-r", "16000", "-c", "1", "-b", "16", wav])  # Festival's rate, for the beeps
    length = float(run(["soxi", "-D", wav]).strip() or 0)
    tokens = [(m.group(0).lower(), m.start(), m.end()) for m in re.finditer(r"[А-Яа-яЁё]+", plain)]
    n = max(1, len(plain))
    return [(w, length * a / n, length * b / n) for w, a, b in tokens]


def synth(text, wav, tmp):
    if shutil.which("festival"):
        return synth_festival(text, wav, tmp)
    return synth_espeak(text, wav)


def voice_effects(voice):
    fx = ["pitch", str(voice.get("pitch", 0)), "tempo", "-s", str(voice.get("tempo", 1.0))]
    if "tremolo" in voice:
        fx += ["tremolo"] + [str(v) for v in voice["tremolo"]]
    if "color" in voice:
        bass, treble = voice["color"]
        fx += ["bass", str(bass), "treble", str(treble)]
    # Level the takes alike, then soften the cut ends so nothing clicks.
    fx += ["highpass", "90", "gain", "-n", "-3", "fade", "t", "0.01", "0", "0.04"]
    return fx


def render(raw, words, voice, out, serial, tmp, beep=()):
    """raw -> out.ogg: trimmed to the words, beeped where asked, in the speaker's voice."""
    length = float(run(["soxi", "-D", raw]).strip() or 0)
    start = max(0.0, min((w[1] for w in words), default=0.0) - LEAD_SEC)
    end = min(length, max((w[2] for w in words), default=length) + TAIL_SEC)
    if end - start < 0.1:
        start, end = 0.0, length
    pieces, t = [], start
    for i, (w, a, b) in enumerate(words):
        if w not in beep or b <= t:
            continue
        a = max(a, t)
        if a > t:
            piece = os.path.join(tmp, f"piece_{i}.wav")
            run(["sox", raw, piece, "trim", f"{t:.4f}", f"={a:.4f}"])
            pieces.append(piece)
        tone = os.path.join(tmp, f"beep_{i}.wav")
        run(["sox", "-n", "-r", "16000", "-c", "1", "-b", "16", tone, "synth", f"{b - a:.4f}",
             "sine", str(BEEP_HZ), "vol", "0.25", "fade", "t", "0.008", "0", "0.008"])
        pieces.append(tone)
        t = b
    spliced = raw
    if pieces:
        rest = os.path.join(tmp, "rest.wav")
        run(["sox", raw, rest, "trim", f"{t:.4f}", f"={end:.4f}"])
        spliced = os.path.join(tmp, "spliced.wav")
        run(["sox"] + pieces + [rest, spliced])
        start, end = 0.0, None
    wav = os.path.join(tmp, "voiced.wav")
    trim = ["trim", f"{start:.4f}"] + ([f"={end:.4f}"] if end is not None else [])
    run(["sox", spliced, "-r", "16000", "-c", "1", "-b", "16", wav] + trim + voice_effects(voice))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    encode(wav, out, serial, tmp)


def peak_db(path):
    """The file's sample peak in dBFS, as audio_check measures it."""
    r = subprocess.run(["sox", path, "-n", "stats"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    for line in r.stderr.splitlines():
        if line.startswith("Pk lev dB"):
            value = line.split()[-1]
            return -999.0 if "inf" in value else float(value)
    return -999.0


def encode(wav, out, serial, tmp):
    """Vorbis at a low setting can overshoot a peak the wave had just under full scale: such
    a take is encoded again half a decibel quieter, until it no longer clips."""
    src = wav
    for attempt in range(4):
        run(["oggenc", "-Q", "-q", QUALITY, "--serial", str(serial), "-o", out, src])
        if peak_db(out) < CLIP_DB:
            return
        quieter = os.path.join(tmp, f"quieter_{attempt}.wav")
        run(["sox", src, quieter, "gain", "-0.5"])
        src = quieter


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--recipe", required=True)
    ap.add_argument("--tmp", required=True)
    ap.add_argument("--plain", required=True)
    ap.add_argument("--bleeped")
    ap.add_argument("--starred")
    a = ap.parse_args()
    with open(a.recipe, encoding="utf-8") as f:
        r = json.load(f)
    tmp = os.path.join(a.tmp, r["id"])
    os.makedirs(tmp, exist_ok=True)
    serial = zlib.crc32(r["id"].encode()) & 0x7FFFFFFF
    voice = r.get("voice", {})

    raw = os.path.join(tmp, "plain_raw.wav")
    words = synth(r["say"], raw, tmp)
    render(raw, words, voice, a.plain, serial, tmp)
    if a.starred:
        render(raw, words, voice, a.starred, serial + 2, tmp, beep=set(r.get("beep", [])))
    if a.bleeped:
        raw_b = os.path.join(tmp, "bleep_raw.wav")
        words_b = synth(r.get("say_b", r["say"]), raw_b, tmp)
        render(raw_b, words_b, voice, a.bleeped, serial + 1, tmp)
    shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
