#!/usr/bin/env python3
"""Prints the Info and WorldInfo strings of a VRML file as vrmldump does ("title: " with the first
WorldInfo title given, then an "info: " line for each Info string and WorldInfo info line), read by a
tokenizer of its own: strings with their backslash escapes, comments, brackets and words. Used where
Coin3D refuses a file. gzip files are inflated first."""
import gzip
import re
import sys

TOKEN = re.compile(rb'"((?:[^"\\]|\\.)*)"|#[^\n\r]*|([{}\[\]])|([^\s,"#{}\[\]]+)', re.S)


def escaped(raw):
    text = re.sub(rb'\\(.)', rb'\1', raw, flags=re.S)
    out = []
    for byte in text:
        if byte == 0x5C:
            out.append('\\\\')
        elif byte == 0x0A:
            out.append('\\n')
        elif byte < 0x20 or byte == 0x7F:
            out.append('\\x%02X' % byte)
        else:
            out.append(chr(byte))
    return ''.join(out)


def tokens(data):
    for match in TOKEN.finditer(data):
        if match.group(1) is not None:
            yield ('string', match.group(1))
        elif match.group(2) is not None:
            yield ('mark', match.group(2))
        elif match.group(3) is not None:
            yield ('word', match.group(3))


def strings_after(stream):
    """The string value of a field: one string, or a bracketed list of them."""
    kind, value = next(stream)
    if kind == 'string':
        return [value]
    values = []
    if (kind, value) == ('mark', b'['):
        for kind, value in stream:
            if (kind, value) == ('mark', b']'):
                break
            if kind == 'string':
                values.append(value)
    return values


def main(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:2] == b'\x1f\x8b':
        data = gzip.decompress(data)
    data = data.split(b'\n', 1)[1] if b'\n' in data else b''  # the header line
    title, info = None, []
    stream = tokens(data)
    previous = None
    for kind, value in stream:
        if kind == 'mark' and value == b'{' and previous in (b'Info', b'WorldInfo'):
            for kind, value in stream:
                if (kind, value) == ('mark', b'}'):
                    break
                if kind != 'word':
                    continue
                if value == b'title':
                    got = strings_after(stream)
                    if title is None and got:
                        title = got[0]
                elif value in (b'info', b'string'):
                    info.extend(strings_after(stream))
        previous = value if kind == 'word' else None
    print('title: ' + (escaped(title) if title is not None else ''))
    for line in info:
        print('info: ' + escaped(line))


if __name__ == '__main__':
    main(sys.argv[1])
