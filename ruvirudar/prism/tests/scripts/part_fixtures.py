"""Part files for the facet reader's tests, made without the library: records by struct, blocks by
zlib, compound files by OLE::Storage_Lite (pack_cfb.pl).

  part_fixtures.py make OUT.par       a part with one body "Body12_p_b" whose cache Cache12 holds
                                      Info, L0-T1 and L0-T0; prints its strips as part_facets.py does
  part_fixtures.py damage SRC PREFIX [LEVEL]
                                      damaged copies of the part SRC: PREFIX-<what>.par, one a line:
                                      cut short, and with the level stream LEVEL (the finest face
                                      level by default) of its first cache damaged; with LEVEL only the
                                      latter
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

import olefile

HERE = os.path.dirname(os.path.abspath(__file__))
SEP = 1.7976931348623157e308


def blocks(plain):
    out = bytearray()
    for p in range(0, len(plain), 65536):
        piece = plain[p:p + 65536]
        packed = zlib.compress(piece)
        out += struct.pack('<II', len(piece), len(packed)) + packed
    return bytes(out + struct.pack('<III', 0, 0, 0xEDEDEDED))


def pack(tree, out):
    """tree: {name: bytes or dict}, written as a compound file at out."""
    with tempfile.TemporaryDirectory() as d:
        def put(folder, node):
            for name, value in node.items():
                path = os.path.join(folder, name)
                if isinstance(value, dict):
                    os.mkdir(path)
                    put(path, value)
                else:
                    with open(path, 'wb') as f:
                        f.write(value)
        put(d, tree)
        subprocess.run(['perl', os.path.join(HERE, 'pack_cfb.pl'), d, out], check=True)
    with open(out, 'rb') as f:
        return f.read()


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def primitive(strips, flags):
    """A type-2 record of these strips [(pos, nrm, uv)] joined by separators."""
    verts, norms, uvs, edges = [], [], [], []
    for i, strip in enumerate(strips):
        if i:
            verts.append((SEP, SEP, SEP)), norms.append((0, 0, 0)), uvs.append((0, 0)), edges.append(0)
        for pos, nrm, uv in strip:
            verts.append(pos), norms.append(nrm), uvs.append(uv), edges.append(3)
    n = len(verts)
    body = b''.join(struct.pack('<3d', *v) for v in verts)
    if flags & 0x10:
        body += b''.join(struct.pack('<3f', *v) for v in norms)
    if flags & 0x40:
        body += b''.join(struct.pack('<2f', *v) for v in uvs)
    if flags & 0x100:
        body += bytes(edges)
    return struct.pack('<HHIIII', 2, 0x200, 13 + len(body), n, len(strips) - 1, flags) + body + b'\xed'


def node(tag, styles, box, prim):
    k = 3 if styles[2] else 2 if styles[1] else 1 if styles[0] else 0
    return (struct.pack('<HHIII', 3, 0x200, 61 + 4 * k, 70, tag) + struct.pack('<%dI' % k, *styles[:k]) +
            struct.pack('<I6d', 0, *box) + prim + b'\xed')


def make(out):
    faces = []
    for face in range(3):
        strips = []
        for s in range(face + 1):
            strip = []
            for i in range(4 + s):
                pos = (float(face), s + 0.5 * (i % 2), 0.25 * i)
                length = (1 + face * face + i * i) ** 0.5
                nrm = tuple(f32(c / length) for c in (1.0, float(face), float(i)))
                uv = (f32(i / 8.0), f32(s / 3.0 + 0.1))
                strip.append((pos, nrm, uv))
            strips.append(strip)
        faces.append((101 + face, [0, 7 + face, 0] if face != 1 else [5, 0, 0], strips))
    box = (0.0, 0.0, 0.0, 2.0, 3.0, 1.25)
    faces_list = b''.join(node(tag, styles, box, primitive(strips, 0x152)) for tag, styles, strips in faces)
    edges = node(200, [0, 0, 0], box, primitive([[((0.0, 0.0, 0.0), (0, 0, 1), (0, 0)),
                                                 ((2.0, 3.0, 1.25), (0, 0, 1), (0, 0))]], 0x101))
    info = struct.pack('<HHI6d4dI', 5, 0x200, 85, *box, 100.0, 2.5, 12.0, 12.0, 7) + b'\xed'
    cache = pack({'Info': blocks(info),
                  'L0-T1': blocks(struct.pack('<HH', 4, 0x200) + faces_list + b'\xed'),
                  'L0-T0': blocks(struct.pack('<HH', 4, 0x200) + edges + b'\xed')}, out + '.cache')
    os.unlink(out + '.cache')
    pack({'PARASOLID': {'Body12_p_b': b'body'},
          'Display': {'Cache12': cache, 'Styles': {'DefaultStyles': struct.pack('<3I', 1, 0x80000011, 0x80000022)}}},
         out)
    print('body Body12_p_b 12 1', 0x80000011, 0x80000022)
    print('cache 12')
    print('box', *(repr(v) for v in box))
    for tag, styles, strips in faces:
        style = styles[0] if styles == [styles[0], 0, 0] else max(v for v in styles)
        for strip in strips:
            print('strip', tag, style, len(strip))
            for pos, nrm, uv in strip:
                print(*(repr(float(v)) for v in pos + nrm + uv))


def tree_of(ole, prefix=()):
    tree = {}
    for entry in ole.listdir(streams=True, storages=True):
        if tuple(entry[:-1]) != prefix:
            continue
        if ole.get_type(entry) == olefile.STGTY_STORAGE:
            tree[entry[-1]] = tree_of(ole, tuple(entry))
        else:
            tree[entry[-1]] = ole.openstream(entry).read()
    return tree


def inflate(data):
    out, p = bytearray(), 0
    while p + 8 <= len(data):
        plain, stored = struct.unpack_from('<II', data, p)
        p += 8
        if plain == 0:
            break
        out += zlib.decompress(data[p:p + stored])
        p += stored
    return bytes(out)


def damage(src, prefix, level=None):
    with open(src, 'rb') as f:
        whole = f.read()
    for share in (10, 50, 90, 99) if level is None else ():
        path = '%s-cut%d.par' % (prefix, share)
        with open(path, 'wb') as f:
            f.write(whole[:len(whole) * share // 100])
        print(path)
    outer = olefile.OleFileIO(src)
    tree = tree_of(outer)
    name = sorted(n for n in tree['Display'] if n.startswith('Cache'))[0]
    inner = tree_of(olefile.OleFileIO(tree['Display'][name]))
    level = level or sorted(n for n in inner if n.endswith('-T1'))[0]
    plain = inflate(inner[level])

    def flipped(stored):
        data = bytearray(stored)
        data[8 + (struct.unpack_from('<I', data, 4)[0] // 2)] ^= 0x5A
        return bytes(data)

    def count_past(plain):
        # The byte count of the first node's primitive, made to reach far past the stream.
        data = bytearray(plain)
        k = min(max((struct.unpack_from('<I', plain, 8)[0] - 61) // 4, 0), 3)
        at = 4 + 16 + 4 * k + 4 + 48
        assert struct.unpack_from('<H', plain, at)[0] == 2
        struct.pack_into('<I', data, at + 4, 0x3FFFFFF0)
        return blocks(bytes(data))

    cases = {'flipped': flipped(inner[level]),
             'count-past-stream': count_past(plain),
             'cut-in-record': blocks(plain[:len(plain) // 2])}
    for what, stored in cases.items():
        damaged = dict(inner)
        damaged[level] = stored
        path = '%s-%s.par' % (prefix, what)
        outer_tree = tree_of(outer)
        outer_tree['Display'][name] = pack(damaged, path + '.cache')
        os.unlink(path + '.cache')
        pack(outer_tree, path)
        print(path)


if sys.argv[1] == 'make':
    make(sys.argv[2])
else:
    damage(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
