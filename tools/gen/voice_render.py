#!/usr/bin/env python3
"""Records one voice line from its recipe (written by voice_split.py): Ogg Vorbis, mono.

The text is spoken by Festival's Russian voice (festvox-ru), or by espeak-ng when Festival is
missing; rubberband and sox give the speaker his pitch, vocal tract and tempo, trim the silence
around the words and even the level; a starred take's beeps go in after that, at the speech's
level; oggenc encodes with a serial drawn from the line id, so the bytes repeat (a take whose
encoding would clip is encoded again a little quieter).
Takes: --plain (the line's text), --bleeped (its softened text, `say_b`), --starred (the
plain take with a beep over each swear word, for film censoring).

Usage: voice_render.py --recipe R --tmp DIR --plain OUT [--bleeped OUT] [--starred OUT]
"""
import argparse
import json
import math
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
RATE = 16000        # Festival's rate, kept to the end
SHORT_WORDS = 4     # an exclamation of at most this many words keeps no pauses at its commas
BEEP_FADE_SEC = 0.008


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
    s = re.sub(r"\s+", " ", s).strip()
    return re.sub(r"[^.!?]+!", short_exclamation, s)


def short_exclamation(m):
    """An exclamation of a few words is said in one breath: its commas make no pauses."""
    said = m.group(0)
    if len(re.findall(r"[А-Яа-яЁё+\-]+", said)) > SHORT_WORDS:
        return said
    return re.sub(r"\s*[,:;]\s*", " ", said)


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
    run(["sox", native, "-r", str(RATE), "-c", "1", "-b", "16", wav])  # Festival's rate
    length = float(run(["soxi", "-D", wav]).strip() or 0)
    tokens = [(m.group(0).lower(), m.start(), m.end()) for m in re.finditer(r"[А-Яа-яЁё]+", plain)]
    n = max(1, len(plain))
    return [(w, length * a / n, length * b / n) for w, a, b in tokens]


def synth(text, wav, tmp):
    if shutil.which("festival"):
        return synth_festival(text, wav, tmp)
    return synth_espeak(text, wav)


def voice_effects(voice):
    """sox effects after the formant-keeping shift: the vocal tract, tempo, colour, level."""
    fx = ["pitch", f"{1200 * math.log2(voice.get('formant', 1.0)):.1f}", "tempo", "-s", str(voice.get("tempo", 1.0))]
    if "tremolo" in voice:
        fx += ["tremolo"] + [str(v) for v in voice["tremolo"]]
    if "color" in voice:
        bass, treble = voice["color"]
        fx += ["bass", str(bass), "treble", str(treble)]
    # Level the takes alike, then soften the cut ends so nothing clicks.
    fx += ["highpass", "90", "gain", "-n", "-3", "fade", "t", "0.01", "0", "0.04"]
    return fx


def voiced(raw, start, end, voice, wav, tmp):
    """raw[start:end] -> wav in the speaker's voice. The pitch moves in two steps: rubberband
    shifts it keeping the formants, then sox's pitch moves both, which is the shorter tract."""
    cut = os.path.join(tmp, "cut.wav")
    run(["sox", raw, "-r", str(RATE), "-c", "1", "-b", "16", cut, "trim", f"{start:.4f}", f"={end:.4f}"])
    keep = voice.get("f0", 1.0) / voice.get("formant", 1.0)
    src = cut
    if abs(keep - 1.0) > 1e-3 and shutil.which("rubberband"):
        src = os.path.join(tmp, "shifted.wav")
        run(["rubberband", "-q", "-3", "-F", "-f", f"{keep:.4f}", cut, src])
    elif abs(keep - 1.0) > 1e-3:  # without rubberband the tract moves with the pitch
        voice = dict(voice, formant=voice.get("f0", 1.0))
    run(["sox", src, "-b", "16", wav] + voice_effects(voice))


def level_db(wav):
    """The take's RMS level in dBFS over its louder half (the words, not the gaps)."""
    out = subprocess.run(["sox", wav, "-n", "stats", "-w", "0.05"], stderr=subprocess.PIPE, text=True).stderr
    for line in out.splitlines():
        if line.startswith("RMS Pk dB"):
            pk = float(line.split()[-1])
        if line.startswith("RMS lev dB"):
            lev = float(line.split()[-1])
    return (pk + lev) / 2


def beeped(wav, words, start, tempo, beep, out_wav, tmp):
    """Lays a BEEP_HZ tone over each listed word of the voiced take, at the level of the
    speech, after the voice's effects so the tone keeps its pitch."""
    length = float(run(["soxi", "-D", wav]).strip() or 0)
    spans = []
    for w, a, b in words:
        if w in beep:
            a, b = max(0.0, (a - start) / tempo), min(length, (b - start) / tempo)
            if b - a > 0.02 and (not spans or a >= spans[-1][1]):
                spans.append((a, b))
    if not spans:
        shutil.copy(wav, out_wav)
        return
    # A sine's RMS is its amplitude / sqrt(2): the tone's amplitude for the speech's level.
    amp = min(0.7, math.sqrt(2) * 10 ** (level_db(wav) / 20))
    pieces, t = [], 0.0
    for i, (a, b) in enumerate(spans + [(length, length)]):
        if a > t:
            piece = os.path.join(tmp, f"piece_{i}.wav")
            run(["sox", wav, piece, "trim", f"{t:.4f}", f"={a:.4f}", "fade", "t", str(BEEP_FADE_SEC), "0",
                 str(BEEP_FADE_SEC)])
            pieces.append(piece)
        if b > a:
            tone = os.path.join(tmp, f"beep_{i}.wav")
            run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", tone, "synth", f"{b - a:.4f}",
                 "sine", str(BEEP_HZ), "vol", f"{amp:.4f}", "fade", "t", str(BEEP_FADE_SEC), "0", str(BEEP_FADE_SEC)])
            pieces.append(tone)
        t = b
    run(["sox"] + pieces + [out_wav])


def render(raw, words, voice, out, serial, tmp, beep=()):
    """raw -> out.ogg: trimmed to the words, in the speaker's voice, beeped where asked."""
    length = float(run(["soxi", "-D", raw]).strip() or 0)
    start = max(0.0, min((w[1] for w in words), default=0.0) - LEAD_SEC)
    end = min(length, max((w[2] for w in words), default=length) + TAIL_SEC)
    if end - start < 0.1:
        start, end = 0.0, length
    wav = os.path.join(tmp, "voiced.wav")
    voiced(raw, start, end, voice, wav, tmp)
    if beep:
        spliced = os.path.join(tmp, "spliced.wav")
        beeped(wav, words, start, voice.get("tempo", 1.0), beep, spliced, tmp)
        wav = spliced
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
