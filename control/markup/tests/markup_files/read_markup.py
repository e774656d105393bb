#!/usr/bin/python3
"""Reads a current-form binary markup file with struct and zlib and prints every field as a line
"path=value", the path naming it by keys and list positions ("Users.0.Elements.2.Text").

Written from the format's tables alone, so that tests can hold our reader and writer against it.
Usage: read_markup.py FILE
"""
import struct
import sys
import zlib

KEY = 0xA7


def unscramble(b):
    return bytes(x ^ KEY for x in b)


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise ValueError("short at %d (+%d)" % (self.pos, n))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def unpack(self, fmt):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt)))

    def i32(self):
        return self.unpack("i")[0]

    def string(self):
        n = self.i32()
        raw = unscramble(self.take(n))
        assert n >= 1 and raw[-1] == 0, "scrambled string without its terminator"
        return raw[:-1].decode("cp1252")

    def time(self):
        return list(self.unpack("8H"))


def packed(r, size, compressed_blocks):
    """A point or data block of `size` bytes; returns (bytes, stored compressed)."""
    if not compressed_blocks:
        return r.take(size), False
    c = r.i32()
    if c == 0:
        return r.take(size), False
    out = zlib.decompress(r.take(c))
    assert len(out) == size, "inflated %d bytes, want %d" % (len(out), size)
    return out, True


OPTIONAL = [(0x2, "Hyperlink", "s"), (0x8, "SymbolName", "s"), (0x10, "LibraryName", "s"),
            (0x20, "SymbolID", "s"), (0x80, "MetaData", "s"), (0x40, "EntityName", "s"),
            (0x100, "DimensionOffset", "d"), (0x200, "AreaTextOffset", "3d"), (0x800, "StampText", "s"),
            (0x1000, "SymbolLink", "s"), (0x2000, "SymbolDescription", "s"), (0x4000, "CustomData", "s")]


def element(r, version):
    fixed = r.take(176)
    e = {}
    (e["Version"], e["Type"], e["SubType"], e["Alternative"], e["Marker"], e["On"], e["Layer"]) = \
        struct.unpack_from("<Hhhhiih", fixed, 0)
    e["Color"], = struct.unpack_from("<I", fixed, 20)
    e["Rotation"], = struct.unpack_from("<h", fixed, 24)
    e["Width"], = struct.unpack_from("<d", fixed, 32)
    e["FontHeight"], e["FontWeight"] = struct.unpack_from("<i", fixed, 40)[0], struct.unpack_from("<i", fixed, 56)[0]
    e["FaceName"] = unscramble(fixed[68:100]).split(b"\0")[0].decode("cp1252")
    e["Corner1"] = list(struct.unpack_from("<3d", fixed, 104))
    e["Corner2"] = list(struct.unpack_from("<3d", fixed, 128))
    text_length, has_text, point_count, has_points, data_size, has_data = struct.unpack_from("<6i", fixed, 152)
    e["Layout"], e["View"] = r.string(), r.string()
    e["Handle"], e["Associated"] = r.unpack("ii")
    flags, = r.unpack("I")
    e["StoredFlags"] = flags
    for bit, name, form in OPTIONAL:
        if flags & bit:
            e[name] = r.string() if form == "s" else list(r.unpack(form)) if form == "3d" else r.unpack(form)[0]
    for stamp in ("Created", "Modified", "Deleted"):
        e[stamp] = r.time()
        if e[stamp][0] != 0:
            e[stamp + "By"] = r.string()
    if flags & 0x200000:
        e["HatchStyle"] = r.i32()
    if flags & 0x400000:
        e["LineStyle"] = r.i32()
    holes = []
    if flags & 0x800000:
        holes = [r.i32() for _ in range(r.i32())]
        e["HoleSizes"] = holes
    e["Revision"] = r.i32()
    if text_length and has_text:
        e["Text"] = unscramble(r.take(text_length)).split(b"\0")[0].decode("cp1252")
    compressed_blocks = version >= 28944
    if point_count and has_points:
        n = point_count + sum(holes) if compressed_blocks else point_count
        raw, e["PointsCompressed"] = packed(r, 24 * n, compressed_blocks)
        e["Points"] = [list(struct.unpack_from("<3d", raw, 24 * i)) for i in range(n)]
    if data_size and has_data:
        raw, e["DataCompressed"] = packed(r, data_size, compressed_blocks)
        e["DataHex"] = raw.hex()
    return e


def main():
    r = Reader(open(sys.argv[1], "rb").read())
    head = r.take(136)
    name = head[:32].split(b"\0")[0].decode("ascii")
    version, = struct.unpack_from("<H", head, 32)
    per_user, users, one, dir_x, dir_y = struct.unpack_from("<5i", head, 40)
    geometry = struct.unpack_from("<9d", head, 64)
    out = {"Name": name, "Version": version, "PerUser": per_user, "One": one, "DirectionX": dir_x,
           "DirectionY": dir_y, "Geometry": list(geometry), "Users": []}
    assert head[34:40] == b"\0" * 6 and head[60:64] == b"\0" * 4
    for _ in range(users):
        user = {"Name": r.string(), "Time": r.time()}
        count, = r.unpack("h")
        user["Elements"] = [element(r, version) for _ in range(count)]
        out["Users"].append(user)
    out["Rest"] = len(r.data) - r.pos
    for path, value in flatten("", out):
        sys.stdout.write("%s=%s\n" % (path, value))


def flatten(prefix, value):
    if isinstance(value, dict):
        items = sorted(value.items())
    elif isinstance(value, list):
        items = list(enumerate(value))
        yield prefix + "size", len(value)
    else:
        yield prefix[:-1], ("true" if value else "false") if isinstance(value, bool) else value
        return
    for key, item in items:
        yield from flatten("%s%s." % (prefix, key), item)


main()
