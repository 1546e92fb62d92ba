#!/usr/bin/env python3
"""Listen-check of generated sounds by numbers: length, peak and loudness of every .ogg, and
with --recipes the voices themselves.

Flags a file that is silent (RMS below -45 dBFS), clipped (peak at or above -0.1 dBFS), stereo,
or of an odd length (voice lines 0.2 to 6 s, evening narration up to 10 s, one-shot effects
0.02 to 3 s, loops and the train 4 to 40 s).

With --recipes (the voice generator's recipe folders, build/release/tools/gen/voice/*), also:
- each speaker's median pitch (F0 by autocorrelation over a few of his plain takes) lies in his
  band, and every two speakers stand apart (the men by two semitones, the rest by one);
- each starred take's beeps sound at BEEP_HZ, at the level of the speech.

Prints one line per flagged file or speaker and a summary; exits 1 when any is flagged, 2 when
a folder is missing.

Usage: audio_check.py DIR [DIR...] [--recipes DIR...]
       (e.g. build/release/res/audio/sfx build/release/res/audio/vo build/release/res/audio/vo_beep
        --recipes build/release/tools/gen/voice/*)
"""
import array
import json
import math
import operator
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voice_render import BEEP_HZ  # noqa: E402

LONG = ("music_", "amb_", "train_")

# Median F0 of each speaker's takes, Hz: a boy of eleven speaks at about 230-280, a woman at
# about 190-230, an old one lower; the men below.
BANDS = {
    "hero": (220, 290), "vitka": (235, 320),
    "mama": (195, 250), "babka": (175, 235), "kiosk": (170, 230),
    "grandpa": (130, 180), "tolya": (115, 160), "owner": (100, 140), "papa": (88, 125), "watchman": (70, 110),
}
MEN = {"grandpa", "tolya", "owner", "papa", "watchman"}
MEN_APART_CENTS = 200
APART_CENTS = 100
SAMPLE = 8          # takes measured per speaker
PITCH_RATE = 8000   # F0 is measured at this rate: enough for 60-500 Hz
BEEP_RATE = 16000
BEEP_DB = 2.0       # a beep this close to the speech's level
VOWELS = re.compile(r"[аеёиоуыэюяАЕЁИОУЫЭЮЯ]")


def stats(path, extra=()):
    r = subprocess.run(["sox", path, "-n", "stats"] + list(extra), stderr=subprocess.PIPE,
                       stdout=subprocess.PIPE, text=True)
    out = {}
    for line in r.stderr.splitlines():
        parts = line.rsplit(None, 1)
        if len(parts) == 2:
            out[parts[0].strip()] = parts[1]
    chans = subprocess.run(["soxi", "-c", path], stdout=subprocess.PIPE, text=True).stdout.strip()
    return out, int(chans or 0)


def limits(path):
    name = os.path.basename(path)
    if "/vo" in path:
        return 0.2, (10.0 if name.startswith("eve_") else 6.0)
    if name.startswith(LONG):
        return 4.0, 40.0
    return 0.02, 3.0


def samples(path, rate):
    raw = subprocess.run(["sox", path, "-t", "raw", "-r", str(rate), "-c", "1", "-b", "16", "-e", "signed", "-"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    a = array.array("h")
    a.frombytes(raw[:len(raw) // 2 * 2])
    return a


def pitches(path, lo=60.0, hi=500.0):
    """F0 in Hz of each voiced 32 ms frame: the lag of the best normalised autocorrelation,
    the shortest near-best one (so not an octave low), refined between its neighbours."""
    x = samples(path, PITCH_RATE)
    w, hop = int(0.032 * PITCH_RATE), int(0.016 * PITCH_RATE)
    lmin, lmax = int(PITCH_RATE / hi), int(PITCH_RATE / lo)
    peak = max((abs(v) for v in x), default=0)
    out = []
    for s in range(0, len(x) - w - lmax, hop):
        f = x[s:s + w]
        e0 = sum(map(operator.mul, f, f))
        if e0 < (0.1 * peak) ** 2 * w:
            continue  # a pause or a breath
        r = []
        for lag in range(lmin, lmax + 1):
            g = x[s + lag:s + lag + w]
            el = sum(map(operator.mul, g, g))
            r.append(sum(map(operator.mul, f, g)) / math.sqrt(e0 * el) if el > 0 else 0.0)
        best = max(r)
        if best < 0.6:
            continue  # not voiced
        for i in range(1, len(r) - 1):
            if r[i] >= 0.9 * best and r[i] >= r[i - 1] and r[i] >= r[i + 1]:
                d = r[i - 1] - 2 * r[i] + r[i + 1]
                off = 0.5 * (r[i - 1] - r[i + 1]) / d if d < 0 else 0.0
                out.append(PITCH_RATE / (lmin + i + off))
                break
    return out


def level_db(path):
    """The speech's level: the mean of the RMS over the whole take and over its loudest 50 ms."""
    s, _ = stats(path, ["-w", "0.05"])
    return (float(s.get("RMS Pk dB", "-99")) + float(s.get("RMS lev dB", "-99"))) / 2


def beep_spans(path):
    """[(start s, end s, RMS dBFS)] of the runs of 20 ms frames that are mostly a BEEP_HZ tone."""
    x = samples(path, BEEP_RATE)
    n = int(0.02 * BEEP_RATE)
    c = 2 * math.cos(2 * math.pi * BEEP_HZ / BEEP_RATE)
    runs, cur = [], None
    for k in range(0, len(x) - n + 1, n):
        f = x[k:k + n]
        s1 = s2 = 0.0
        for v in f:  # Goertzel
            s1, s2 = v + c * s1 - s2, s1
        tone = (s1 * s1 + s2 * s2 - c * s1 * s2) * 2 / n
        energy = sum(map(operator.mul, f, f))
        if energy > 0 and tone >= 0.8 * energy:
            if cur is None:
                cur = [k, k + n, 0.0]
            cur[1] = k + n
            cur[2] += energy
        elif cur is not None:
            runs.append(cur)
            cur = None
    if cur is not None:
        runs.append(cur)
    return [(a / BEEP_RATE, b / BEEP_RATE, 10 * math.log10(e / (b - a) / 32768.0 ** 2)) for a, b, e in runs]


def read_recipes(dirs):
    recipes = {}
    for d in dirs:
        if not os.path.isdir(d):
            return None
        for name in sorted(os.listdir(d)):
            if name.endswith(".json"):
                with open(os.path.join(d, name), encoding="utf-8") as f:
                    r = json.load(f)
                recipes[r["id"]] = r
    return recipes


def check_voices(files, recipes):
    """Problems of the speakers' pitch and of the beeps, one text each; prints the figures."""
    plain = {os.path.basename(f)[:-4]: f for f in files if "/vo/" in f}
    starred = {os.path.basename(f)[:-4]: f for f in files if "/vo_beep/" in f}
    problems, medians = [], {}
    by_speaker = {}
    for lid, r in sorted(recipes.items()):
        if lid in plain and len(VOWELS.findall(r.get("say", ""))) >= 4:
            by_speaker.setdefault(r.get("speaker", "npc"), []).append(plain[lid])
    for speaker, paths in sorted(by_speaker.items()):
        f0 = [p for path in paths[:SAMPLE] for p in pitches(path)]
        if not f0:
            continue
        medians[speaker] = statistics.median(f0)
        band = BANDS.get(speaker)
        print(f"audio_check: {speaker} F0 median {medians[speaker]:.0f} Hz over {min(SAMPLE, len(paths))} takes")
        if band and not band[0] <= medians[speaker] <= band[1]:
            problems.append(f"{speaker}: F0 median {medians[speaker]:.0f} Hz outside {band[0]}..{band[1]}")
    people = sorted(s for s in medians if s in BANDS)
    for i, a in enumerate(people):
        for b in people[i + 1:]:
            cents = abs(1200 * math.log2(medians[a] / medians[b]))
            need = MEN_APART_CENTS if a in MEN and b in MEN else APART_CENTS
            if cents < need:
                problems.append(f"{a} and {b}: F0 only {cents:.0f} cents apart (at least {need})")
    for lid, path in sorted(starred.items()):
        spans = beep_spans(path)
        if not spans:
            problems.append(f"{path}: no beep at {BEEP_HZ} Hz")
            continue
        if lid in plain:
            speech = level_db(plain[lid])
            for a, b, db in spans:
                if abs(db - speech) > BEEP_DB:
                    problems.append(f"{path}: beep at {a:.2f} s is {db - speech:+.1f} dB off the speech")
    return problems


def main():
    args = sys.argv[1:]
    recipe_dirs = []
    if "--recipes" in args:
        at = args.index("--recipes")
        args, recipe_dirs = args[:at], args[at + 1:]
    files = []
    for d in args:
        if not os.path.isdir(d):
            print(f"audio_check: no folder {d}")
            return 2
        for root, _, names in os.walk(d):
            files += [os.path.join(root, n) for n in names if n.endswith(".ogg")]
    bad, total_bytes, total_sec = 0, 0, 0.0
    for f in sorted(files):
        s, chans = stats(f)
        length = float(s.get("Length s", 0))
        peak = float(s.get("Pk lev dB", "-inf").replace("-inf", "-999"))
        rms = float(s.get("RMS lev dB", "-inf").replace("-inf", "-999"))
        lo, hi = limits(f)
        why = []
        if rms < -45:
            why.append(f"silent (RMS {rms:.1f} dB)")
        if peak >= -0.1:
            why.append(f"clipped (peak {peak:.2f} dB)")
        if chans != 1:
            why.append(f"{chans} channels")
        if not lo <= length <= hi:
            why.append(f"length {length:.2f} s outside {lo}..{hi}")
        total_bytes += os.path.getsize(f)
        total_sec += length
        if why:
            bad += 1
            print(f"{f}: {', '.join(why)}")
    if recipe_dirs:
        recipes = read_recipes(recipe_dirs)
        if recipes is None:
            print(f"audio_check: a recipe folder is missing: {' '.join(recipe_dirs)}")
            return 2
        for problem in check_voices(files, recipes):
            bad += 1
            print(problem)
    print(f"audio_check: {len(files)} files, {total_sec:.0f} s, {total_bytes / 1024:.0f} KiB, {bad} flagged")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
