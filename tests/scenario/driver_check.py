#!/usr/bin/env python3
"""Runs `buryanoboy --headless` as a player's tooling would and checks what it leaves.

  driver_check.py BINARY WORKDIR

1. --frames 120 --grab 60:f.png --dump d.json: exit 0, a PNG of the window's size that is
   not one flat colour, and a JSON dump with the frame count, no missing resource, the
   screen on TITLE and the title's buttons with their window rectangles.
2. A scripted tap at the centre of the listed Play button starts the day: the screen is DAY,
   and once the route preview of the village day has closed (4 s) the director walks.
3. --input with a malformed third line: exit code 2 and the line named on stderr.
4. --help prints the driver's and the game's flags and exits 0; an unknown flag is an error
   that names it (exit code 2), also after "--".
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """Decodes an 8-bit RGBA, non-interlaced PNG (what stb_image_write makes)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 6, "expected 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def main():
    binary, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    png, dump = os.path.join(work, "f.png"), os.path.join(work, "d.json")
    for p in (png, dump):
        if os.path.exists(p):
            os.remove(p)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    # A fresh user folder: a profile left in the machine's own (say, with a second stick, which
    # turns Play into the shed's morning choice) must not change what the player meets here.
    user = tempfile.mkdtemp(prefix="driver_user_", dir=work)
    run = subprocess.run([binary, "--headless", "--frames", "120", "--user-dir", user, "--grab", "60:" + png,
                          "--dump", dump],
                         env=env, capture_output=True, text=True, timeout=120)
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    assert run.returncode == 0, f"exit code {run.returncode}"

    width, height, rows = read_png(png)
    assert (width, height) == (960, 540), f"the PNG is {width}x{height}"
    colours = {rows[y][x * 4:x * 4 + 3] for y in range(0, height, 9) for x in range(0, width, 9)}
    assert len(colours) > 20, f"the frame looks blank ({len(colours)} colours)"

    with open(dump, encoding="utf-8") as f:
        snapshot = json.load(f)
    assert snapshot["frames"] == 120, snapshot["frames"]
    assert snapshot["gl"] is True
    # Run without --res: every packaged file must still be found through the resolved root.
    missing = [w for w in snapshot["warnings"] if "cannot read" in w or "not found" in w]
    assert not missing, missing
    assert snapshot["screen"] == "TITLE", snapshot["screen"]
    assert snapshot["render"]["draw_calls"] > 0 and snapshot["render"]["triangles"] > 0, snapshot["render"]
    texts = [b["text"] for b in snapshot["buttons"]]
    play = next((b for b in snapshot["buttons"] if b["text"].startswith("Играть")), None)
    assert play is not None, texts
    x, y, w, h = play["rect"]
    assert w > 0 and h > 0 and 0 <= x and x + w <= width and 0 <= y and y + h <= height, play

    # A tap at the Play button's centre, as a player would: the day starts.
    script = os.path.join(work, "play.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write(f"0.5 tap {(x + w / 2) / width:.4f} {(y + h / 2) / height:.4f}\n")
    # Day 1 is a village day: its route preview holds the day for 4 s before the walk.
    run = subprocess.run([binary, "--headless", "--frames", "450", "--user-dir", user, "--input", script, "--dump",
                          dump],
                         env=env, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, f"exit code {run.returncode}: {run.stderr}"
    with open(dump, encoding="utf-8") as f:
        snapshot = json.load(f)
    assert snapshot["screen"] == "DAY", snapshot["screen"]
    assert snapshot["director"]["mode"] == "WALK" and snapshot["director"]["distance"] > 0, snapshot["director"]

    script = os.path.join(work, "bad_input.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write("# a swipe, then a typo\n0.1 swipe 0.2 0.5 0.8 0.5 0.2\n0.5 tapp 0.5 0.5\n")
    run = subprocess.run([binary, "--headless", "--frames", "10", "--input", script],
                         env=env, capture_output=True, text=True, timeout=60)
    assert run.returncode == 2, f"a malformed script gave exit code {run.returncode}"
    assert "line 3" in run.stderr and "tapp" in run.stderr, run.stderr

    run = subprocess.run([binary, "--help"], env=env, capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, f"--help gave exit code {run.returncode}"
    for flag in ("--headless", "--frames", "--dump", "--hitch", "--director-day"):
        assert flag in run.stdout, f"--help does not list {flag}: {run.stdout}"
    for args in (["--headless", "--frames", "5", "--bogus"], ["--headless", "--frames", "5", "--", "--frame", "3"]):
        run = subprocess.run([binary] + args, env=env, capture_output=True, text=True, timeout=60)
        assert run.returncode == 2, f"{args} gave exit code {run.returncode}"
        assert args[-1 if args[-1] == "--bogus" else -2] in run.stderr, run.stderr
    shutil.rmtree(user, ignore_errors=True)
    print("driver check: ok")


if __name__ == "__main__":
    main()
