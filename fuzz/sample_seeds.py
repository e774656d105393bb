#!/usr/bin/env python3
"""Cuts seeds out of sample files: the Group 4 strips of TIFF files (for the Group 4 decoder, with the
width and row count in front as its target reads them), small STL models of the first facets of
the STL samples, ASCII and binary (for the whole STL open), and BMP files for the BMP reader: those the
imaging library writes (when it is installed), and the kinds it does not write (four bits, run
lengths, bit fields, the old core header, rows from the top), put together here; and the smaller
Visio drawings, binary and XML, whole.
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


def picture_rows(width, height):
    """Pixels with a gradient and a diagonal, so that row order and padding show."""
    return [[(x * 255 // max(width - 1, 1), y * 255 // max(height - 1, 1), 255 if x == y else 0)
             for x in range(width)] for y in range(height)]


def library_bmps():
    try:
        from PIL import Image
    except ImportError:
        return
    for width, height in ((16, 15), (33, 7), (1, 1)):
        image = Image.new('RGB', (width, height))
        image.putdata([p for row in picture_rows(width, height) for p in row])
        for mode in ('1', 'L', 'P', 'RGB', 'RGBA'):
            converted = image.convert(mode) if mode != 'P' else image.convert('P', palette=Image.ADAPTIVE, colors=200)
            yield 'pil_%s_%dx%d.bmp' % (mode, width, height), converted


def bmp_file(info, palette, bits):
    offset = 14 + len(info) + len(palette)
    return b'BM' + struct.pack('<IHHI', offset + len(bits), 0, 0, offset) + info + palette + bits


def info_header(width, height, bpp, compression=0, image_size=0, colors=0):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bpp, compression, image_size, 2835, 2835, colors, 0)


def grey_palette(count):
    return b''.join(struct.pack('<BBBB', v, v, v, 0) for v in (i * 255 // (count - 1) for i in range(count)))


def rle8(width, height):
    out = bytearray()
    for y in range(height):
        out += bytes([width // 2, y % 256, width - width // 2, 255 - y % 256, 0, 0])
    out += b'\x00\x02\x01\x00'  # a delta, then the end of the picture
    return bytes(out + b'\x00\x01')


def rle4(width, height):
    out = bytearray()
    for y in range(height):
        out += bytes([width, (y % 16) << 4 | (15 - y % 16)])
        out += b'\x00\x00'
    # An absolute run of five pixels, padded to a word.
    return bytes(out + b'\x00\x05\x12\x34\x50\x00' + b'\x00\x01')


def hand_bmps():
    width, height = 13, 6
    four = b''.join(bytes([(x % 16) << 4 | (x + y) % 16 for x in range(0, width + 1, 2)]).ljust(8, b'\0')
                    for y in range(height))
    yield 'four_bits.bmp', bmp_file(info_header(width, height, 4), grey_palette(16), four)
    run8 = rle8(width, height)
    yield 'rle8.bmp', bmp_file(info_header(width, height, 8, 1, len(run8)), grey_palette(256), run8)
    run4 = rle4(width, height)
    yield 'rle4.bmp', bmp_file(info_header(width, height, 4, 2, len(run4)), grey_palette(16), run4)
    rows = picture_rows(width, height)
    masks = struct.pack('<III', 0xF800, 0x07E0, 0x001F)
    fields = b''.join(b''.join(struct.pack('<H', (r >> 3) << 11 | (g >> 2) << 5 | b >> 3) for r, g, b in row).ljust(28, b'\0')
                      for row in reversed(rows))
    yield 'bitfields565.bmp', bmp_file(info_header(width, height, 16, 3), masks, fields)
    core = struct.pack('<IHHHH', 12, width, height, 1, 8)
    palette = b''.join(struct.pack('<BBB', v, v, v) for v in range(256))
    yield 'core_header.bmp', bmp_file(core, palette, b''.join(bytes(range(y, y + width)).ljust(16, b'\0') for y in range(height)))
    top_down = b''.join(b''.join(bytes([b, g, r]) for r, g, b in row).ljust(40, b'\0') for row in rows)
    yield 'top_down.bmp', bmp_file(info_header(width, -height, 24), b'', top_down)


def bmp_seeds(folder):
    os.makedirs(folder, exist_ok=True)
    for name, image in library_bmps():
        image.save(os.path.join(folder, name), format='BMP')
    for name, data in hand_bmps():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data)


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
    bmp_seeds(os.path.join(seeds, 'bmp_file'))
    visio = os.path.join(seeds, 'visio_drawing')
    os.makedirs(visio, exist_ok=True)
    drawings = os.path.join(corpus, 'visio')
    for name in sorted(os.listdir(drawings)) if os.path.isdir(drawings) else []:
        path = os.path.join(drawings, name)
        if name.endswith(('.vsd', '.vdx')) and os.path.getsize(path) <= 512 * 1024:
            with open(path, 'rb') as f, open(os.path.join(visio, name), 'wb') as out:
                out.write(f.read())


main()
