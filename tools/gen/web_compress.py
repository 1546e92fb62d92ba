#!/usr/bin/env python3
"""Writes FILE.gz (gzip -9) and FILE.br (brotli, when the module is there) beside each FILE, as a
static host serves them. A file whose compressed copies are newer than it is skipped.

  web_compress.py FILE...
"""
import gzip
import os
import sys

try:
    import brotli
except ImportError:  # the .gz alone still serves
    brotli = None


def fresh(src, dst):
    return os.path.isfile(dst) and os.path.getmtime(dst) >= os.path.getmtime(src)



def write(path, data, raw_size):
    """A copy no smaller than the file is not worth its header: none is left."""
    if len(data) >= raw_size:
        if os.path.exists(path):
            os.remove(path)
        return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    for src in sys.argv[1:]:
        if not os.path.isfile(src):
            print(f"web_compress: {src} is missing", file=sys.stderr)
            continue
        with open(src, "rb") as f:
            data = None
            if not fresh(src, src + ".gz"):
                data = f.read()
                write(src + ".gz", gzip.compress(data, compresslevel=9, mtime=0), len(data))
            if brotli and not fresh(src, src + ".br"):
                if data is None:
                    data = f.read()
                # The packages are mostly Ogg and JPEG already: a high level buys little there.
                quality = 5 if src.endswith(".data") else 11
                write(src + ".br", brotli.compress(data, quality=quality), len(data))
    if not brotli:
        print("web_compress: no brotli module; wrote .gz only", file=sys.stderr)


if __name__ == "__main__":
    main()
