# Lists a compound file as python3-olefile reads it, in the form of the storage tests' own dump:
# one line per storage ("D path") or stream ("S path size crc32"), sorted by path.
import sys
import zlib

import olefile


def escape(name):
    return ''.join('\\x%02x' % ord(c) if ord(c) < 0x20 else c for c in name)


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    lines = []
    for path in ole.listdir(streams=True, storages=True):
        name = '/'.join(escape(p) for p in path)
        if ole.get_type(path) == olefile.STGTY_STORAGE:
            lines.append('D ' + name)
        else:
            data = ole.openstream(path).read()
            lines.append('S %s %d %08x' % (name, len(data), zlib.crc32(data) & 0xffffffff))
    for line in sorted(lines):
        sys.stdout.buffer.write(line.encode('utf-8') + b'\n')
    if len(sys.argv) > 2 and sys.argv[2] == '--title':
        meta = ole.get_metadata()
        sys.stdout.buffer.write(b'title=' + (meta.title or b'') + b'\n')


main()
