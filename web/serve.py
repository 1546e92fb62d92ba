#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 with the wasm MIME type (and no caching), as a static host
would: where FILE.br or FILE.gz lies beside FILE and the browser accepts that encoding, the
compressed copy is sent with its Content-Encoding.

--port 0 takes a free port; the first line printed is always "serving http://127.0.0.1:PORT/".
--rate BYTES_PER_SECOND shares one link of that speed between every download (a slow line).
--hold NAME keeps each request for NAME waiting until /__release/NAME is asked for (tests).
"""
import argparse
import functools
import http.server
import os
import sys
import threading
import time

CHUNK = 16384


class Link:
    """One line shared by every connection: each chunk waits for its turn."""

    def __init__(self, rate):
        self.rate = rate
        self.lock = threading.Lock()
        self.free_at = 0.0

    def send(self, out, data):
        for i in range(0, len(data), CHUNK):
            piece = data[i:i + CHUNK]
            if self.rate > 0:
                with self.lock:
                    start = max(time.monotonic(), self.free_at)
                    self.free_at = start + len(piece) / self.rate
                    done_at = self.free_at
                time.sleep(max(0.0, done_at - time.monotonic()))
            out.write(piece)


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}
    link = Link(0)
    held = {}  # name -> threading.Event

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, fmt, *args):  # keep test output quiet
        pass

    def do_GET(self):
        name = self.path.split("?", 1)[0].lstrip("/")
        if name.startswith("__release/"):
            event = self.held.get(name[len("__release/"):])
            if event:
                event.set()
            self.send_response(204 if event else 404)
            self.end_headers()
            return
        event = self.held.get(name)
        if event:
            event.wait(600)
        f = self.send_head()
        if f:
            try:
                self.link.send(self.wfile, f.read())
            except (BrokenPipeError, ConnectionResetError):
                pass
            finally:
                f.close()

    def send_head(self):
        path = self.translate_path(self.path)
        if not os.path.isfile(path):
            return super().send_head()
        accepted = [e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")]
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            packed = path + suffix
            if encoding in accepted and os.path.isfile(packed) and os.path.getmtime(packed) >= os.path.getmtime(path):
                f = open(packed, "rb")
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", encoding)
                self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return f
        return super().send_head()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--dir", default=".")
    parser.add_argument("--rate", type=float, default=0, help="bytes per second for the whole line (0: no limit)")
    parser.add_argument("--hold", action="append", default=[], help="a file held back until /__release/NAME")
    args = parser.parse_args()
    Handler.link = Link(args.rate)
    Handler.held = {name: threading.Event() for name in args.hold}
    handler = functools.partial(Handler, directory=args.dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)


if __name__ == "__main__":
    main()
