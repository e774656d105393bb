#!/usr/bin/env python3
"""Reads the element records of a V8 DGN file with olefile and zlib, independently of the toolkit.

Usage: dgn_records.py FILE [--records | --models | --kept]
Prints "TYPE COUNT" lines, one per element type, counting the records of every element stream
("$1", "$2", ... of Dgn^Nm and of each model's Dgn^G and Dgn^C) and the model header record at
byte 4096 of each model's Dgn~Mh. Deleted records are counted too. With --records it prints one
line per record instead: "STREAM INDEX TYPE LENGTH HEX". With --models: "live COUNT" (the records
not deleted), then one line "INDEX NAME" per model header, its name from string linkage 1 as UTF-8.
With --kept: "PATH SIZE CRC32" for every stream the toolkit does not read, model storages named
"model INDEX" whatever their name's base.
"""
import struct
import sys
import zlib

import olefile


def element_streams(ole):
    streams = []
    for entry in ole.listdir(streams=True, storages=False):
        name = entry[-1]
        if name.startswith('$') and entry[-2] in ('Dgn^Nm', 'Dgn^G', 'Dgn^C'):
            streams.append(entry)
    return sorted(streams, key=lambda e: (e[:-1], int(e[-1][1:])))


def records_of_stream(data):
    count = struct.unpack_from('<I', data, 12)[0] or struct.unpack_from('<I', data, 0)[0]
    body = zlib.decompressobj().decompress(data[16:]) if count else b''
    pos = 0
    for _ in range(count):
        if pos + 12 > len(body):
            break
        size = struct.unpack_from('<I', body, pos + 8)[0]
        length = size * 2 + 4
        if pos + length > len(body):
            break
        yield body[pos:pos + length]
        pos += length


def all_records(path):
    ole = olefile.OleFileIO(path)
    for entry in element_streams(ole):
        for index, record in enumerate(records_of_stream(ole.openstream(entry).read())):
            yield '/'.join(entry), index, record
    for entry in ole.listdir(streams=True, storages=False):
        if entry[-1] == 'Dgn~Mh':
            data = zlib.decompress(ole.openstream(entry).read())
            if len(data) >= 4096 + 12:
                size = struct.unpack_from('<I', data, 4096 + 8)[0]
                yield '/'.join(entry), 0, data[4096:4096 + size * 2 + 4]


def linkage_text(record, key):
    offset = struct.unpack_from('<I', record, 12)[0] or struct.unpack_from('<I', record, 8)[0]
    pos = offset * 2 + 4
    while pos + 4 <= len(record):
        mantissa, flags, ident = record[pos], record[pos + 1], struct.unpack_from('<H', record, pos + 2)[0]
        exponent = flags & 15
        words = max(4, (2 * mantissa) ^ exponent if exponent and flags & 0x40 else mantissa + 1)
        data = record[pos + 4:pos + 2 * words]
        if flags & 0x10 and ident == 22226 and len(data) >= 8 and struct.unpack_from('<I', data, 0)[0] == key:
            text = data[8:8 + struct.unpack_from('<I', data, 4)[0]]
            if text[:2] in (b'\xff\xfd', b'\xff\xfe') and text[2:4] != b'\x01\x00':
                return text[2:].decode('utf-16-le').split('\0')[0]
            if text[:4] == b'\xff\xfe\x01\x00':
                text = text[4:]
            return text.decode('cp1252').split('\0')[0]
        pos += 2 * words
    return ''


ROOT_ENTRIES = {'Dgn~H', 'Dgn~S', 'Dgn~Mf', '\x05SummaryInformation', '\x05DocumentSummaryInformation', 'DgnTk',
                'Dgn^Ix', 'Dgn^Nm', 'Dgn-Md'}
MODEL_ENTRIES = {'Dgn~Mh', 'Dgn^G', 'Dgn^C'}


def kept_streams(path):
    ole = olefile.OleFileIO(path)
    entries = ole.listdir(streams=True, storages=False)
    models = {e[1] for e in entries if e[0] == 'Dgn-Md' and len(e) > 2}
    base = 16 if any(not m[1:].isdigit() for m in models) else 10
    lines = []
    for entry in entries:
        if entry[0] in ROOT_ENTRIES and entry[0] != 'Dgn-Md':
            continue
        shown = list(entry)
        if entry[0] == 'Dgn-Md':
            if len(entry) < 3 or entry[2] in MODEL_ENTRIES:
                continue
            shown[1] = 'model %d' % int(entry[1][1:], base)
        data = ole.openstream(entry).read()
        lines.append('%s %d %08x' % ('/'.join(shown), len(data), zlib.crc32(data)))
    return sorted(lines)


def main():
    path = sys.argv[1]
    if '--kept' in sys.argv:
        for line in kept_streams(path):
            print(line)
        return
    if '--models' in sys.argv:
        live = 0
        models = []
        for stream, _, record in all_records(path):
            live += 0 if struct.unpack_from('<H', record, 6)[0] & 0x8000 else 1
            if stream.endswith('Dgn~Mh'):
                models.append((stream.split('/')[-2][1:], linkage_text(record, 1)))
        # Model storages are named by decimal numbers, or all by hexadecimal ones.
        base = 16 if any(not name.isdigit() for name, _ in models) else 10
        for name, text in sorted((int(n, base), t) for n, t in models):
            print(name, text)
        print('live', live)
        return
    if '--records' in sys.argv:
        for stream, index, record in all_records(path):
            kind = struct.unpack_from('<H', record, 4)[0]
            print(stream, index, kind, len(record), record.hex())
        return
    counts = {}
    for _, _, record in all_records(path):
        kind = struct.unpack_from('<H', record, 4)[0]
        counts[kind] = counts.get(kind, 0) + 1
    for kind in sorted(counts):
        print(kind, counts[kind])


if __name__ == '__main__':
    main()
