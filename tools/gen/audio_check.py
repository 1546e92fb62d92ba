#!/usr/bin/env python3
"""Listen-check of generated sounds by numbers: length, peak and loudness of every .ogg.

Flags a file that is silent (RMS below -45 dBFS), clipped (peak at or above -0.1 dBFS), stereo,
or of an odd length (voice lines 0.25 to 6 s, one-shot effects 0.02 to 3 s, loops and the
train 4 to 40 s). Prints one line per flagged file and a summary; exits 1 when any is flagged.

Usage: audio_check.py DIR [DIR...]   (e.g. build/release/res/audio/sfx build/release/res/audio/vo)
"""
import os
import subprocess
import sys

LONG = ("music_", "amb_", "train_")


def stats(path):
    r = subprocess.run(["sox", path, "-n", "stats"], stderr=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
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
        return 0.25, 6.0
    if name.startswith(LONG):
        return 4.0, 40.0
    return 0.02, 3.0


def main():
    files = []
    for d in sys.argv[1:]:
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
    print(f"audio_check: {len(files)} files, {total_sec:.0f} s, {total_bytes / 1024:.0f} KiB, {bad} flagged")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
