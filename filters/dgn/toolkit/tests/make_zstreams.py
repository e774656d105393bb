#!/usr/bin/env python3
"""Writes the zlib element streams of the toolkit's stream tests into a folder.

make_zstreams.py DIR: for each case NAME it writes NAME.raw (the records back to back) and NAME.dgnz
(an element stream: 16-byte header with the record count, then the zlib stream of the records).
  small      200 records of 40 to 6,000 bytes
  big        three records, the middle one 3 MB, longer than the 2 MB window
  damaged    small, with bytes of its zlib data overwritten
  truncated  small, cut in the middle of its zlib data
  notzlib    a header and random bytes
  garbled    small, with another value in the header's second count, as some writers leave it
make_zstreams.py --check RAW Z: exits 0 when Z inflates (python's zlib) to the bytes of RAW.
"""
import os
import random
import struct
import sys
import zlib


def record(rng, length, kind):
    length -= length % 2
    body = bytes(rng.getrandbits(8) if rng.random() < 0.3 else 7 for _ in range(length - 36))
    size = (length - 4) // 2
    return struct.pack('<IHHIIIQd', 0, kind, 0, size, size, 0, rng.getrandbits(32), 0.0) + body


def stream(records):
    data = b''.join(records)
    return data, struct.pack('<IIII', len(records), 3, 1, len(records)) + zlib.compress(data, 6)


def main():
    if sys.argv[1] == '--check':
        raw = open(sys.argv[2], 'rb').read()
        sys.exit(0 if zlib.decompress(open(sys.argv[3], 'rb').read()) == raw else 1)
    folder = sys.argv[1]
    rng = random.Random(69)
    small = [record(rng, rng.randint(40, 6000), rng.randint(1, 110)) for _ in range(200)]
    big = [record(rng, 1000, 3), record(rng, 3 * 1024 * 1024, 88), record(rng, 500, 4)]
    cases = {'small': stream(small), 'big': stream(big)}
    raw, z = cases['small']
    damaged = bytearray(z)
    for i in range(len(z) // 2, len(z) // 2 + 64):
        damaged[i] ^= 0x5A
    cases['damaged'] = (raw, bytes(damaged))
    cases['truncated'] = (raw, z[:len(z) // 2])
    cases['garbled'] = (raw, struct.pack('<IIII', 200, 3, 1, 6225920) + z[16:])
    cases['notzlib'] = (b'', struct.pack('<IIII', 5, 3, 1, 5) + bytes(rng.getrandbits(8) for _ in range(5000)))
    for name, (raw, z) in cases.items():
        open(os.path.join(folder, name + '.raw'), 'wb').write(raw)
        open(os.path.join(folder, name + '.dgnz'), 'wb').write(z)


if __name__ == '__main__':
    main()
