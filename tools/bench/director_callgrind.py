#!/usr/bin/env python3
"""Instructions per day director step at peak density, counted by callgrind.

  director_callgrind.py [BENCH_DIRECTOR]

Runs bench_director's BM_DirectorStepBatch under valgrind's callgrind, collecting only
inside run_director_steps (one batch of steps), and prints one JSON line:
{"bench": "director_step/instructions", "value": ..., "unit": "instructions"}.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

BATCH = 100  # the steps of one batch in bench_director.cpp


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "bench_director")
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no",
                        "--toggle-collect=run_director_steps*", "--callgrind-out-file=" + out, binary,
                        "--benchmark_filter=BM_DirectorStepBatch"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        total = 0
        with open(out) as f:
            for line in f:
                m = re.match(r"(?:summary|totals):\s+(\d+)", line)
                if m:
                    total = int(m.group(1))
    print(json.dumps({"bench": "director_step/instructions", "value": total / BATCH, "unit": "instructions"}))


if __name__ == "__main__":
    main()
