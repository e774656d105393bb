"""Reads a part file's bodies and display caches on its own, from the published layout: the compound
file through olefile, the cache streams' 64 KB blocks through zlib, the records through struct.
Prints per body stream a line "body STREAM ID STYLE0 STYLE CONSTRUCTION", then per cache of "Display"
a line "cache ID", "box" with the six values of its "Info", a line "damaged NAME" for every level
stream that does not read whole, and a line "strip FACE STYLE N" for every strip of its finest face
level that reads whole, with --vertices followed by N lines "x y z nx ny nz u v"."""
import struct
import sys
import zlib

import olefile

SEPARATOR = 1.7976931348623157e308


def inflate(data):
    out, p = bytearray(), 0
    while p + 8 <= len(data):
        plain, stored = struct.unpack_from('<II', data, p)
        p += 8
        if plain == 0:
            break
        assert plain <= 65536 and p + stored <= len(data)
        block = zlib.decompress(data[p:p + stored])
        assert len(block) == plain
        out += block
        p += stored
    return bytes(out)


def body_id(name):
    if name.lower().startswith('stream'):
        return 0
    d = next((i for i, c in enumerate(name) if c.isdigit()), len(name))
    digits = name[d:d + max(len(name) - d - 4, 0)]
    n = ''
    for c in digits:
        if not c.isdigit():
            break
        n += c
    return int(n) if n else 0


def array_sizes(flags, n, seps):
    sizes = [(16 if flags & 0xF == 0 else 24) * n]
    sizes.append(((24 * seps + 12) if flags & 0x1000 else 12 * n) if flags & 0x10 else 0)
    sizes.append((8 if flags & 0x1000 else 8 * n) if flags & 0x20 else 0)
    sizes.append(8 * n if flags & 0x40 else 0)
    sizes.append(((16 if flags & 0x4000 else 12) * n) if flags & 0x80 else 0)
    sizes.append(n if flags & 0x100 else 0)
    return sizes


def read_primitive(d, p):
    """A type-2 record at p: (strips, end)."""
    kind, version, count, n, mode, flags = struct.unpack_from('<HHIIII', d, p)
    assert kind == 2
    flags = (flags & 0x0FFFFDFF)
    comps = 2 if flags & 0xF == 0 else 3
    a = p + 20
    verts = [struct.unpack_from('<%dd' % comps, d, a + 8 * comps * i) for i in range(n)]
    seps = sum(1 for v in verts if v[0] == SEPARATOR)
    sizes = array_sizes(flags, n, seps)
    offsets = [a]
    for s in sizes:
        offsets.append(offsets[-1] + s)
    assert sum(sizes) + 13 <= count and p + 8 + count <= len(d)
    strips, start = [], 0
    for i in range(n + 1):
        if i == n or verts[i][0] == SEPARATOR:
            if i > start or i < n:
                strip = []
                for j in range(start, i):
                    pos = tuple(verts[j]) + ((0.0,) if comps == 2 else ())
                    nrm = struct.unpack_from('<3f', d, offsets[1] + 12 * j) if flags & 0x10 and not flags & 0x1000 else (0.0, 0.0, 1.0)
                    uv = struct.unpack_from('<2f', d, offsets[3] + 8 * j) if flags & 0x40 else (0.0, 0.0)
                    strip.append((pos, nrm, uv))
                if i < n or strip:
                    strips.append(strip)
            start = i + 1
    return [s for s in strips], p + 8 + count


def read_list(d):
    """The nodes of a type-4 record, or of a run of type-2 records: [(tag, style, strips)]."""
    kind, version = struct.unpack_from('<HH', d, 0)
    if kind == 2:
        p, nodes = 0, []
        while p < len(d):
            strips, p = read_primitive(d, p)
            nodes.append((0, 0, strips))
        return nodes
    assert kind == 4
    p, nodes = 4, []
    while p < len(d) and d[p] == 3:
        _, version, count, node_kind, tag = struct.unpack_from('<HHIII', d, p)
        k = min(max((count - 61) // 4, 0), 3) if count >= 65 else 0
        ids = struct.unpack_from('<%dI' % k, d, p + 16)
        q = p + 16 + 4 * k + 4 + 48
        strips = []
        if node_kind == 70:
            strips, q = read_primitive(d, q)
        style = 0
        nonzero = [i for i, v in enumerate(ids) if v]
        mask = sum(1 << i for i in nonzero)
        if mask == 1:
            style = ids[0]
        elif nonzero:
            style = ids[nonzero[-1]]
        nodes.append((tag, style, strips))
        assert q < len(d)
        p = q + 1
    assert p < len(d)  # the list's trailer
    return nodes


def read_cache(ole, name):
    """(box, damaged level names, nodes of the finest face level that reads whole)."""
    inner = olefile.OleFileIO(ole.openstream(['Display', name]).read())
    info = inflate(inner.openstream('Info').read())
    box = list(struct.unpack_from('<6d', info, 8))
    damaged, faces = [], None
    for level in ('L0-T1', 'L0-T0', 'L1-T1', 'L1-T0', 'L2-T1', 'L2-T0'):
        if not inner.exists(level):
            continue
        try:
            nodes = read_list(inflate(inner.openstream(level).read()))
        except (AssertionError, IndexError, struct.error, zlib.error):
            damaged.append(level)
            continue
        if faces is None and level.endswith('T1'):
            faces = nodes
    return box, damaged, faces or []


def cache_ids(ole):
    ids = []
    for entry in ole.listdir(streams=True, storages=True):
        name = entry[-1]
        if len(entry) == 2 and entry[0] == 'Display' and name.startswith('Cache') and name[5:].isdigit() \
                and 'Cache%d' % int(name[5:]) == name:
            ids.append(int(name[5:]))
    return sorted(ids)


def main():
    vertices = '--vertices' in sys.argv
    ole = olefile.OleFileIO([a for a in sys.argv[1:] if not a.startswith('--')][0])
    styles = [0, 0, 0]
    if ole.exists('Display/Styles/DefaultStyles'):
        raw = ole.openstream(['Display', 'Styles', 'DefaultStyles']).read()
        for i in range(3):
            if len(raw) >= 4 * i + 4:
                styles[i] = struct.unpack_from('<I', raw, 4 * i)[0]
    for entry in ole.listdir(streams=True, storages=False):
        if len(entry) == 2 and entry[0] == 'PARASOLID' and entry[1].lower().endswith('p_b'):
            print('body', entry[1], body_id(entry[1]), *styles)
    for id_ in cache_ids(ole):
        box, damaged, nodes = read_cache(ole, 'Cache%d' % id_)
        print('cache', id_)
        print('box', *(repr(v) for v in box))
        for level in damaged:
            print('damaged', level)
        for tag, style, node_strips in nodes:
            for strip in node_strips:
                print('strip', tag, style, len(strip))
                if vertices:
                    for pos, nrm, uv in strip:
                        print(*(repr(float(v)) for v in pos + tuple(nrm) + tuple(uv)))


main()
