#!/usr/bin/env python3
"""Serves a folder of static files on 127.0.0.1 (the page in build/web/), as any static host
would, with the type browsers need for WebAssembly and the headers a host of the page should send
(HEADERS: its content security policy, no framing by other sites). Prints the page's address."""
import argparse
import functools
import http.server
import sys


# The page runs no inline script and compiles only its own WebAssembly; it fetches its own files,
# and the remote configuration and pictures over https; its service worker and manifest are its
# own; no other site may frame it.
CONTENT_SECURITY_POLICY = (
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self' https:; "
    "img-src 'self' data:; style-src 'self'; object-src 'none'; worker-src 'self'; "
    "manifest-src 'self'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'")
HEADERS = {
    "Content-Security-Policy": CONTENT_SECURITY_POLICY,
    "X-Frame-Options": "DENY",
    "X-Content-Type-Options": "nosniff",
    "Referrer-Policy": "no-referrer",
}


class StaticFiles(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".json": "application/json",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
    }

    def end_headers(self):
        for name, value in HEADERS.items():
            self.send_header(name, value)
        super().end_headers()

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
