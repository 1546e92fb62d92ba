#!/usr/bin/env python3
"""Wall time of the headless playthrough (tests/scenario/playthrough_check.py) on the release build.

  playthrough_time.py [BURYANOBOY]

Prints one JSON line: {"bench": "playthrough/wall", "value": seconds, "unit": "s"}. Seconds on
a shared machine move with its load; the instruction counts of frame_callgrind.py do not.
"""
import json
import os
import subprocess
import sys
import tempfile
import time


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "release", "buryanoboy")
    with tempfile.TemporaryDirectory() as tmp:
        start = time.monotonic()
        subprocess.run([sys.executable, os.path.join(root, "tests", "scenario", "playthrough_check.py"), binary,
                        os.path.join(tmp, "run")], check=True, stdout=subprocess.DEVNULL)
        seconds = time.monotonic() - start
    print(json.dumps({"bench": "playthrough/wall", "value": round(seconds, 1), "unit": "s"}))


if __name__ == "__main__":
    main()
