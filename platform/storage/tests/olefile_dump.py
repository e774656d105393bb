# Lists a compound file as python3-olefile reads it, in the form of the storage tests' own dump:
# one line per storage ("D path") or stream ("S path size crc32"), sorted by path.
# With several files each listing follows a line "# path", and a file olefile refuses gives
# "olefile failed: reason" in place of its listing.
import sys
import zlib

import olefile


def escape(name):
    return ''.join('\\x%02x' % ord(c) if ord(c) < 0x20 else c for c in name)


def listing(path):
    ole = olefile.OleFileIO(path)
    lines = []
    for entry in ole.listdir(streams=True, storages=True):
        name = '/'.join(escape(p) for p in entry)
        if ole.get_type(entry) == olefile.STGTY_STORAGE:
            lines.append('D ' + name)
        else:
            data = ole.openstream(entry).read()
            lines.append('S %s %d %08x' % (name, len(data), zlib.crc32(data) & 0xffffffff))
    return ole, sorted(lines)


def main():
    out = sys.stdout.buffer
    if len(sys.argv) > 2 and sys.argv[2] != '--title':
        for path in sys.argv[1:]:
            out.write(b'# ' + path.encode('utf-8') + b'\n')
            try:
                lines = listing(path)[1]
            except Exception as error:  # every refusal of olefile is a result here
                lines = ['olefile failed: %s' % error]
            for line in lines:
                out.write(line.encode('utf-8') + b'\n')
        return
    ole, lines = listing(sys.argv[1])
    for line in lines:
        out.write(line.encode('utf-8') + b'\n')
    if len(sys.argv) > 2 and sys.argv[2] == '--title':
        meta = ole.get_metadata()
        out.write(b'title=' + (meta.title or b'') + b'\n')


main()
