#!/usr/bin/env python3
"""Serves the browser build's site folder for a person or the smoke test to open.

  web_serve.py SITE [--port 8080] [--bind 127.0.0.1] [--no-isolation] [--https]

Every answer carries the two headers that make the page cross-origin isolated (the game's threads
need SharedArrayBuffer): Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
require-corp. --no-isolation leaves them out, to see the page's own message about it. --https
serves over TLS with a self-signed certificate made once under build/web-cert (a phone on the same
network treats a plain-HTTP page as insecure, and an insecure page is never isolated).
"""

import argparse
import functools
import http.server
import os
import socketserver
import ssl
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Handler(http.server.SimpleHTTPRequestHandler):
    isolation = True

    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".ogg": "audio/ogg",
    }

    def end_headers(self):
        if self.isolation:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        # A rebuilt game must not meet an old copy in the browser's cache.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if os.environ.get("SF_WEB_SERVE_QUIET"):
            return
        super().log_message(format, *args)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def certificate():
    folder = os.path.join(ROOT, "build", "web-cert")
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    if not (os.path.exists(cert) and os.path.exists(key)):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "365",
                        "-subj", "/CN=squadfire-local", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
        os.chmod(key, 0o600)
    return cert, key


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--no-isolation", action="store_true")
    parser.add_argument("--https", action="store_true")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"web_serve.py: no index.html in {args.site}: build the web preset first (tools/web build)")
    Handler.isolation = not args.no_isolation
    handler = functools.partial(Handler, directory=args.site)
    with Server((args.bind, args.port), handler) as server:
        scheme = "http"
        if args.https:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*certificate())
            server.socket = context.wrap_socket(server.socket, server_side=True)
            scheme = "https"
        port = server.server_address[1]
        print(f"web_serve.py: serving {args.site} at {scheme}://{args.bind}:{port}/"
              f"{'' if Handler.isolation else ' WITHOUT the isolation headers'}", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
