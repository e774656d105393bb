#!/usr/bin/env python3
"""Cuts seeds out of sample files: the Group 4 strips of TIFF files (for the Group 4 decoder, with the
width and row count in front as its target reads them), and small STL models of the first facets of
the STL samples, ASCII and binary (for the whole STL open).
Usage: sample_seeds.py CORPUS_FOLDER SEED_FOLDER"""
import os
import struct
import sys


def tiff_g4_strips(data):
    if data[:2] == b'II':
        e = '<'
    elif data[:2] == b'MM':
        e = '>'
    else:
        return
    if struct.unpack(e + 'H', data[2:4])[0] != 42:
        return
    offset = struct.unpack(e + 'I', data[4:8])[0]
    seen = set()
    while offset and offset not in seen and offset + 2 <= len(data):
        seen.add(offset)
        count = struct.unpack(e + 'H', data[offset:offset + 2])[0]
        tags = {}
        for i in range(count):
            entry = data[offset + 2 + 12 * i: offset + 14 + 12 * i]
            if len(entry) < 12:
                return
            tag, kind, n = struct.unpack(e + 'HHI', entry[:8])
            size = {3: 2, 4: 4}.get(kind)
            if size is None:
                continue
            raw = entry[8:12] if n * size <= 4 else data[struct.unpack(e + 'I', entry[8:12])[0]:][:n * size]
            fmt = e + ('H' if size == 2 else 'I') * n
            if len(raw) < n * size:
                continue
            tags[tag] = struct.unpack(fmt, raw[:n * size])
        next_at = offset + 2 + 12 * count
        offset = struct.unpack(e + 'I', data[next_at:next_at + 4])[0] if next_at + 4 <= len(data) else 0
        if tags.get(259, (0,))[0] != 4 or 256 not in tags or 257 not in tags or 273 not in tags or 279 not in tags:
            continue
        width, height = tags[256][0], tags[257][0]
        rows = tags.get(278, (height,))[0]
        lsb = tags.get(266, (1,))[0] == 2
        start, length = tags[273][0], tags[279][0]
        strip = bytearray(data[start:start + length])
        if lsb:
            strip = bytearray(int('{:08b}'.format(b)[::-1], 2) for b in strip)
        yield width, min(rows, height), bytes(strip)


def stl_piece(data, facets=12):
    """The first facets of an STL file as a complete file of its kind, or None."""
    if len(data) >= 84 and 84 + 50 * struct.unpack('<I', data[80:84])[0] == len(data):
        n = min(facets, (len(data) - 84) // 50)
        return data[:80] + struct.pack('<I', n) + data[84:84 + 50 * n]
    text = data.decode('latin-1')
    ends = [i for i in range(len(text)) if text.startswith('endfacet', i)][:facets]
    if not ends:
        return None
    end = ends[-1] + len('endfacet')
    return (text[:end] + '\nendsolid\n').encode('latin-1')


def main():
    corpus, seeds = sys.argv[1], sys.argv[2]
    g4 = os.path.join(seeds, 'fax_g4')
    os.makedirs(g4, exist_ok=True)
    tiffs = os.path.join(corpus, 'tiff')
    for name in sorted(os.listdir(tiffs)) if os.path.isdir(tiffs) else []:
        with open(os.path.join(tiffs, name), 'rb') as f:
            data = f.read()
        for i, (width, rows, strip) in enumerate(tiff_g4_strips(data)):
            if width > 5000 or rows > 3000:
                continue
            with open(os.path.join(g4, '%s.%d' % (name, i)), 'wb') as out:
                out.write(struct.pack('<HH', width - 1, rows - 1) + strip[:16384])
    stl = os.path.join(seeds, 'stl_open')
    os.makedirs(stl, exist_ok=True)
    models = os.path.join(corpus, 'stl')
    for name in sorted(os.listdir(models)) if os.path.isdir(models) else []:
        with open(os.path.join(models, name), 'rb') as f:
            piece = stl_piece(f.read())
        if piece:
            with open(os.path.join(stl, name), 'wb') as out:
                out.write(piece)


main()
