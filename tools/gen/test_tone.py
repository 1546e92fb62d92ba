#!/usr/bin/env python3
"""The stream tests' fixture: two seconds of stereo tones (440 Hz left, 660 Hz right, half
scale) as Ogg Vorbis. The bytes repeat from build to build: sox seeds its dither alike (-R),
oggenc takes a fixed serial, so every build's tests decode the same samples.

Usage: test_tone.py <out.ogg> <tmp.wav>
"""
import subprocess
import sys


def make(ogg, wav):
    subprocess.run(["sox", "-q", "-R", "-n", "-r", "48000", "-b", "16", "-c", "2", wav,
                    "synth", "2", "sine", "440", "sine", "660", "vol", "0.5"], check=True)
    subprocess.run(["oggenc", "-Q", "-q", "5", "-s", "1", wav, "-o", ogg], check=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    make(sys.argv[1], sys.argv[2])
