#!/usr/bin/env python3
"""Instructions a whole game frame at peak village density, counted by callgrind.

  frame_callgrind.py [BURYANOBOY] [--quick]

Walks story day 5 with the director (`--director-day 5`) and instruments only frames
FROM..TO (the driver's --count) at the day's densest stretch. Without GL (no grab) and with
GL (a grab opens the offscreen context; --draw-from leaves the frames before the span undrawn),
each in portrait and landscape. With GL the CPU side is the span less what runs inside our
calls into the driver (Mesa, LLVM, llvmpipe's compiled shaders, and the C library's copies
and allocations done for them), and a frame's calls into GL are counted too; its window is small so llvmpipe's pixels do not swamp the run, the interface is laid out in view
units anyway.
Prints JSON lines: frame/<gl>/<orientation>/instructions and .../interface_share (the
inclusive cost of UiRoot's layout and overlay over the frame's; with GL less the canvas
renderer's submission), and with GL .../gl_calls. --quick counts 100 frames of each span.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

DRIVER_OBJECTS = ("libgallium", "libLLVM", "swrast", "libGLESv2", "libGLX", "libEGL", "libglapi", "libGLdispatch",
                  "libgbm", "libdrm", "libexpat", "libz.so", "libzstd", "libxcb", "libX11", "libwayland")
UI_FUNCTIONS = ("UiRoot::layout()", "UiRoot::draw_overlay(int, int)")


def is_driver(ob):
    # llvmpipe's JIT-compiled shaders run from anonymous memory: callgrind names no object.
    return ob == "???" or any(d in ob for d in DRIVER_OBJECTS)


def driver_entries(out):
    """Instructions spent inside calls from our code into the GL driver (through the PLT or
    straight), and how many such calls: the driver's share of the span."""
    obj_names, fn_names, fn_ob, arcs = {}, {}, {}, []

    def named(table, text):
        m = re.match(r"\((\d+)\)(?:\s+(.*))?", text)
        if not m:
            return text
        if m.group(2):
            table[m.group(1)] = m.group(2)
        return m.group(1)

    ob = fn = cob = cfn = calls = None
    with open(out) as f:
        for line in f:
            if line.startswith("ob="):
                ob = named(obj_names, line[3:].strip())
            elif line.startswith("fn="):
                fn = named(fn_names, line[3:].strip())
                fn_ob.setdefault(fn, ob)
                cob = None
            elif line.startswith("cob="):
                cob = named(obj_names, line[4:].strip())
            elif line.startswith("cfn="):
                cfn = named(fn_names, line[4:].strip())
                fn_ob.setdefault(cfn, cob or ob)
            elif line.startswith("calls="):
                calls = int(line[6:].split()[0])
            elif calls is not None and line[:1] in "0123456789+-*":
                parts = line.split()
                arcs.append((fn, cfn, calls, int(parts[1]) if len(parts) > 1 else 0))
                calls = cob = None
    object_of = lambda f: obj_names.get(fn_ob.get(f), "")
    in_driver = lambda f: any(d in object_of(f) for d in DRIVER_OBJECTS)
    plt = {a for a, b, _, _ in arcs if object_of(a) == "???" and in_driver(b)}  # stubs into GL
    spent = count = 0
    for a, b, n, c in arcs:
        if not is_driver(object_of(a)) and (b in plt or in_driver(b)):
            spent += c
            count += n
    return spent, count


def annotate(out, inclusive):
    text = subprocess.run(["callgrind_annotate", "--inclusive=" + ("yes" if inclusive else "no"), "--threshold=100",
                           out], check=True, capture_output=True, text=True).stdout
    rows = []
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+)\s+(?:\([^)]*\)\s+)?[^:\s]*:(.*?)\s*(?:\[(.*)\])?$", line)
        if m and m.group(1).replace(",", "").isdigit() and m.group(2):
            rows.append((int(m.group(1).replace(",", "")), m.group(2), m.group(3) or ""))
    return text, rows


def run(binary, gl, size, frames, span, delta, tmp):
    out = os.path.join(tmp, "cg.out")
    args = ["valgrind", "--tool=callgrind", "--instr-atstart=no", "--callgrind-out-file=" + out, binary,
            "--headless", "--frames", str(frames), "--size", size, "--user-dir", os.path.join(tmp, "user"),
            "--delta", repr(delta), "--count", "%d:%d" % span]
    if gl:
        # Frames before the span run undrawn (as without GL), a few drawn ahead of it so the
        # uploads of the first drawn frame stay out of the count.
        args += ["--draw-from", str(max(1, span[0] - 10)), "--grab", "%d:%s" % (frames, os.path.join(tmp, "grab.png"))]
    args += ["--", "--director-day", "5"]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", LP_NUM_THREADS="0")
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    n = span[1] - span[0] + 1
    _, selfs = annotate(out, False)
    total = sum(c for c, _, _ in selfs)
    calls = 0
    if gl:
        spent, calls = driver_entries(out)
        total -= spent
    text, incl = annotate(out, True)
    ui = sum(c for c, fn, _ in incl if fn in UI_FUNCTIONS)
    if gl:
        # The overlay's GL submission (CanvasRenderer::draw, mostly driver) is left out.
        ui -= sum(c for c, fn, _ in incl if fn.startswith("CanvasRenderer::draw("))
    return total / n, ui / n, calls / n


def main():
    argv = [a for a in sys.argv[1:] if not a.startswith("--")]
    quick = "--quick" in sys.argv
    binary = argv[0] if argv else os.path.join(os.path.dirname(__file__), "..", "..", "build", "release", "buryanoboy")
    cases = [(False, "720x1280", "portrait"), (False, "1280x720", "landscape"),
             (True, "72x128", "portrait"), (True, "128x72", "landscape")]
    for gl, size, name in cases:
        # Day time 217-250 s; with GL the drawn frames are slow under valgrind (llvmpipe), so
        # fewer of them are counted, from the same start.
        delta, span = (1.0 / 60.0, (13001, 15000)) if not gl else (1.0 / 60.0, (13001, 13100))
        if quick:
            span = (span[0], span[0] + 99)
        frames = span[1] + 1
        with tempfile.TemporaryDirectory() as tmp:
            per_frame, ui, calls = run(binary, gl, size, frames, span, delta, tmp)
        key = "frame/%s/%s" % ("gl_cpu" if gl else "no_gl", name)
        print(json.dumps({"bench": key + "/instructions", "value": round(per_frame), "unit": "instructions"}))
        print(json.dumps({"bench": key + "/interface_share", "value": round(ui / per_frame, 3) if per_frame else 0,
                          "unit": "fraction"}))
        if gl:
            print(json.dumps({"bench": key + "/gl_calls", "value": round(calls), "unit": "calls"}))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
