#!/usr/bin/env python3
"""Reads the tables of a V8 DGN file with olefile and zlib, independently of the toolkit.

Usage: dgn_tables.py FILE
Prints what dgndump prints between the model counts and the element dumps: "active model N" (the
u32 at byte 596 of the first design file header record, type 9), "levels N" and one line per level
entry of the level table (type 95, kind 1: number, name from string linkage 1, by-level colour,
style, weight and fill colour and the flags word), the colour table of the first level-1 group data
record (type 5) that holds 256 entries, and one line per view record (type 98) with its extent.
"""
import struct
import sys

from dgn_records import all_records, linkage_text


def u16(r, at):
    return struct.unpack_from('<H', r, at)[0]


def u32(r, at):
    return struct.unpack_from('<I', r, at)[0]


def i32(r, at):
    return struct.unpack_from('<i', r, at)[0]


def f64(r, at):
    return struct.unpack_from('<d', r, at)[0]


def body_end(r):
    offset = u32(r, 12) or u32(r, 8)
    return offset * 2 + 4


def live_records(path):
    for stream, _, record in all_records(path):
        if not u16(record, 6) & 0x8000:
            yield stream, record


def level_lines(records):
    # The level table is the first kind-1 header (type 96, level 1) announcing components, else the
    # first; its components are the records that follow it.
    headers = [i for i, r in enumerate(records) if u16(r, 4) == 96 and u32(r, 16) == 1]
    chosen = next((i for i in headers if u32(records[i], 36) > 0), headers[0] if headers else None)
    levels = {}
    if chosen is not None:
        for r in records[chosen + 1:chosen + 1 + u32(records[chosen], 36)]:
            if u16(r, 4) != 95 or u32(r, 16) != 1:
                continue
            number = i32(r, 36)
            if 0 <= number <= 0xFFFFF:
                levels[number] = '"%s" color %d style %d weight %d fill %d flags 0x%04x' % (
                    linkage_text(r, 1), i32(r, 76), i32(r, 68), i32(r, 72), i32(r, 80), u16(r, 46))
    lines = ['levels %d' % len(levels)]
    lines += ['level %d %s' % (n, levels[n]) for n in sorted(levels)]
    return lines


def color_lines(records):
    for r in records:
        if u16(r, 4) == 5 and u32(r, 16) == 1 and body_end(r) - 36 >= 770:
            t = r[38:38 + 768]
            lines = ['color table', '  User Palette:', '    bgcolor (00) #%02X%02X%02X' % tuple(t[0:3])]
            # The first triplet is the background; colour i is the triplet after it.
            lines += ['      color (%02X) #%02X%02X%02X' % ((i,) + tuple(t[3 * i + 3:3 * i + 6])) for i in range(255)]
            return lines
    return ['color table none']


def model_is_3d(path):
    """Bit 0 of the second flags word (record offset 72) of each model's header."""
    flags = {}
    for stream, record in live_records(path):
        if stream.endswith('Dgn~Mh'):
            flags[stream.split('/')[-2]] = u32(record, 72) & 1
    return flags


def view_lines(records, solid_models):
    lines = []
    for r in records:
        if u16(r, 4) != 98:
            continue
        rot = [f64(r, 44 + 8 * i) for i in range(9)]
        low = [f64(r, 148 + 8 * i) for i in range(3)]
        d = [f64(r, 172 + 8 * i) for i in range(3)]
        model = i32(r, 272)
        turned = [rot[0] * d[0] + rot[3] * d[1] + rot[6] * d[2], rot[1] * d[0] + rot[4] * d[1] + rot[7] * d[2],
                  rot[2] * d[0] + rot[5] * d[1] + rot[8] * d[2]]
        solid = model in solid_models
        centre = [turned[0] * 0.5 + low[0], turned[1] * 0.5 + low[1], turned[2] * 0.5 + low[2] if solid else 0.0]
        delta = [d[0], d[1], d[2] if solid else 0.0]
        lines.append('view %d model %d %s flags 0x%08x centre %.6f,%.6f,%.6f delta %.6f,%.6f,%.6f' % (
            (u16(r, 268), model, 'valid' if u16(r, 266) else 'invalid', u32(r, 252)) + tuple(centre) + tuple(delta)))
    return lines


def main():
    path = sys.argv[1]
    records = [r for stream, r in live_records(path) if '/Dgn^Nm/' in '/' + stream]
    tcb = next((r for r in records if u16(r, 4) == 9), None)
    print('active model %d' % (u32(tcb, 596) if tcb is not None and len(tcb) >= 600 else 0))
    for line in level_lines(records) + color_lines(records):
        print(line)
    flags = model_is_3d(path)
    # Model storages are named by decimal numbers, or all by hexadecimal ones.
    base = 16 if any(not n[1:].isdigit() for n in flags) else 10
    solid_models = {int(n[1:], base) for n, solid in flags.items() if solid}
    for line in view_lines(records, solid_models):
        print(line)


if __name__ == '__main__':
    main()
