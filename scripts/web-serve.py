#!/usr/bin/env python3
"""Serves a folder of static files on 127.0.0.1 (the page in build/web/), as any static host
would, with the type browsers need for WebAssembly. Prints the page's address."""
import argparse
import functools
import http.server
import sys


class StaticFiles(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".json": "application/json",
        ".data": "application/octet-stream",
    }

    def log_message(self, format, *args):  # one short line per request
        sys.stderr.write("web-serve: %s\n" % (format % args))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("folder")
    args = parser.parse_args()
    handler = functools.partial(StaticFiles, directory=args.folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        print("Pocket Clinic is served on http://127.0.0.1:%d/ (Ctrl+C stops)" % args.port, flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
