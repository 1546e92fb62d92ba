#!/usr/bin/env python3
"""The web download: the sizes of the files the page fetches, raw and gzipped (level 9).

  web_size.py BUILD_WEB

Prints one JSON line per figure, {"bench": "web_size/<file>", "value": ..., "unit": "bytes"}
(and ".../gzip"), then the totals. A missing file is skipped with a note on stderr.
"""
import gzip
import json
import os
import sys

FILES = ["buryanoboy.wasm", "buryanoboy.data", "buryanoboy.js", "index.html"]


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    total = total_gz = 0
    for name in FILES:
        path = os.path.join(site, name)
        if not os.path.isfile(path):
            print(f"web_size: {path} is missing", file=sys.stderr)
            continue
        with open(path, "rb") as f:
            data = f.read()
        packed = len(gzip.compress(data, compresslevel=9))
        total += len(data)
        total_gz += packed
        print(json.dumps({"bench": f"web_size/{name}", "value": len(data), "unit": "bytes"}))
        print(json.dumps({"bench": f"web_size/{name}/gzip", "value": packed, "unit": "bytes"}))
    print(json.dumps({"bench": "web_size/total", "value": total, "unit": "bytes"}))
    print(json.dumps({"bench": "web_size/total/gzip", "value": total_gz, "unit": "bytes"}))


if __name__ == "__main__":
    main()
