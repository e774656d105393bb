#!/usr/bin/env python3
"""A symbol server for the tests: the loopback server of platform/net taught the symbol commands,
over HTTP form requests and over a plain TCP socket.

Takes the arguments of loopback_server.py. Besides "routes", the script holds a key
"symbol_server":

    {"symbol_server": {
       "running": "reply of IsRunning" (default "OK! Server Running"),
       "greeting": "greeting of the socket server" (default "Server Ready\\r\\n"),
       "preview_delay_ms": n (each preview is answered that much later, as a slow server would),
       "socket": true (also serve the socket protocol; its port is written to the file
                 "socket_port" beside the script, each command it receives to "socket_log"),
       "libraries": [{"name": "...", "numsymbols": n (default: the symbols' count),
                      "names": "reply of Symbolname" (default: the names joined by CR LF),
                      "symbols": [{"name": "...", "color": [r, g, b], "drawing_file": "path"}]}]
     }}

Previews are 48 by 48 24-bit packed DIBs of the symbol's colour, made here with struct and zlib;
drawings are the bytes of the drawing file, packed with zlib.
"""

import importlib.util
import json
import os
import socket
import struct
import sys
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
LOOPBACK = os.path.normpath(os.path.join(HERE, "..", "..", "..", "platform", "net", "testing", "loopback_server.py"))

_spec = importlib.util.spec_from_file_location("loopback_server", LOOPBACK)
loopback = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(loopback)

CONFIG = {}
FOLDER = "."


def preview_dib(color):
    """A packed DIB: BITMAPINFOHEADER and bottom-up BGR rows padded to 4 bytes."""
    width = height = 48
    r, g, b = color
    row = bytes([b, g, r]) * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(row) * height, 2835, 2835, 0, 0)
    return header + row * height


def library(number):
    libs = CONFIG.get("libraries", [])
    return libs[number] if 0 <= number < len(libs) else None


def symbol(lib, number):
    symbols = lib.get("symbols", []) if lib else []
    return symbols[number] if 0 <= number < len(symbols) else None


def names_text(lib):
    if lib is None:
        return ""
    if "names" in lib:
        return lib["names"]
    return "\r\n".join(s["name"] for s in lib.get("symbols", []))


def count_text(lib):
    if lib is None:
        return "0"
    return str(lib.get("numsymbols", len(lib.get("symbols", []))))


def preview_bytes(sym):
    return preview_dib(sym.get("color", [200, 0, 0])) if sym else b""


def drawing_bytes(sym):
    if not sym or "drawing_file" not in sym:
        return b""
    with open(sym["drawing_file"], "rb") as f:
        return f.read()


# --- HTTP form commands ---

def number_field(fields, name):
    try:
        return int(loopback.form_field(fields, name) or "")
    except ValueError:
        return -1


def text_reply(text):
    return 200, {"Content-Type": "text/plain"}, text.encode("latin-1")


def packed_reply(data):
    packed = zlib.compress(data) if data else b""
    return 200, {"Content-Type": "application/octet-stream"}, struct.pack("<II", len(data), len(packed)) + packed


def http_command(name):
    def handler(fields, request):
        lib = library(number_field(fields, "Libnumber"))
        if name == "IsRunning":
            return text_reply(CONFIG.get("running", "OK! Server Running"))
        if name == "Numlibs":
            return text_reply(str(len(CONFIG.get("libraries", []))))
        if name == "Selectlib":
            return text_reply("OK")
        if name == "Libname":
            return text_reply(lib["name"] if lib else "")
        if name == "Numsymbols":
            return text_reply(count_text(lib))
        if name == "Symbolname":
            return text_reply(names_text(lib))
        sym = symbol(lib, number_field(fields, "Symbolnumber"))
        if name == "Symbolpreview":
            time.sleep(CONFIG.get("preview_delay_ms", 0) / 1000.0)
            return packed_reply(preview_bytes(sym))
        return packed_reply(drawing_bytes(sym))
    return handler


for _name in ("IsRunning", "Numlibs", "Selectlib", "Libname", "Numsymbols", "Symbolname", "Symbolpreview",
              "Symboldata"):
    loopback.FORM_COMMANDS[_name] = http_command(_name)


# --- Socket protocol ---

LOG_LOCK = threading.Lock()


def log_command(text):
    with LOG_LOCK:
        with open(os.path.join(FOLDER, "socket_log"), "a", encoding="latin-1") as log:
            log.write(text + "\n")


def socket_reply(state, text):
    words = text.split()
    lib = library(state["lib"])
    if text == "Numlibs":
        return str(len(CONFIG.get("libraries", []))).encode()
    if words and words[0] == "Selectlib":
        state["lib"] = int(words[1]) if len(words) > 1 and words[1].lstrip("-").isdigit() else -1
        return b"OK"
    if text == "libname":
        return (lib["name"] if lib else "").encode("latin-1")
    if text == "Numsymbols":
        return count_text(lib).encode()
    if text == "symbolname -1":
        return names_text(lib).encode("latin-1")
    if words and words[0] in ("Symbolpreview", "Symboldata") and len(words) > 1:
        sym = symbol(lib, int(words[1]) if words[1].isdigit() else -1)
        data = preview_bytes(sym) if words[0] == "Symbolpreview" else drawing_bytes(sym)
        packed = zlib.compress(data) if data else b""
        return struct.pack("<I", max(len(data), len(packed))) + packed
    return b"?"


def serve_socket(connection):
    state = {"lib": -1}
    with connection:
        connection.sendall(CONFIG.get("greeting", "Server Ready\r\n").encode("latin-1"))
        while True:
            data = connection.recv(4096)
            if not data:
                return
            text = data.decode("latin-1")
            log_command(text)
            connection.sendall(socket_reply(state, text))


def start_socket_server():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    open(os.path.join(FOLDER, "socket_log"), "w").close()
    with open(os.path.join(FOLDER, "socket_port.tmp"), "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.replace(os.path.join(FOLDER, "socket_port.tmp"), os.path.join(FOLDER, "socket_port"))

    def accept():
        while True:
            connection, _ = listener.accept()
            threading.Thread(target=serve_socket, args=(connection,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()


def main():
    global CONFIG, FOLDER
    script = sys.argv[sys.argv.index("--script") + 1]
    with open(script, "r", encoding="utf-8") as f:
        CONFIG = json.load(f).get("symbol_server", {})
    FOLDER = os.path.dirname(os.path.abspath(script))
    if CONFIG.get("socket"):
        start_socket_server()
    loopback.main()


if __name__ == "__main__":
    main()
