#!/usr/bin/env python3
"""The web download: the sizes of the files the page fetches, raw, gzipped (level 9) and as
served (the smallest of the raw file and the .br / .gz copies the build lays beside it, which
web/serve.py and a static host send), split into what comes before the title and the later
package fetched after it.

  web_size.py BUILD_WEB

Prints one JSON line per figure, {"bench": "web_size/<file>", "value": ..., "unit": "bytes"}
(and ".../gzip", ".../served"), then "web_size/before_title" and "web_size/later" with their
".../gzip" and ".../served". A missing file is skipped with a note on stderr.
"""
import gzip
import json
import os
import sys

BEFORE_TITLE = ["index.html", "buryanoboy.js", "buryanoboy.wasm", "buryanoboy.data"]
LATER = ["buryanoboy.later.data"]


def served_size(path, raw):
    sizes = [raw]
    for suffix in (".br", ".gz"):
        packed = path + suffix
        if os.path.isfile(packed) and os.path.getmtime(packed) >= os.path.getmtime(path):
            sizes.append(os.path.getsize(packed))
    return min(sizes)


def emit(name, value):
    print(json.dumps({"bench": f"web_size/{name}", "value": value, "unit": "bytes"}))


def measure(site, files):
    total = [0, 0, 0]
    for name in files:
        path = os.path.join(site, name)
        if not os.path.isfile(path):
            print(f"web_size: {path} is missing", file=sys.stderr)
            continue
        with open(path, "rb") as f:
            data = f.read()
        figures = [len(data), len(gzip.compress(data, compresslevel=9)), served_size(path, len(data))]
        for i, suffix in enumerate(["", "/gzip", "/served"]):
            emit(name + suffix, figures[i])
            total[i] += figures[i]
    return total


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    for group, files in (("before_title", BEFORE_TITLE), ("later", LATER)):
        total = measure(site, files)
        for i, suffix in enumerate(["", "/gzip", "/served"]):
            emit(group + suffix, total[i])


if __name__ == "__main__":
    main()
