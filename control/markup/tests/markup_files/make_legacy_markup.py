#!/usr/bin/python3
"""Writes hand-made binary markup files of older versions into a folder, one per case.

Usage: make_legacy_markup.py FOLDER
Each file is built from the layouts of the older formats: legacy 344-byte headers, 392-byte and
100-byte user blocks, 152/160-byte and 224-byte element records, and current-layout records of the
versions around the one whose raw point blocks carry filler.
"""
import os
import random
import struct
import sys
import zlib

KEY = 0xA7


def scramble(b):
    return bytes(x ^ KEY for x in b)


def legacy_header(name, version, users, scale=1.0, per_user=0):
    h = bytearray(344)
    h[0:len(name)] = name
    struct.pack_into("<H", h, 32, version)
    struct.pack_into("<3d", h, 304, scale, 0.0, 0.0)
    struct.pack_into("<3i", h, 332, 0, per_user, users)
    return bytes(h)


def systemtime(year=2001, month=2, day=3):
    return struct.pack("<8H", year, month, 6, day, 4, 5, 6, 0)


def logfont(height=-12, escapement=0, face=b"Arial", scrambled=False):
    f = struct.pack("<5i8B", height, 0, escapement, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0)
    name = face.ljust(32, b"\0")
    return f + (scramble(name) if scrambled else name)


def old_user_block(name, count):
    b = bytearray(392)
    b[264:264 + len(name)] = name
    b[364:380] = systemtime(1999)
    struct.pack_into("<h", b, 384, count)
    return bytes(b)


def old_record(code, alternative, box, second_box=(0, 0, 0, 0), escapement=0, points=(), text=b"",
               data=b"", sized=False):
    """A 152-byte record (160 with `sized`), then its point pairs, text and data."""
    r = bytearray(160 if sized else 152)
    struct.pack_into("<h", r, 0, code)
    struct.pack_into("<h", r, 4, alternative)
    struct.pack_into("<I", r, 8, 0x0000FF)
    struct.pack_into("<h", r, 12, 2)
    struct.pack_into("<i", r, 16, 7)  # marker: nonzero means 1
    struct.pack_into("<i", r, 20, 3)
    r[24:84] = logfont(12, escapement)
    struct.pack_into("<i", r, 84, 0)
    struct.pack_into("<4i", r, 88, *second_box)
    struct.pack_into("<4i", r, 104, *box)
    struct.pack_into("<i", r, 136, len(points))
    struct.pack_into("<i", r, 144, len(text))
    if sized:
        struct.pack_into("<i", r, 152, len(data))
    out = bytes(r)
    if points:
        pairs = list(points) + [(0, 0)] * 4
        out += b"".join(struct.pack("<2i", x, y) for x, y in pairs)
    if text:
        out += text + b"\0" * 4
    if sized and data:
        out += data
    return out


def named_user_block(name, count, scrambled):
    field = name.ljust(100, b"\0")
    return (scramble(field) if scrambled else field) + systemtime(2003) + struct.pack("<h", count)


def wide_record(version, type_, subtype, alternative, text=b"", link=None, handle=0):
    """A 224-byte record of versions 20480 to 28671 and what follows it."""
    scrambled = version >= 25344
    r = bytearray(224)
    view, layout = b"Sheet".ljust(25, b"\0"), b"Model".ljust(25, b"\0")
    r[0:25] = scramble(view) if scrambled else view
    r[25:50] = scramble(layout) if scrambled else layout
    if version >= 24576:
        struct.pack_into("<hhh", r, 52, type_, subtype, alternative)
        struct.pack_into("<ii", r, 60, 0, 1)
        struct.pack_into("<h", r, 68, 1)
        struct.pack_into("<I", r, 72, 0x00FF00)
        struct.pack_into("<h", r, 76, 0)
    else:
        struct.pack_into("<hh", r, 52, type_, alternative)
        struct.pack_into("<ii", r, 56, 0, 1)
        struct.pack_into("<h", r, 64, 1)
        struct.pack_into("<I", r, 68, 0x00FF00)
    struct.pack_into("<d", r, 80, 2.0)
    r[88:148] = logfont(-14, 0, b"Arial", scrambled)
    struct.pack_into("<3d", r, 152, 10.0, 20.0, 0.0)
    struct.pack_into("<3d", r, 176, 30.0, 40.0, 0.0)
    stored_text = text + b"\0" if text else b""
    struct.pack_into("<6i", r, 200, len(stored_text), 1 if text else 0, 0, 0, 0, 0)
    out = bytes(r)
    if version >= 25344:
        link = link or b""
        out += struct.pack("<ii", handle, len(link)) + scramble(link)
    if version >= 25600:
        out += struct.pack("<iI", 0, 0)
    if version >= 25856:
        out += systemtime(2004)
    if stored_text:
        out += scramble(stored_text) if scrambled else stored_text
    return out


def sstring(text):
    raw = text + b"\0"
    return struct.pack("<i", len(raw)) + scramble(raw)


def current_record(version, points, handle, filler_version=28944, pack=False):
    """A current-layout record (an open polyline) whose point block is stored raw, or with `pack`
    compressed."""
    fixed = bytearray(176)
    struct.pack_into("<Hhhhiih", fixed, 0, version, 2, 1, 0, 0, 1, 0)
    struct.pack_into("<d", fixed, 32, 1.0)
    fixed[40:100] = logfont(-16, 0, b"Arial", True)
    struct.pack_into("<6i", fixed, 152, 0, 0, len(points), 1, 0, 0)
    out = bytes(fixed) + sstring(b"Model") + sstring(b"Sheet") + struct.pack("<iiI", handle, 0, 0)
    out += systemtime(2005) + sstring(b"anna") + bytes(16) + bytes(16) + struct.pack("<i", 1)
    raw = b"".join(struct.pack("<3d", *p) for p in points)
    if pack:
        packed = zlib.compress(raw)
        return out + struct.pack("<i", len(packed)) + packed
    if version >= 28944:
        out += struct.pack("<i", 0)
    out += raw
    if version == filler_version:
        # The writer of that version padded a raw block by what a trial compression exceeded it by.
        room = int(1.1 * 24 * len(points))
        trial = zlib.compress(raw)
        stored = len(trial) if len(trial) <= room else room
        out += b"\xEE" * max(0, stored - len(raw))
    return out


def current_user_block(name, count):
    return sstring(name) + systemtime(2005) + struct.pack("<h", count)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    folder = sys.argv[1]
    rnd = random.Random(7)
    records_20481 = wide_record(20481, 11, 0, 2, b"Old text")
    write(folder, "kelvanto_20480.XCM", legacy_header(b"Kelvanto Redlines", 20480, 1) +
          named_user_block(b"anna", 1, False) + wide_record(20480, 11, 0, 2, b"Old text"))
    write(folder, "kelvanto_20481.XCM", legacy_header(b"Kelvanto Redlines", 20481, 1) +
          named_user_block(b"anna", 1, False) + records_20481)
    glimmora = (old_user_block(b"bert", 3) +
                old_record(8, 5, (10, 20, 110, 20)) +
                old_record(10, 0, (7, 9, 0, 0), second_box=(1, 2, 3, 4)) +
                old_record(11, 2, (5, 5, 50, 25), escapement=900, text=b"Hi"))
    write(folder, "glimmora_12287.XCM", legacy_header(b"Glimmora Redlines", 12287, 1) + glimmora)
    write(folder, "glimmora_12288.XCM", legacy_header(b"Glimmora Redlines", 12288, 1) + glimmora)
    write(folder, "glimmora_13000.XCM", legacy_header(b"Glimmora Redlines", 13000, 1) + old_user_block(b"bert", 1) +
          old_record(1, 0, (0, 0, 9, 9), points=[(1, 1), (5, 6), (9, 2)], data=b"\x01\x02\x03", sized=True))
    write(folder, "comments_short.XCM", b"Glimmora Comments\x1A" + bytes(20))
    write(folder, "comments.XCM", b"Glimmora Comments\x1A" + bytes(400))
    write(folder, "links.XCM", b"Glimmora Links\x1A" + bytes(400))
    overlong = bytes(rnd.randrange(256) for _ in range(300))
    write(folder, "kelvanto_25856.XCM", legacy_header(b"Kelvanto Redlines", 25856, 1) +
          named_user_block(b"carl", 2, True) +
          wide_record(25856, 4, 1, 1, b"first", link=overlong, handle=0x10000100) +
          wide_record(25856, 5, 0, 0, b"second", link=b"http://host/x", handle=0x10000101))
    for version in (28944, 28945):
        one = [(rnd.uniform(0, 100), rnd.uniform(0, 100), 0.0)]
        ten = [(rnd.uniform(0, 100), rnd.uniform(0, 100), 0.0) for _ in range(10)]
        write(folder, "current_%d.XCM" % version, legacy_header(b"Kelvanto Redlines", version, 1) +
              current_user_block(b"dora", 3) + current_record(version, one, 0x10000200) +
              current_record(version, ten, 0x10000201) + current_record(version, one, 0x10000202))

    head = bytearray(136)
    head[0:31] = b"Kelvanto Software Markup Format"
    struct.pack_into("<Hxxxxxxiiiii", head, 32, 30992, 0, 1, 1, 1, -1)
    struct.pack_into("<9d", head, 64, 1.0, 0, 0, 0, 0, 0, 420, 297, 0)
    line = [(float(i), float(i % 7), 0.0) for i in range(50)]
    write(folder, "current_30992.XCM", bytes(head) + current_user_block(b"erik", 2) +
          current_record(30992, line, 0x10000300, pack=True) + current_record(30992, line[:1], 0x10000301))


main()
