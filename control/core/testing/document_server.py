#!/usr/bin/env python3
"""The loopback test server of platform/net taught the document server's form commands.

Takes the arguments of loopback_server.py. Besides "routes", the script may hold a key
"document_server" with the fixtures the commands answer from:

    {"routes": [...],
     "document_server": {
       "version": "text of GetVersion",
       "calibration": "text of GetCalibrationValues",
       "welcome": "path of the welcome document's content stream",
       "files": {"server file name": "path of its content stream"},
       "pages": {"server file name": {"<layout>/<page>": "path of the content page"}},
       "xrefs": {"server file name": ["referenced name", ...]},
       "archives": {"archive name": {"entries": [["path", size, time], ...],
                                     "members": {"path": "path of its content stream"}}},
       "known": {"file name": "server name"},
       "replies": {"Command" or "Command/CommandType": "reply text"},
       "busy": "reply text of a GET of \"?IsBusy\"" (default "0")
     }}

The nine "Collaboration" command types keep their sessions in memory, as the collaboration service
does, unless "replies" scripts an answer for "Collaboration/<type>". Like the service, it lists a
session's password ("*" without one); it also checks the password itself, exactly, on a join.

Field values are read with the standard form decoding ("+" is a space, "%xx" a byte). Uploads are
kept in the folder "uploads" beside the script, under their server names, so tests can read them.
Answers follow the reply conventions of the control: "200 <name>", "201 <name>", "100", "OK..."
lines; unknown files get the status 404.
"""

import base64
import binascii
import importlib.util
import json
import os
import sys
import threading
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
LOOPBACK = os.path.normpath(os.path.join(HERE, "..", "..", "..", "platform", "net", "testing", "loopback_server.py"))

_spec = importlib.util.spec_from_file_location("loopback_server", LOOPBACK)
loopback = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(loopback)

CONFIG = {}
UPLOAD_DIR = None
# Server name of each upload in progress -> bytes received so far.
UPLOADS = {}
# The control sends a file in pieces of this many bytes.
UPLOAD_PIECE_BYTES = 16384


def decoded(fields, name):
    value = loopback.form_field(fields, name)
    if value is None:
        return None
    return urllib.parse.unquote_to_bytes(value.replace("+", " ")).decode("latin-1")


def text_reply(text, status=200):
    return status, {"Content-Type": "text/plain"}, text.encode("latin-1")


def file_reply(path):
    if path is None or not os.path.isfile(path):
        return text_reply("not found", 404)
    with open(path, "rb") as f:
        return 200, {"Content-Type": "application/octet-stream"}, f.read()


def fixture(key):
    return CONFIG.get(key, {})


def get_version(fields, request):
    return text_reply(CONFIG.get("version", "Lumen test document server 1.0"))


def get_calibration_values(fields, request):
    return text_reply(CONFIG.get("calibration", ""))


def get_welcome_document(fields, request):
    return file_reply(CONFIG.get("welcome"))


def file_stream(fields, request):
    return file_reply(fixture("files").get(decoded(fields, "FileName")))


def file_stream_page(fields, request):
    name = decoded(fields, "FileName")
    key = "%s/%s" % (decoded(fields, "Layout"), decoded(fields, "Page"))
    return file_reply(fixture("pages").get(name, {}).get(key))


def file_list_xrefs(fields, request):
    name = decoded(fields, "FileName")
    xrefs = fixture("xrefs")
    if name not in xrefs and name not in fixture("files"):
        return text_reply("ERROR: no such file\n")
    return text_reply("OK\n" + "".join(x + "\n" for x in xrefs.get(name, [])))


def file_list_zip(fields, request):
    archive = fixture("archives").get(decoded(fields, "FileName"))
    if archive is None:
        return text_reply("ERROR: no such archive\n")
    entries = archive.get("entries", [])
    lines = ["OK:%d" % len(entries)]
    for path, size, time in entries:
        lines += [path, str(size), str(time)]
    return text_reply("\n".join(lines) + "\n")


def file_extract_stream(fields, request):
    archive = fixture("archives").get(decoded(fields, "Archive"), {})
    return file_reply(archive.get("members", {}).get(decoded(fields, "FileName")))


def check_file(fields, request):
    name = decoded(fields, "FileName")
    known = fixture("known")
    if name in known:
        return text_reply("200 " + known[name])
    return text_reply("404 not here")


def create_upload_file(fields, request):
    name = decoded(fields, "FileName")
    if not name:
        return text_reply("500 no name")
    server_name = "upload/" + os.path.basename(name.replace("\\", "/"))
    UPLOADS[server_name] = b""
    return text_reply("201 " + server_name)


def add_upload_data(fields, request):
    server_name = decoded(fields, "UploadFileName")
    data = decoded(fields, "FileData")
    if server_name not in UPLOADS or data is None:
        return text_reply("500 unknown upload")
    try:
        piece = base64.b64decode("".join(data.split()), validate=True)
        size = decoded(fields, "UnCompressedSize")
        if size is not None:
            piece = zlib.decompress(piece)
            if len(piece) != int(size):
                return text_reply("500 size mismatch")
    except (binascii.Error, zlib.error, ValueError) as e:
        return text_reply("500 " + str(e))
    UPLOADS[server_name] += piece
    path = os.path.join(UPLOAD_DIR, server_name.replace("/", "_"))
    with open(path, "wb") as f:
        f.write(UPLOADS[server_name])
    # Only a piece shorter than a full one ends a file; until then CheckFile does not offer the
    # upload, so an upload that was stopped half-way is never served as the file.
    if len(piece) < UPLOAD_PIECE_BYTES:
        known = CONFIG.setdefault("known", {})
        known[os.path.basename(server_name)] = server_name
    return text_reply("100")


def is_busy(fields, request):
    # Requests without a form body reach this entry; only the busy query is ours.
    split = urllib.parse.urlsplit(request.path)
    if request.command == "GET" and split.query == "IsBusy":
        return text_reply(str(CONFIG.get("busy", "0")))
    return text_reply("no route for %s %s" % (request.command, split.path), 404)


def scripted(fields, request):
    command = decoded(fields, "Command")
    kind = decoded(fields, "CommandType")
    replies = fixture("replies")
    for key in (("%s/%s" % (command, kind)) if kind else None, command):
        if key and key in replies:
            return text_reply(replies[key])
    return text_reply("unknown command", 404)


# --- Collaboration sessions ---

SESSIONS = {}  # session ID -> {"name", "document", "password", "users": {user ID: name}, state, markup}
SESSIONS_LOCK = threading.Lock()
NEXT_ID = [1]


def next_id():
    NEXT_ID[0] += 1
    return NEXT_ID[0]


def session_of(fields):
    try:
        return SESSIONS.get(int(decoded(fields, "SessionID") or "0"))
    except ValueError:
        return None


def collaboration(fields, request):
    kind = decoded(fields, "CommandType")
    replies = fixture("replies")
    if "Collaboration/%s" % kind in replies:
        return text_reply(replies["Collaboration/%s" % kind])
    with SESSIONS_LOCK:
        return text_reply(collaboration_answer(kind, fields))


def collaboration_answer(kind, fields):
    if kind == "CreateSession":
        sid, uid = next_id(), next_id()
        SESSIONS[sid] = {"name": decoded(fields, "Name") or "", "document": decoded(fields, "Document") or "",
                         "password": decoded(fields, "Password") or "", "users": {uid: decoded(fields, "Creator") or ""},
                         "state": "0,0,0.0000,0.0000,1.0000", "stamp": 0, "markup": ""}
        return "OK:0:%d:%d" % (sid, uid)
    if kind == "ListSessions":
        parts = ["OK", str(len(SESSIONS))]
        for sid, s in sorted(SESSIONS.items()):
            parts += [str(sid), urllib.parse.quote(s["document"]), s["name"], str(len(s["users"])),
                      s["password"] or "*"]
        return ",".join(parts)
    session = session_of(fields)
    if session is None:
        return "ERROR,no such session"
    if kind == "SessionJoin":
        if session["password"] and decoded(fields, "Password") != session["password"]:
            return "ERROR,wrong password"
        uid = next_id()
        session["users"][uid] = decoded(fields, "Name") or ""
        return "OK,0,%d,%s" % (uid, urllib.parse.quote(session["document"]))
    if kind == "SessionLeave":
        session["users"].pop(int(decoded(fields, "UserID") or "0"), None)
        return "OK"
    names = list(session["users"].values())
    if kind == "ListSessionUsers":
        return ":".join(["OK", str(len(names))] + names)
    if kind == "SetSessionState":
        session["state"] = ",".join(decoded(fields, k) or "0" for k in
                                    ("ActivePage", "ActiveLayout", "ActiveLeft", "ActiveTop", "ActiveScale"))
        return "OK"
    if kind == "GetSessionState":
        return ":".join(["OK", str(len(names))] + names + ["0", session["state"]])
    if kind == "SetSessionMarkup":
        session["markup"] = decoded(fields, "XML") or ""
        session["stamp"] += 1
        return "OK"
    if kind == "GetSessionMarkup":
        return "OK%08x%s" % (session["stamp"], urllib.parse.quote_plus(session["markup"]))
    return "ERROR,unknown command type"


loopback.FORM_COMMANDS.update({
    "GetVersion": get_version,
    "GetCalibrationValues": get_calibration_values,
    "GetWelcomeDocument": get_welcome_document,
    "FileStream": file_stream,
    "FileStreamPage": file_stream_page,
    "FileListXrefs": file_list_xrefs,
    "FileListZIP": file_list_zip,
    "FileExtractStream": file_extract_stream,
    "CheckFile": check_file,
    "CreateUploadFile": create_upload_file,
    "AddUploadData": add_upload_data,
    "Collaboration": collaboration,
    "ListExportFormats": scripted,
    "ExportMarkup": scripted,
    "FileConvert": scripted,
    # Requests that are no form request: the "?IsBusy" query.
    None: is_busy,
})


def main():
    global CONFIG, UPLOAD_DIR
    script = sys.argv[sys.argv.index("--script") + 1]
    with open(script, "r", encoding="utf-8") as f:
        CONFIG = json.load(f).get("document_server", {})
    UPLOAD_DIR = os.path.join(os.path.dirname(os.path.abspath(script)), "uploads")
    os.makedirs(UPLOAD_DIR, exist_ok=True)
    loopback.main()


if __name__ == "__main__":
    main()
