#!/usr/bin/env python3
"""Synthesises the game's sound effects, ambience and music with sox: one sound per run.

Writes <out>/<sound>_<k>.ogg for k = 1..n (the variants of data/sfx.json), mono Ogg Vorbis
with a serial drawn from the file name, so the bytes repeat from build to build. Each recipe
below is a function of a generator and a variant-seeded random source; variants differ in
pitch, length and timing, never in kind. Levels: every file is normalised to the same peak,
the manifest's `db` sets how loud the game plays it.

Usage: sfx.py <sound> <n> <out dir> <tmp dir>
"""
import math
import os
import random
import shutil
import subprocess
import sys
import zlib

RATE = 32000
PEAK_DB = "-3"   # the encoder overshoots a little; keep clear of full scale
QUALITY = "0"


class Gen:
    """Temp files of one sound, each made by one sox run."""

    def __init__(self, tmp, seed):
        self.tmp = tmp
        self.n = 0
        self.rnd = random.Random(seed)

    def _path(self):
        self.n += 1
        return os.path.join(self.tmp, f"l{self.n}.wav")

    @staticmethod
    def sox(args):
        # -R: sox seeds its noise and dither alike every run, so the files repeat.
        r = subprocess.run(["sox", "-q", "-R"] + [str(a) for a in args], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            sys.exit(f"sfx: sox {' '.join(str(a) for a in args)[:300]} failed: {r.stderr.strip()[:300]}")

    def synth(self, dur, *spec, fx=()):
        out = self._path()
        # Noise starts at the same seed in every run: each layer takes its own stretch of it.
        skip = []
        if any(isinstance(s, str) and s.endswith("noise") for s in spec):
            off = self.rnd.uniform(0.0, 2.0)
            dur, skip = dur + off, ["trim", f"{off:.4f}"]
        # Float samples between the steps: layers may sum above full scale until the end.
        self.sox(["-n", "-r", RATE, "-c", 1, "-e", "floating-point", "-b", 32, out, "synth", f"{dur:.4f}"]
                 + list(spec) + skip + list(fx))
        return out

    def fx(self, src, *fx):
        out = self._path()
        self.sox([src, out] + list(fx))
        return out

    def silence(self, dur):
        return self.synth(max(dur, 0.001), "sine", 0, fx=["vol", 0])

    def mix(self, *layers):
        """layers: (path, volume, delay seconds)."""
        args = []
        for path, vol, delay in layers:
            if delay > 0:
                path = self.fx(path, "pad", f"{delay:.4f}")
            args += ["-v", f"{vol:.4f}", path]
        if len(layers) == 1:
            return self.fx(args[-1], "vol", args[1])
        out = self._path()
        self.sox(["-m"] + args + [out])
        return out

    def cat(self, *paths):
        if len(paths) == 1:
            return paths[0]
        out = self._path()
        self.sox(list(paths) + [out])
        return out

    def length(self, path):
        r = subprocess.run(["soxi", "-D", path], stdout=subprocess.PIPE, text=True)
        return float(r.stdout.strip() or 0)

    def fold(self, path, length):
        """Exactly `length` seconds for a loop: whatever rings past the end (a reverb tail)
        is laid over the beginning, where the loop carries it on."""
        head = self.fx(path, "trim", 0, f"{length:.4f}")
        if self.length(path) <= length + 0.001:
            return head
        tail = self.fx(path, "trim", f"{length:.4f}")
        return self.mix((head, 1, 0), (tail, 1, 0))

    def loop(self, path, cross):
        """A seamless loop: the last `cross` seconds fade into the first ones."""
        total = self.length(path)
        head = self.fx(path, "trim", 0, f"{cross:.4f}", "fade", "t", f"{cross:.4f}", 0, 0)
        tail = self.fx(path, "trim", f"{total - cross:.4f}", "fade", "t", 0, f"{cross:.4f}", f"{cross:.4f}")
        body = self.fx(path, "trim", f"{cross:.4f}", f"={total - cross:.4f}")
        return self.cat(body, self.mix((tail, 1, 0), (head, 1, 0)))


def hz(note):
    """'C5', 'F#4', 'Bb3' -> Hz (A4 = 440)."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semi = names[note[0]]
    rest = note[1:]
    while rest and rest[0] in "#b":
        semi += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 440.0 * 2 ** ((semi + 12 * (int(rest) - 4)) / 12)


# ---- small building blocks ---------------------------------------------------------------

def knock(g, freq, dur, noise_band, noise_vol=0.6):
    """A hit on something solid: a decaying tone with a burst of band-passed noise."""
    tone = g.synth(dur, "sine", freq, fx=["fade", "l", 0.001, dur, dur * 0.95])
    hit = g.synth(0.04, "whitenoise", fx=["bandpass", noise_band, "1.2o", "fade", "l", 0.0005, 0.04, 0.035])
    return g.mix((tone, 0.8, 0), (hit, noise_vol, 0))


def metal(g, base, dur, partials=(1.0, 2.76, 4.72, 7.39), decay=1.0, rnd=None):
    """Struck metal: inharmonic partials, the higher ones dying sooner."""
    layers = []
    for i, p in enumerate(partials):
        f = base * p * (1 + (rnd.uniform(-0.01, 0.01) if rnd else 0))
        d = dur * decay / (1 + 0.6 * i)
        layers.append((g.synth(d, "sine", f"{f:.1f}", fx=["fade", "l", 0.0005, d, d * 0.98]), 0.9 / (1 + 0.5 * i), 0))
    hit = g.synth(0.02, "whitenoise", fx=["highpass", 2500, "fade", "l", 0, 0.02, 0.019])
    layers.append((hit, 0.5, 0))
    return g.mix(*layers)


def rustle(g, dur, band, flutter, vol=1.0):
    """Leaves and grass: band-passed pink noise, fluttering."""
    return g.synth(dur, "pinknoise", fx=["bandpass", band, "2o", "tremolo", flutter, 70,
                                         "fade", "q", dur * 0.2, dur, dur * 0.6, "vol", vol])


def whoosh(g, dur, low, high, rnd):
    """A stick cutting the air: noise whose band rises and falls with the swing."""
    peak = dur * rnd.uniform(0.4, 0.55)
    # bend takes (delay after the previous bend, cents, duration).
    # Two band-passes: the air's roar, not a hiss; an S-shaped swell and fall.
    return bent(g, dur, ["pinknoise"], ["bandpass", low, "1.2o", "bandpass", low, "1.5o"],
                [(0, high, peak), (0, -high // 2, dur - peak - 0.01)],
                ["highpass", low // 2, "fade", "h", peak, dur, dur - peak])


BEND_LEAD = 0.08  # sox's bend garbles its first 40 ms frame: bend later, then cut that off


def bent(g, dur, spec, before, bends, after):
    """synth(dur, spec) with the pitch bends (delay, cents, length) between two effect lists."""
    steps = [f"{d + (BEND_LEAD if i == 0 else 0):.3f},{c},{l:.3f}" for i, (d, c, l) in enumerate(bends)]
    return g.synth(dur + BEND_LEAD, *spec, fx=list(before) + ["bend"] + steps + ["trim", BEND_LEAD] + list(after))


def chirp(g, f1, f2, dur):
    return g.synth(dur, "sine", f"{f1:.0f}:{f2:.0f}", fx=["fade", "q", dur * 0.25, dur, dur * 0.5])


def notes_track(g, notes, bpm, voice):
    """Notes (name or None for a rest, beats) played one after another by `voice`."""
    beat = 60.0 / bpm
    parts = []
    for name, beats in notes:
        d = beats * beat
        parts.append(g.silence(d) if name is None else voice(g, name, d))
    return g.cat(*parts)


def chord_voice(kind, vol=0.3, lp=2600, detune=1.006):
    """Notes "C5" or chords "C5+E5+G5" of one synth type; all but plucks are doubled, detuned."""
    def play(g, names, d):
        spec = []
        for n in names.split("+"):
            f = hz(n)
            for t in ([f] if kind == "pluck" else [f, f * detune]):
                spec += [kind] + (["mix"] if spec else []) + [f"{t:.2f}"]
        fade = ["fade", "t", 0.01, d, min(0.08, d * 0.5)]
        return g.synth(d, *spec, fx=["lowpass", lp] + fade + ["vol", vol])
    return play


def drum(g, kind, d):
    if kind == "k":
        hit = g.synth(0.18, "sine", "90:45", fx=["fade", "l", 0.001, 0.18, 0.16])
    elif kind == "s":
        hit = g.synth(0.14, "whitenoise", fx=["bandpass", 2200, "1.5o", "fade", "l", 0.001, 0.14, 0.13])
    else:
        return g.silence(d)
    return g.cat(hit, g.silence(max(0.001, d - 0.18 if kind == "k" else d - 0.14)))


def beats_track(g, pattern, bpm):
    """'k.s.k.s.' with one character per eighth note."""
    eighth = 30.0 / bpm
    return g.cat(*[drum(g, c, eighth) for c in pattern])


# ---- the recipes ---------------------------------------------------------------------------

def ui_tap(g, r):
    f = r.uniform(1500, 1900)
    return g.mix((g.synth(0.035, "sine", f, fx=["fade", "l", 0, 0.035, 0.033]), 0.8, 0),
                 (g.synth(0.01, "whitenoise", fx=["highpass", 3000, "fade", "l", 0, 0.01, 0.009]), 0.4, 0))


def coin(g, r):
    a = metal(g, r.uniform(2900, 3200), 0.35, partials=(1.0, 1.52, 2.3), rnd=r)
    b = metal(g, r.uniform(3300, 3600), 0.45, partials=(1.0, 1.47, 2.2), rnd=r)
    return g.mix((a, 0.7, 0), (b, 0.8, r.uniform(0.07, 0.1)))


def page(g, r):
    d = r.uniform(0.22, 0.3)
    return g.synth(d, "pinknoise", fx=["bandpass", r.uniform(2200, 3000), "2o", "tremolo", 40, 60,
                                       "fade", "q", d * 0.4, d, d * 0.5])


def level_up(g, r):
    parts = [chord_voice("square", 0.25, 3500)(g, n, 0.11) for n in ("C5", "E5", "G5")]
    parts.append(chord_voice("square", 0.3, 3500)(g, "C6+E6", 0.45))
    return g.fx(g.cat(*parts), "chorus", 0.7, 0.9, 55, 0.4, 0.25, 2, "-t", "reverb", 30)


def step(g, r):
    d = r.uniform(0.09, 0.14)
    thump = g.synth(d, "brownnoise", fx=["lowpass", r.uniform(500, 800), "fade", "l", 0.003, d, d * 0.9])
    grit = g.synth(d * 0.7, "whitenoise", fx=["bandpass", r.uniform(2500, 4000), "1o", "fade", "l", 0.002, d * 0.7, d * 0.6])
    return g.mix((thump, 1.0, 0), (grit, 0.12, 0.005))


def cut_grass(g, r):
    d = r.uniform(0.14, 0.2)
    snip = g.synth(d, "whitenoise", fx=["highpass", r.uniform(2500, 3500), "fade", "l", 0.002, d, d * 0.9])
    return g.mix((snip, 0.8, 0), (rustle(g, 0.25, 3500, 25), 0.5, 0.03))


def cut_stem(g, r):
    snap = g.synth(0.08, "whitenoise", fx=["bandpass", r.uniform(1600, 2200), "1o", "fade", "l", 0.001, 0.08, 0.075])
    click = knock(g, r.uniform(800, 1000), 0.05, 2500)
    return g.mix((snap, 0.9, 0), (click, 0.6, 0), (rustle(g, 0.22, 2500, 20), 0.35, 0.03))


def cut_thick(g, r):
    chop = g.synth(0.16, "brownnoise", fx=["lowpass", 1500, "fade", "l", 0.001, 0.16, 0.15])
    snap = g.synth(0.06, "whitenoise", fx=["bandpass", 1400, "1o", "fade", "l", 0.001, 0.06, 0.055])
    thump = g.synth(0.1, "sine", f"{r.uniform(110, 140):.0f}:70", fx=["fade", "l", 0.001, 0.1, 0.09])
    return g.mix((chop, 0.8, 0), (snap, 0.9, 0), (thump, 0.7, 0), (rustle(g, 0.3, 2000, 18), 0.3, 0.05))


def sap_slap(g, r):
    d = r.uniform(0.06, 0.09)
    wet = g.synth(d, "pinknoise", fx=["bandpass", r.uniform(900, 1300), "1.5o", "fade", "l", 0.001, d, d * 0.9])
    squish = g.synth(0.07, "sine", f"{r.uniform(500, 700):.0f}:180", fx=["fade", "l", 0.001, 0.07, 0.06])
    return g.mix((wet, 1.0, 0), (squish, 0.3, 0.01))


def clean_ring(g, r):
    f = r.uniform(2900, 3300)
    shing = g.synth(0.5, "sine", f"{f:.0f}:{f * 1.08:.0f}", "sine", "mix", f"{f * 1.51:.0f}",
                    fx=["fade", "l", 0.002, 0.5, 0.48])
    air = g.synth(0.12, "whitenoise", fx=["highpass", 6000, "fade", "l", 0.002, 0.12, 0.1])
    return g.mix((shing, 0.6, 0), (air, 0.4, 0))


def fall_rustle(g, r):
    d = r.uniform(0.45, 0.6)
    thud = g.synth(0.12, "brownnoise", fx=["lowpass", 400, "fade", "l", 0.005, 0.12, 0.1])
    return g.mix((rustle(g, d, r.uniform(2500, 3500), r.uniform(14, 22)), 1.0, 0), (thud, 0.5, d * 0.7))


def fluff(g, r):
    d = r.uniform(0.3, 0.4)
    puff = g.synth(d, "pinknoise", fx=["lowpass", 1200, "fade", "q", d * 0.3, d, d * 0.6])
    air = g.synth(d, "whitenoise", fx=["highpass", 5000, "fade", "q", d * 0.4, d, d * 0.5])
    return g.mix((puff, 0.9, 0), (air, 0.25, 0.02))


def stem_creak(g, r):
    d = r.uniform(0.3, 0.4)
    clicks = g.synth(d, "square", f"{r.uniform(40, 55):.0f}:{r.uniform(18, 25):.0f}",
                     fx=["bandpass", 1200, "1o", "fade", "q", 0.03, d, d * 0.4])
    body = g.synth(d, "sawtooth", f"{r.uniform(160, 200):.0f}:120", fx=["lowpass", 700, "tremolo", 28, 80,
                                                                         "fade", "q", 0.05, d, d * 0.5])
    return g.mix((clicks, 0.8, 0), (body, 0.35, 0))


def thud(g, r):
    low = g.synth(0.22, "sine", f"{r.uniform(80, 95):.0f}:50", fx=["fade", "l", 0.002, 0.22, 0.2])
    body = g.synth(0.15, "brownnoise", fx=["lowpass", 350, "fade", "l", 0.002, 0.15, 0.14])
    return g.mix((low, 0.9, 0), (body, 0.7, 0))


def bounce(g, r):
    tok = knock(g, r.uniform(300, 380), 0.14, 800, 0.7)
    return g.mix((tok, 1.0, 0), (g.synth(0.1, "sine", f"{r.uniform(600, 700):.0f}", fx=["fade", "l", 0.001, 0.1, 0.095]), 0.3, 0))


def stone(g, r):
    clack = g.synth(0.05, "whitenoise", fx=["bandpass", r.uniform(2200, 2800), "0.8o", "fade", "l", 0.0005, 0.05, 0.048])
    ring = g.synth(0.09, "sine", f"{r.uniform(1300, 1500):.0f}", "sine", "mix", f"{r.uniform(2000, 2300):.0f}",
                   fx=["fade", "l", 0.0005, 0.09, 0.088])
    return g.mix((clack, 1.0, 0), (ring, 0.5, 0), (thud(g, r), 0.5, 0))


def rebar(g, r):
    return g.mix((metal(g, r.uniform(480, 560), 1.3, rnd=r), 1.0, 0),
                 (g.synth(0.03, "whitenoise", fx=["bandpass", 3000, "1o", "fade", "l", 0, 0.03, 0.028]), 0.6, 0))


def flowers(g, r):
    crunch = g.synth(0.12, "whitenoise", fx=["bandpass", 4000, "1.5o", "tremolo", 60, 90, "fade", "l", 0.002, 0.12, 0.1])
    return g.mix((rustle(g, 0.35, r.uniform(3500, 4500), 30), 1.0, 0), (crunch, 0.5, 0))


def gnome(g, r):
    tink = metal(g, r.uniform(1700, 1900), 0.3, partials=(1.0, 1.62, 2.41), decay=0.8, rnd=r)
    return g.mix((tink, 1.0, 0), (stone(g, r), 0.4, 0))


def combo_1(g, r):
    v = chord_voice("pluck", 0.5, 5000)
    return g.fx(g.cat(v(g, "G5", 0.1), v(g, "C6+E6", 0.4)), "reverb", 25)


def combo_2(g, r):
    v = chord_voice("pluck", 0.5, 5000)
    return g.fx(g.cat(v(g, "E5", 0.09), v(g, "G5", 0.09), v(g, "C6+E6+G6", 0.5)), "reverb", 25)


def combo_3(g, r):
    v = chord_voice("square", 0.25, 4000)
    lead = g.cat(v(g, "C5", 0.09), v(g, "E5", 0.09), v(g, "G5", 0.09), v(g, "C6", 0.09), v(g, "E6+G6+C7", 0.6))
    return g.fx(lead, "chorus", 0.7, 0.9, 55, 0.4, 0.25, 2, "-t", "reverb", 30)


def whoosh_light(g, r):
    return whoosh(g, r.uniform(0.16, 0.22), 1800, 500, r)


def whoosh_medium(g, r):
    return whoosh(g, r.uniform(0.22, 0.3), 1200, 700, r)


def whoosh_heavy(g, r):
    body = whoosh(g, r.uniform(0.3, 0.38), 700, 800, r)
    return g.mix((body, 1.0, 0), (whoosh(g, 0.3, 2500, 400, r), 0.4, 0.02))


def whoosh_spin(g, r):
    d = 0.9
    body = bent(g, d, ["pinknoise"], ["bandpass", 1100, "1.5o", "tremolo", 7, 85],
                [(0, 700, 0.45), (0, -400, 0.44)], ["fade", "q", 0.2, d, 0.35])
    return body


def tape_rip(g, r):
    d = r.uniform(0.4, 0.5)
    return g.synth(d, "whitenoise", "square", "amod", f"{r.uniform(60, 85):.0f}",
                   fx=["bandpass", 2600, "1.5o", "fade", "t", 0.01, d, 0.08])


def stare(g, r):
    ting = g.synth(1.0, "sine", 1568, "sine", "mix", 2349, fx=["tremolo", 6, 40, "fade", "l", 0.005, 1.0, 0.95])
    swell = g.synth(1.0, "sawtooth", 110, "sawtooth", "mix", 110.7, fx=["lowpass", 600, "fade", "q", 0.5, 1.0, 0.4])
    return g.fx(g.mix((ting, 0.5, 0), (swell, 0.5, 0)), "reverb", 40)


def stick_snap(g, r):
    c1 = g.synth(0.04, "whitenoise", fx=["bandpass", 1800, "1o", "fade", "l", 0.0005, 0.04, 0.038])
    c2 = g.synth(0.05, "whitenoise", fx=["bandpass", 1200, "1o", "fade", "l", 0.0005, 0.05, 0.048])
    return g.mix((c1, 1.0, 0), (c2, 0.9, r.uniform(0.03, 0.05)), (thud(g, r), 0.5, 0.01), (stem_creak(g, r), 0.4, 0.06))


def stick_crack(g, r):
    c = g.synth(0.05, "whitenoise", fx=["bandpass", r.uniform(2000, 2400), "1o", "fade", "l", 0.0005, 0.05, 0.048])
    return g.mix((c, 1.0, 0), (stem_creak(g, r), 0.5, 0.02))


def burn(g, r):
    d = r.uniform(0.35, 0.45)
    sizzle = g.synth(d, "whitenoise", fx=["highpass", 4000, "tremolo", 35, 70, "fade", "l", 0.005, d, d * 0.8])
    sting = g.synth(0.12, "sine", "1800:900", fx=["fade", "l", 0.002, 0.12, 0.1])
    return g.mix((sizzle, 0.8, 0), (sting, 0.4, 0))


def pickup(g, r):
    v = chord_voice("square", 0.3, 5000)
    return g.fx(g.cat(v(g, r.choice(["E6", "D6"]), 0.06), v(g, "A6", 0.14)), "reverb", 15)


def day_won(g, r):
    v = chord_voice("sawtooth", 0.3, 2500, 1.004)
    fan = g.cat(v(g, "G4+C5", 0.16), v(g, "G4+C5", 0.08), v(g, "C5+E5", 0.16), v(g, "E5+G5", 0.16),
                v(g, "C5+E5+G5+C6", 1.1))
    return g.fx(fan, "chorus", 0.7, 0.9, 55, 0.4, 0.25, 2, "-t", "reverb", 35)


def day_lost(g, r):
    parts = []
    for f, d in ((392, 0.35), (370, 0.35), (349, 0.35)):
        parts.append(g.synth(d, "sawtooth", f, fx=["lowpass", 1400, "fade", "t", 0.03, d, 0.06, "vol", 0.4]))
    parts.append(g.synth(1.1, "sawtooth", "330:300", fx=["lowpass", 1400, "tremolo", 6, 35, "fade", "t", 0.03, 1.1, 0.4, "vol", 0.4]))
    return g.fx(g.cat(*parts), "reverb", 30)


def spin_ready(g, r):
    rise = g.synth(0.22, "sine", "500:1600", fx=["fade", "q", 0.05, 0.22, 0.05])
    ding = g.synth(0.35, "sine", 1760, "sine", "mix", 2637, fx=["fade", "l", 0.001, 0.35, 0.33])
    return g.cat(rise, ding)


def rage(g, r):
    chord = g.synth(0.9, "sawtooth", 82.4, "sawtooth", "mix", 123.5, "sawtooth", "mix", 164.8,
                    fx=["overdrive", 12, "lowpass", 2500, "fade", "t", 0.01, 0.9, 0.4])
    rise = bent(g, 0.6, ["pinknoise"], ["bandpass", 900, "1o"], [(0, 1200, 0.59)], ["fade", "q", 0.5, 0.6, 0.1])
    return g.mix((chord, 0.7, 0), (rise, 0.4, 0))


def bird(g, r):
    parts = []
    for _ in range(r.randint(2, 5)):
        f = r.uniform(2800, 4200)
        parts.append(chirp(g, f, f * r.uniform(1.2, 1.6), r.uniform(0.04, 0.08)))
        parts.append(g.silence(r.uniform(0.04, 0.12)))
    if r.random() < 0.5:
        f = r.uniform(3000, 3800)
        parts.append(chirp(g, f * 1.4, f, 0.18))
    return g.fx(g.cat(*parts), "reverb", 20)


def grasshopper(g, r):
    parts = []
    for _ in range(r.randint(3, 5)):
        d = r.uniform(0.25, 0.45)
        parts.append(g.synth(d, "whitenoise", "square", "amod", f"{r.uniform(35, 50):.0f}",
                             fx=["highpass", 5000, "fade", "q", 0.02, d, 0.05]))
        parts.append(g.silence(r.uniform(0.08, 0.18)))
    return g.cat(*parts)


def woof(g, r, f0):
    """One bark: a throaty tone that jumps up and falls, shaped by two mouth formants."""
    d = r.uniform(0.12, 0.16)
    shape = ["equalizer", 600, "0.8o", 14, "equalizer", 1500, "1o", 9, "lowpass", 3200]
    rise = g.synth(0.025, "sawtooth", f"{f0 * 0.85:.0f}:{f0 * 1.15:.0f}", fx=shape + ["fade", "l", 0.006, 0.025, 0])
    fall = g.synth(d, "sawtooth", f"{f0 * 1.15:.0f}:{f0 * 0.6:.0f}", "square", "mix", f"{f0 * 0.575:.0f}:{f0 * 0.3:.0f}",
                   fx=shape + ["fade", "l", 0, d, d * 0.8])
    breath = g.synth(d, "pinknoise", fx=["bandpass", 900, "1o", "lowpass", 2500, "fade", "l", 0.004, d, d * 0.8])
    return g.mix((g.cat(rise, fall), 0.9, 0), (breath, 0.15, 0))


def dog_bark(g, r):
    f0 = r.uniform(330, 420)
    parts = [woof(g, r, f0)]
    for _ in range(r.randint(0, 2)):
        parts += [g.silence(r.uniform(0.12, 0.22)), woof(g, r, f0 * r.uniform(0.95, 1.08))]
    return g.fx(g.cat(*parts), "reverb", 20)


def train(g, r):
    d = 9.0
    rumble = g.synth(d, "brownnoise", fx=["lowpass", 300, "fade", "q", 3.5, d, 4.0])
    clack = g.synth(d, "pinknoise", "square", "amod", 3.2, fx=["bandpass", 900, "1o", "lowpass", 1500,
                                                                "fade", "q", 3.5, d, 4.0])
    horn = g.synth(1.4, "sawtooth", 311, "sawtooth", "mix", 370, fx=["lowpass", 1200, "fade", "t", 0.1, 1.4, 0.4])
    return g.fx(g.mix((rumble, 0.9, 0), (clack, 0.35, 0), (horn, 0.35, 3.2)), "reverb", 60, "lowpass", 2500)


def garage_clank(g, r):
    parts = []
    for i in range(r.randint(1, 3)):
        parts.append((metal(g, r.uniform(350, 700), r.uniform(0.4, 0.8), rnd=r), r.uniform(0.6, 1.0), i * r.uniform(0.25, 0.4)))
    return g.fx(g.mix(*parts), "reverb", 40)


def site_thud(g, r):
    low = g.synth(0.5, "sine", f"{r.uniform(50, 60):.0f}:35", fx=["fade", "l", 0.002, 0.5, 0.45])
    dirt = g.synth(0.35, "brownnoise", fx=["lowpass", 250, "fade", "l", 0.002, 0.35, 0.3])
    rattle = metal(g, r.uniform(250, 320), 0.4, rnd=r)
    return g.fx(g.mix((low, 1.0, 0), (dirt, 0.8, 0), (rattle, 0.25, 0.03)), "reverb", 50)


def river_plop(g, r):
    f = r.uniform(280, 380)
    plop = g.synth(0.09, "sine", f"{f:.0f}:{f * 3.5:.0f}", fx=["fade", "l", 0.002, 0.09, 0.06])
    splash = g.synth(0.25, "pinknoise", fx=["bandpass", 2500, "1.5o", "fade", "l", 0.005, 0.25, 0.22])
    return g.fx(g.mix((plop, 0.9, 0), (splash, 0.25, 0.02)), "reverb", 30)


def chain(g, r):
    layers = []
    t = 0.0
    for _ in range(r.randint(8, 12)):
        f = r.uniform(2500, 5500)
        d = r.uniform(0.03, 0.07)
        layers.append((g.synth(d, "sine", f"{f:.0f}", "sine", "mix", f"{f * 1.7:.0f}", fx=["fade", "l", 0, d, d * 0.95]),
                       r.uniform(0.3, 0.7), t))
        t += r.uniform(0.03, 0.07)
    return g.mix(*layers)


def gunshot(g, r):
    crack = g.synth(0.03, "whitenoise", fx=["fade", "l", 0, 0.03, 0.028])
    boom = g.synth(0.5, "brownnoise", fx=["lowpass", 900, "fade", "l", 0.001, 0.5, 0.48])
    return g.fx(g.mix((crack, 1.0, 0), (boom, 1.0, 0)), "reverb", 70, "gain", "-n")


def honk(g, r, f0):
    d = r.uniform(0.16, 0.24)
    return g.synth(d, "sawtooth", f"{f0:.0f}:{f0 * 1.12:.0f}", "square", "mix", f"{f0 * 2:.0f}",
                   fx=["bandpass", 1400, "1.2o", "equalizer", 2600, "1o", 6, "fade", "l", 0.01, d, d * 0.5])


def goose_honk(g, r):
    f0 = r.uniform(360, 440)
    parts = [honk(g, r, f0)]
    for _ in range(r.randint(1, 2)):
        parts += [g.silence(r.uniform(0.06, 0.12)), honk(g, r, f0 * r.uniform(0.92, 1.05))]
    return g.fx(g.cat(*parts), "reverb", 20)


def goose_hiss(g, r):
    d = r.uniform(0.7, 0.9)
    return g.synth(d, "whitenoise", fx=["bandpass", 4500, "1.5o", "tremolo", 9, 30, "fade", "q", 0.15, d, 0.3])


# ---- music and ambience loops -------------------------------------------------------------------

TITLE_BPM = 140
TITLE_MELODY = [("C5", 1), ("E5", 1), ("G5", 1), ("E5", 1), ("F5", 1), ("A5", 1), ("G5", 2),
                ("E5", 1), ("G5", 1), ("C6", 1), ("G5", 1), ("F5", 1), ("E5", 1), ("D5", 2),
                ("D5", 1), ("F5", 1), ("A5", 1), ("F5", 1), ("E5", 1), ("G5", 1), ("C6", 2),
                ("B5", 1), ("A5", 1), ("G5", 1), ("F5", 1), ("E5", 1), ("D5", 1), ("C5", 2)]
TITLE_CHORDS = [("C3", "E4+G4+C5"), ("F3", "F4+A4+C5"), ("C3", "E4+G4+C5"), ("G2", "D4+G4+B4"),
                ("D3", "D4+F4+A4"), ("C3", "E4+G4+C5"), ("G2", "D4+F4+B4"), ("C3", "E4+G4+C5")]


def music_title(g, r):
    accordion = chord_voice("sawtooth", 0.22, 2800, 1.007)
    melody = notes_track(g, TITLE_MELODY, TITLE_BPM, accordion)
    bass, pah = chord_voice("pluck", 0.6, 900), chord_voice("square", 0.12, 1800, 1.004)
    oompah = []
    for root, chord in TITLE_CHORDS:
        oompah += [(root, 1), (chord, 1), (root, 1), (chord, 1)]
    acc = notes_track(g, oompah, TITLE_BPM, lambda g, n, d: (bass if "+" not in n else pah)(g, n, d))
    song = g.mix((melody, 1.0, 0), (acc, 0.8, 0))
    song = g.fx(song, "chorus", 0.7, 0.9, 55, 0.4, 0.25, 2, "-t", "reverb", 25)
    return g.fold(song, 32 * 60.0 / TITLE_BPM)


EVENING_BPM = 96
EVENING_MELODY = [("E5", 2), ("C5", 1), ("D5", 2), ("F5", 1), ("E5", 2), ("B4", 1), ("A4", 3),
                  ("A5", 2), ("F5", 1), ("G5", 2), ("E5", 1), ("D5", 1), ("E5", 1), ("B4", 1), ("A4", 3)]
EVENING_CHORDS = [("A2", "C4+E4+A4"), ("D3", "D4+F4+A4"), ("E2", "E4+G#4+B4"), ("A2", "C4+E4+A4"),
                  ("F2", "C4+F4+A4"), ("C3", "C4+E4+G4"), ("E2", "D4+G#4+B4"), ("A2", "C4+E4+A4")]


def music_evening(g, r):
    def flute(g, n, d):
        return g.synth(d, "sine", f"{hz(n):.2f}", "sine", "mix", f"{hz(n) * 2:.2f}",
                       fx=["tremolo", 5, 8, "fade", "t", 0.06, d, min(0.25, d * 0.5), "vol", 0.3])
    melody = notes_track(g, EVENING_MELODY, EVENING_BPM, flute)
    guitar = chord_voice("pluck", 0.45, 3000)
    comp = []
    for root, chord in EVENING_CHORDS:
        comp += [(root, 1), (chord, 1), (chord, 1)]
    acc = notes_track(g, comp, EVENING_BPM, guitar)
    return g.fold(g.fx(g.mix((melody, 0.9, 0), (acc, 1.0, 0)), "reverb", 45), 24 * 60.0 / EVENING_BPM)


BOSS_BPM = 120
BOSS_MELODY = [("E4", 1), ("E4", 0.5), ("E4", 0.5), ("G4", 1), ("B4", 1), ("E5", 2), ("D5", 1), ("B4", 1),
               ("C5", 1), ("C5", 0.5), ("C5", 0.5), ("E5", 1), ("C5", 1), ("B4", 2), ("F#4", 1), ("B4", 1),
               ("E5", 1), ("D5", 0.5), ("C5", 0.5), ("B4", 1), ("G4", 1), ("C5", 1), ("E5", 1), ("G5", 2),
               ("F#5", 1), ("E5", 0.5), ("D#5", 0.5), ("F#5", 1), ("B4", 1), ("E5", 3), (None, 1)]
BOSS_BASS = ["E2", "E2", "A2", "B2", "E2", "C3", "B2", "E2"]


def music_boss(g, r):
    brass = chord_voice("sawtooth", 0.3, 2200, 1.005)
    melody = notes_track(g, BOSS_MELODY, BOSS_BPM, brass)
    bass = notes_track(g, [(n, 1) for n in BOSS_BASS for _ in range(4)], BOSS_BPM, chord_voice("square", 0.3, 700))
    drums = beats_track(g, "k.s.k.s." * 8, BOSS_BPM)
    band = g.mix((melody, 1.0, 0), (bass, 0.7, 0), (drums, 0.8, 0))
    # A loudspeaker on a pole: narrow band, overdriven, a little hall.
    band = g.fx(band, "highpass", 350, "lowpass", 3800, "overdrive", 6, "equalizer", 1500, "1o", 5, "reverb", 30)
    return g.fold(band, 32 * 60.0 / BOSS_BPM)


def amb_street(g, r):
    d = 22.0
    wind = g.synth(d, "brownnoise", fx=["lowpass", 420, "tremolo", 0.12, 50])
    leaves = g.synth(d, "pinknoise", fx=["bandpass", 3200, "2o", "tremolo", 0.3, 80, "vol", 0.12])
    chirps = []
    t = 1.0
    while t < d - 3:
        f = r.uniform(3000, 4200)
        chirps.append((chirp(g, f, f * 1.3, 0.06), 0.08, t))
        t += r.uniform(1.5, 4.0)
    return g.loop(g.mix((wind, 0.8, 0), (leaves, 1.0, 0), *chirps), 2.0)


def amb_meadow(g, r):
    d = 20.0
    chirr = g.synth(d, "whitenoise", "square", "amod", 42, fx=["highpass", 5200, "tremolo", 0.7, 60, "vol", 0.35])
    chirr2 = g.synth(d, "whitenoise", "square", "amod", 37, fx=["highpass", 6000, "tremolo", 0.45, 70, "vol", 0.25])
    air = g.synth(d, "brownnoise", fx=["lowpass", 350, "tremolo", 0.1, 40, "vol", 0.5])
    return g.loop(g.mix((chirr, 1.0, 0), (chirr2, 1.0, 0.3), (air, 1.0, 0)), 2.0)


def amb_kitchen(g, r):
    ticks = []
    for s in range(16):
        f = 2400 if s % 2 == 0 else 2000
        ticks.append(g.cat(g.synth(0.012, "sine", f, fx=["fade", "l", 0, 0.012, 0.011]), g.silence(0.988)))
    clock = g.cat(*ticks)
    hum = g.synth(16.0, "sine", 50, "sine", "mix", 100, fx=["vol", 0.05])
    room = g.synth(18.0, "brownnoise", fx=["lowpass", 600, "vol", 0.15])
    kettle = g.synth(18.0, "pinknoise", fx=["bandpass", 5000, "0.5o", "tremolo", 0.25, 60, "vol", 0.03])
    bed = g.loop(g.mix((room, 1.0, 0), (kettle, 1.0, 0)), 2.0)
    return g.mix((clock, 0.5, 0), (hum, 1.0, 0), (bed, 1.0, 0))


def peak_db(path):
    r = subprocess.run(["sox", path, "-n", "stats"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    for line in r.stderr.splitlines():
        if line.startswith("Pk lev dB"):
            return float(line.split()[-1].replace("-inf", "-999"))
    return -999.0


def encode(made, out, wav, ends, serial):
    """Ogg Vorbis at a fixed serial. Narrow high tones (birds, chimes) overshoot in the
    encoder; such a file is encoded again, lower by the overshoot, until it stays clear."""
    peak = float(PEAK_DB)
    for _ in range(4):
        Gen.sox([made, "-r", RATE, "-c", 1, "-e", "signed-integer", "-b", 16, wav] + ends +
                ["gain", "-n", f"{peak:.2f}"])
        r = subprocess.run(["oggenc", "-Q", "-q", QUALITY, "--serial", str(serial), "-o", out, wav],
                           stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            sys.exit(f"sfx: oggenc {out} failed: {r.stderr.strip()[:300]}")
        over = peak_db(out) - float(PEAK_DB)
        if over < 1.5:
            return
        peak -= over


RECIPES = {f.__name__: f for f in (
    ui_tap, coin, page, level_up, step,
    cut_grass, cut_stem, cut_thick, sap_slap, clean_ring, fall_rustle, fluff, stem_creak, thud, bounce,
    stone, rebar, flowers, gnome, combo_1, combo_2, combo_3,
    whoosh_light, whoosh_medium, whoosh_heavy, whoosh_spin, tape_rip, stare,
    stick_snap, stick_crack, burn, pickup, day_won, day_lost, spin_ready, rage,
    bird, grasshopper, dog_bark, train, garage_clank, site_thud, river_plop,
    chain, gunshot, goose_honk, goose_hiss,
    music_boss, music_title, amb_street, amb_meadow, amb_kitchen, music_evening)}
LOOPED = {"music_title", "music_evening", "music_boss", "amb_street", "amb_meadow", "amb_kitchen"}


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sound, n, out_dir, tmp_root = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    recipe = RECIPES.get(sound)
    if not recipe:
        sys.exit(f"sfx: no recipe for {sound}")
    tmp = os.path.join(tmp_root, sound)
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    os.makedirs(out_dir, exist_ok=True)
    for k in range(1, max(1, n) + 1):
        g = Gen(tmp, f"{sound}:{k}:noise")
        r = random.Random(f"{sound}:{k}")
        made = recipe(g, r)
        ends = [] if sound in LOOPED else ["fade", "t", 0.002, 0, 0.01]
        name = f"{sound}_{k}.ogg"
        encode(made, os.path.join(out_dir, name), os.path.join(tmp, f"final_{k}.wav"), ends,
               zlib.crc32(name.encode()) & 0x7FFFFFFF)
    shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
