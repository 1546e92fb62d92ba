#!/usr/bin/env python3
"""Records one clip of the 1985 radio programme: announcer, signals, songs and tuning noise.

The announcer is Festival's Russian voice (festvox-ru; espeak-ng when Festival is missing);
chimes, the pioneer bugle, songs (a tune over oompah chords, with a hummed choir or a beat)
and the tuning whistle are synthesised with sox through sfx.py's building blocks. The clip
is then coloured as a small loudspeaker (band-limited, a little compressed, a faint hum) and
fitted to exactly its `sec` in data/radio_1985.json: a take that runs long is sped up, a
short one is padded with silence. oggenc encodes with a serial drawn from the clip id, so the
bytes repeat.

Usage: radio.py <clip id> <radio_1985.json> <radio_clips.json> <out dir> <tmp dir>
"""
import json
import os
import shutil
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sfx  # noqa: E402
from voice_render import FESTIVAL_VOICE, speakable  # noqa: E402

RATE = sfx.RATE
TAIL_SEC = 0.25  # quiet kept at the end of a clip before the station moves on


def say(g, text):
    txt = g._path() + ".txt"
    raw = g._path()
    with open(txt, "w", encoding="utf-8") as f:
        f.write(speakable(text))
    if shutil.which("text2wave"):
        r = subprocess.run(["text2wave", "-eval", f"({FESTIVAL_VOICE})", txt, "-o", raw],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    else:
        r = subprocess.run(["espeak-ng", "-v", "ru", "-s", "150", "-f", txt, "-w", raw],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        sys.exit(f"radio: speech failed: {r.stderr.strip()[:300]}")
    # A lower, steadier announcer's voice; silence trimmed at both ends.
    return g.fx(raw, "rate", RATE, "channels", 1, "pitch", -150, "silence", 1, 0.02, "0.5%",
                "reverse", "silence", 1, 0.02, "0.5%", "reverse", "norm", -3)


def chime(g, notes, bpm):
    def bell(g, n, d):
        f = sfx.hz(n)
        return g.synth(d, "sine", f"{f:.2f}", "sine", "mix", f"{f * 2.01:.2f}",
                       fx=["fade", "l", 0.005, d, d * 0.9, "vol", 0.4])
    return g.fx(sfx.notes_track(g, notes, bpm, bell), "reverb", 40)


def bugle(g, notes, bpm):
    def horn(g, n, d):
        return g.synth(d, "sawtooth", f"{sfx.hz(n):.2f}", fx=["lowpass", 2200, "fade", "t", 0.02, d, min(0.06, d * 0.4),
                                                             "vol", 0.35])
    return g.fx(sfx.notes_track(g, notes, bpm, horn), "reverb", 30)


def song(g, part):
    bpm = part["bpm"]
    notes = [(n, b) for n, b in part["song"]]
    lead = sfx.chord_voice("square", 0.18, 2400, 1.005)
    if part.get("choir"):
        # A hummed choir: three detuned voices through a vowel-like band.
        def choir(g, n, d):
            f = sfx.hz(n)
            return g.synth(d, "sawtooth", f"{f:.2f}", "sawtooth", "mix", f"{f * 1.004:.2f}", "sawtooth", "mix",
                           f"{f * 0.996:.2f}", fx=["bandpass", 700, "1.2o", "tremolo", 5.5, 10,
                                                  "fade", "t", 0.06, d, min(0.15, d * 0.4), "vol", 0.35])
        melody = sfx.notes_track(g, notes, bpm, choir)
    else:
        melody = sfx.notes_track(g, notes, bpm, lead)
    bass, pah = sfx.chord_voice("pluck", 0.55, 900), sfx.chord_voice("square", 0.1, 1600, 1.004)
    beats = sum(b for _, b in notes)
    comp = []
    chords = part.get("chords", [])
    i = 0
    while chords and len(comp) < beats:
        root, chord = chords[i % len(chords)]
        comp += [(root, 1), (chord, 1), (root, 1), (chord, 1)]
        i += 1
    comp = comp[:int(beats)]
    layers = [(melody, 1.0, 0)]
    if comp:
        layers.append((sfx.notes_track(g, comp, bpm, lambda g, n, d: (bass if "+" not in n else pah)(g, n, d)), 0.8, 0))
    if part.get("beat"):
        bar = part["beat"]
        count = max(1, int(round(beats * 2 / len(bar))))
        layers.append((sfx.beats_track(g, bar * count, bpm), 0.5, 0))
    return g.fx(g.mix(*layers), "reverb", 20)


def tune(g, freqs):
    """Turning the dial: a whistle gliding through the stations over hiss."""
    step = 0.7
    parts = [g.synth(step, "sine", f"{a}:{b}", fx=["vol", 0.25]) for a, b in zip(freqs, freqs[1:])]
    whistle = g.cat(*parts)
    dur = g.length(whistle)
    hiss = g.synth(dur, "pinknoise", fx=["bandpass", 2000, "2o", "tremolo", 7, 60, "vol", 0.4])
    return g.mix((whistle, 1.0, 0), (hiss, 1.0, 0))


def render(parts, g):
    pieces = []
    for p in parts:
        if "say" in p:
            pieces.append(say(g, p["say"]))
        elif "pause" in p:
            pieces.append(g.silence(p["pause"]))
        elif "chime" in p:
            pieces.append(chime(g, p["chime"], p["bpm"]))
        elif "bugle" in p:
            pieces.append(bugle(g, p["bugle"], p["bpm"]))
        elif "song" in p:
            pieces.append(song(g, p))
        elif "tune" in p:
            pieces.append(tune(g, p["tune"]))
        else:
            sys.exit(f"radio: unknown part {sorted(p)}")
    # One rate and channel count for the joins, and 10 ms fades so that no join clicks.
    pieces = [g.fx(x, "rate", RATE, "channels", 1, "fade", "t", 0.01, 0, 0.01) for x in pieces]
    return g.cat(*pieces)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    clip, data_path, recipes_path, out_dir, tmp_root = sys.argv[1:]
    with open(data_path, encoding="utf-8") as f:
        sec = float(json.load(f)["sec"][clip])
    with open(recipes_path, encoding="utf-8") as f:
        parts = json.load(f)[clip]
    tmp = os.path.join(tmp_root, clip)
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    os.makedirs(out_dir, exist_ok=True)
    g = sfx.Gen(tmp, zlib.crc32(clip.encode()))
    take = render(parts, g)
    room = sec - (TAIL_SEC if sec > 4 * TAIL_SEC else 0.0)
    length = g.length(take)
    if length > room:
        if length / room > 1.08:
            print(f"radio: {clip} runs {length:.2f} s for its {sec:.2f} s; sped up by {length / room:.2f}", file=sys.stderr)
        take = g.fx(take, "tempo", "-s", f"{length / room:.4f}")
    # The small loudspeaker: band-limited, squeezed, with a faint mains hum; then exact length.
    hum = g.synth(sec, "sine", 50, "sine", "mix", 100, fx=["vol", 0.01])
    take = g.fx(take, "highpass", 280, "lowpass", 3800, "compand", "0.02,0.2", "6:-40,-20,-8", "-4", "-12", "0.05",
                "pad", 0, f"{sec + 1:.3f}", "trim", 0, f"{sec:.4f}")
    take = g.mix((take, 1.0, 0), (hum, 1.0, 0))
    wav = os.path.join(tmp, "final.wav")
    g.sox([take, "-b", 16, wav, "trim", 0, f"{sec:.4f}", "norm", "-3"])
    out = os.path.join(out_dir, f"{clip}.ogg")
    r = subprocess.run(["oggenc", "-Q", "-q", "0", "-s", str(zlib.crc32(clip.encode()) & 0x7FFFFFFF), wav, "-o", out],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        sys.exit(f"radio: oggenc failed: {r.stderr.strip()[:300]}")
    shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
