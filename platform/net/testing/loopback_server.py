#!/usr/bin/env python3
"""A loopback HTTP server for the tests: scripted replies, a log of every request.

    loopback_server.py --script SCRIPT.json --log LOG.jsonl [--tls-cert CERT --tls-key KEY]

It listens on a free port of 127.0.0.1 and prints "PORT <number>" on its first line of output.
Each request is appended to the log as one JSON object per line (method, path, query, version,
headers, body as hexadecimal) before it is answered. The script is a JSON object with a list of
routes; the first route that matches a request answers it:

    {"routes": [
      {"method": "GET", "path": "/a.txt", "body": "text"},
      {"method": "POST", "path": "/ext.dll", "command": "GetVersion", "body": "1.0"},
      {"path": "*", "status": 500, "reason": "Broken", "body": "no"}
    ]}

Matching keys: "method" ("*" or absent: any), "path" (without the query; "*" or absent: any),
"query" (exact), "command" (the form field "Command" of a form request body).
Reply keys: "status", "reason", "headers" ({name: value} or [[name, value], ...]), one body source of "body" (text),
"body_hex", "body_file", "body_pattern" ({"text": t, "size": n}: t repeated to n bytes) or
"echo" (the request's own body), and the behaviours "delay_ms" (wait before answering),
"cut_after" (announce the whole length, send that many body bytes, close), "chunked" (send the
body in chunks), "drop" (close without answering), "hang_ms" (wait without answering, then close)
"require_basic" ("user:password": answer 401 with a Basic challenge unless the request
carries those credentials), "raw" (send exactly these bytes in place of a reply, then close: a
list of pieces, each a Latin-1 string or a pattern {"text": t, "size": n}) and "early" (answer as
soon as the request's headers are in, without reading its body, then close the way a careful server
does: stop writing, take what the client still sends for a moment, close).

Form requests ("MfcISAPICommand=FormRequest&Command=...") that no route answers go to the handler
table FORM_COMMANDS, keyed by the value of the field "Command"; later commands of the document
server are added there.
"""

import argparse
import binascii
import http.server
import json
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse

MAX_BODY = 256 << 20


def parse_form(body):
    """The fields of a form body, in order, as (name, raw value) pairs; values are not decoded."""
    fields = []
    for part in body.decode("latin-1").split("&"):
        name, _, value = part.partition("=")
        fields.append((name, value))
    return fields


def form_field(fields, name):
    for key, value in fields:
        if key == name:
            return value
    return None


def form_echo(fields, request):
    """Answers with the fields as "name=value" lines, as the server read them."""
    text = "".join("%s=%s\r\n" % (key, value) for key, value in fields)
    return 200, {"Content-Type": "text/plain"}, text.encode("latin-1")


# Form request commands by the value of the field "Command": handler(fields, request) gives
# (status, headers, body bytes).
FORM_COMMANDS = {
    "Echo": form_echo,
}


class Script:
    def __init__(self, path):
        with open(path, "r", encoding="utf-8") as f:
            data = json.load(f)
        self.routes = data.get("routes", [])

    def find(self, method, path, query, command):
        for route in self.routes:
            if route.get("method", "*") not in ("*", method):
                continue
            if route.get("path", "*") not in ("*", path):
                continue
            if "query" in route and route["query"] != query:
                continue
            if "command" in route and route["command"] != command:
                continue
            return route
        return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LoopbackServer/1"

    def setup(self):
        if isinstance(self.request, ssl.SSLSocket):
            self.request.do_handshake()
        super().setup()

    def log_message(self, format, *args):
        pass

    def __getattr__(self, name):
        if name.startswith("do_"):
            return self.answer
        raise AttributeError(name)

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                line = self.rfile.readline(1024)
                size = int(line.split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline(1024).strip():
                        pass
                    return body
                if len(body) + size > MAX_BODY:
                    raise ValueError("body too large")
                body += self.rfile.read(size)
                self.rfile.readline(1024)
        length = int(self.headers.get("Content-Length", "0") or "0")
        if length > MAX_BODY:
            raise ValueError("body too large")
        return self.rfile.read(length) if length > 0 else b""

    def record(self, path, query, body):
        entry = {
            "method": self.command,
            "path": path,
            "query": query,
            "version": self.request_version,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body_hex": binascii.hexlify(body).decode("ascii"),
        }
        line = json.dumps(entry) + "\n"
        with self.server.log_lock:
            with open(self.server.log_path, "a", encoding="ascii") as log:
                log.write(line)

    def answer(self):
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, split.query
        early = self.server.script.find(self.command, path, query, None)
        if early is not None and early.get("early"):
            self.record(path, query, b"")
            self.answer_early(early)
            return
        body = self.read_body()
        self.record(path, query, body)

        fields = None
        command = None
        if body.startswith(b"MfcISAPICommand=FormRequest"):
            fields = parse_form(body)
            command = form_field(fields, "Command")
        route = self.server.script.find(self.command, path, query, command)

        if route is None and command in FORM_COMMANDS:
            status, headers, content = FORM_COMMANDS[command](fields, self)
            route = {"status": status, "headers": headers}
        elif route is None:
            route = {"status": 404, "body": "no route for %s %s" % (self.command, path)}
            content = None
        else:
            content = None

        if route.get("delay_ms"):
            time.sleep(route["delay_ms"] / 1000.0)
        if "raw" in route:
            self.wfile.write(self.raw_of(route["raw"]))
            self.close_connection = True
            return
        if route.get("drop"):
            self.close_connection = True
            return
        if route.get("hang_ms") is not None:
            time.sleep(route["hang_ms"] / 1000.0)
            self.close_connection = True
            return

        expected = route.get("require_basic")
        if expected is not None:
            token = "Basic " + binascii.b2a_base64(expected.encode("utf-8"), newline=False).decode("ascii")
            if self.headers.get("Authorization") != token:
                route = {"status": 401, "headers": {"WWW-Authenticate": 'Basic realm="loopback"'},
                         "body": "who are you"}
                content = None

        if content is None:
            content = self.content_of(route, body)
        status = route.get("status", 200)
        self.send_response(status, route.get("reason"))
        headers = route.get("headers", {})
        headers = list(headers.items() if isinstance(headers, dict) else headers)
        for name, value in headers:
            self.send_header(name, value)
        # An HTTP/1.0 request without keep-alive gets its connection closed after the answer: the
        # answer says so, or a client would take the HTTP/1.1 reply for a connection it can use again.
        if self.close_connection and not any(name.lower() == "connection" for name, _ in headers):
            self.send_header("Connection", "close")
        if self.command == "HEAD":
            self.send_header("Content-Length", str(len(content)))
            self.end_headers()
            return
        if route.get("chunked"):
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            piece = max(1, int(route.get("chunk_size", 4096)))
            for start in range(0, len(content), piece):
                chunk = content[start:start + piece]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            self.wfile.write(b"0\r\n\r\n")
            return
        self.send_header("Content-Length", str(len(content)))
        self.end_headers()
        if "cut_after" in route:
            self.wfile.write(content[:route["cut_after"]])
            self.wfile.flush()
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        self.wfile.write(content)

    def answer_early(self, route):
        content = self.content_of(route, b"")
        self.send_response(route.get("status", 200), route.get("reason"))
        self.send_header("Connection", "close")
        self.send_header("Content-Length", str(len(content)))
        self.end_headers()
        self.wfile.write(content)
        self.wfile.flush()
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_WR)
            self.connection.settimeout(2)
            while self.connection.recv(65536):
                pass
        except OSError:
            pass

    @staticmethod
    def raw_of(pieces):
        out = b""
        for piece in pieces:
            if isinstance(piece, dict):
                text = piece["text"].encode("latin-1")
                out += (text * (int(piece["size"]) // len(text) + 1))[:int(piece["size"])]
            else:
                out += piece.encode("latin-1")
        return out

    @staticmethod
    def content_of(route, request_body):
        if route.get("echo"):
            return request_body
        if "body_hex" in route:
            return binascii.unhexlify(route["body_hex"])
        if "body_file" in route:
            with open(route["body_file"], "rb") as f:
                return f.read()
        if "body_pattern" in route:
            text = route["body_pattern"]["text"].encode("latin-1")
            size = int(route["body_pattern"]["size"])
            return (text * (size // len(text) + 1))[:size]
        return route.get("body", "").encode("utf-8")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def handle_error(self, request, client_address):
        kind, value = sys.exc_info()[:2]
        sys.stderr.write("loopback server: %s: %s\n" % (kind.__name__ if kind else "error", value))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.script = Script(args.script)
    server.log_path = args.log
    server.log_lock = threading.Lock()
    open(args.log, "w").close()
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
