#!/usr/bin/env python3
"""Splits the merged resource tree for the browser: a core the page preloads, and a later
package fetched once the title shows.

  web_packages.py --res RES --rules web/packages.json --core CORE_DIR --later OUT.data --stamp STAMP

The rules file lists the resource paths of the later package as shell patterns ("later"), the
ones kept in the core although a pattern takes them ("keep"), and the ones no package carries
("omit"; the tests' fixtures are not in the tree at all). CORE_DIR is made afresh:
hard links (else copies) of every core file, plus packages/later.json, the later package's index
({"data": basename of OUT.data, "bytes": N, "files": [[path, start, end], ...]}). OUT.data is
the later files end to end. STAMP lists the core files with their sizes and times and changes
only when they do (the page's link step, which packs the core, depends on it). Quick enough to
run on every build. Prints one summary line.
"""
import argparse
import fnmatch
import json
import os
import shutil
import sys


def walk(root):
    out = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            full = os.path.join(folder, name)
            out.append(os.path.relpath(full, root).replace(os.sep, "/"))
    return out


def is_omitted(path, rules):
    return any(fnmatch.fnmatchcase(path, p) for p in rules.get("omit", []))


def is_later(path, rules):
    if any(fnmatch.fnmatchcase(path, p) for p in rules.get("keep", [])):
        return False
    return any(fnmatch.fnmatchcase(path, p) for p in rules.get("later", []))


def place(src, dst):
    if os.path.isfile(dst):
        try:
            if os.path.samefile(src, dst):
                return
        except OSError:
            pass
        os.remove(dst)
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


def write_if_changed(path, data):
    """Keeps the file's time when nothing changed, so the link step is not re-run for nothing."""
    if os.path.isfile(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--res", required=True)
    ap.add_argument("--rules", required=True)
    ap.add_argument("--core", required=True)
    ap.add_argument("--later", required=True)
    ap.add_argument("--stamp", required=True)
    args = ap.parse_args()
    with open(args.rules, encoding="utf-8") as f:
        rules = json.load(f)

    files = [p for p in walk(args.res) if not is_omitted(p, rules)]
    later = [p for p in files if is_later(p, rules)]
    core = [p for p in files if not is_later(p, rules)]
    if any(p.startswith("packages/") for p in files):
        sys.exit("web_packages: the resource tree already has a packages/ folder")

    index_path = "packages/later.json"
    wanted = set(core) | {index_path}
    if os.path.isdir(args.core):
        for p in walk(args.core):
            if p not in wanted:
                os.remove(os.path.join(args.core, p))
    for p in core:
        place(os.path.join(args.res, p), os.path.join(args.core, p))

    blob = bytearray()
    index = []
    for p in later:
        with open(os.path.join(args.res, p), "rb") as f:
            data = f.read()
        index.append([p, len(blob), len(blob) + len(data)])
        blob += data
    write_if_changed(args.later, bytes(blob))
    os.makedirs(os.path.join(args.core, "packages"), exist_ok=True)
    text = json.dumps({"data": os.path.basename(args.later), "bytes": len(blob), "files": index}, separators=(",", ":"))
    write_if_changed(os.path.join(args.core, index_path), text.encode("utf-8"))
    listing = []
    for p in sorted(wanted):
        st = os.stat(os.path.join(args.core, p))
        listing.append(f"{p} {st.st_size} {st.st_mtime_ns}")
    write_if_changed(args.stamp, ("\n".join(listing) + "\n").encode("utf-8"))
    core_bytes = sum(os.path.getsize(os.path.join(args.res, p)) for p in core)
    print(f"web_packages: core {len(core)} files {core_bytes} bytes, later {len(later)} files {len(blob)} bytes")


if __name__ == "__main__":
    main()
