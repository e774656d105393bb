#!/usr/bin/env python3
"""Writes the seeds of the archive library's fuzz target: small archives made by the zip program and by
Python's zipfile, with the features archivers really write (folders, every compression method, Unix
and NTFS time fields, data descriptors, Zip64 records, encryption, comments).
Usage: zip_seeds.py SEED_FOLDER"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

TEXT = b'solid cube\n' + b'  facet normal 0 0 1\n    vertex 0 0 0\n' * 20 + b'endsolid cube\n'


def python_archives(out):
    with zipfile.ZipFile(os.path.join(out, 'stored.zip'), 'w', zipfile.ZIP_STORED) as z:
        z.writestr('plan.dgn', TEXT)
        z.writestr('docs/', b'')
        z.writestr('docs/readme.txt', b'read me\n')
    for name, method in (('deflated', zipfile.ZIP_DEFLATED), ('bzip2', zipfile.ZIP_BZIP2),
                         ('lzma', zipfile.ZIP_LZMA)):
        with zipfile.ZipFile(os.path.join(out, name + '.zip'), 'w', method) as z:
            z.writestr('model.stl', TEXT)
            z.writestr('sub/part.stl', TEXT[:200])
    with zipfile.ZipFile(os.path.join(out, 'zip64.zip'), 'w', zipfile.ZIP_DEFLATED, allowZip64=True) as z:
        with z.open('big.bin', 'w', force_zip64=True) as entry:
            entry.write(TEXT)
    with zipfile.ZipFile(os.path.join(out, 'names.zip'), 'w') as z:
        z.comment = b'archive comment'
        z.writestr('\u56f3\u9762 \u00dcbersicht.dgn', b'x')
        z.writestr(zipfile.ZipInfo('../../up.txt'), b'up')
        z.writestr(zipfile.ZipInfo('C:\\drive.txt'), b'drive')
    # An NTFS time field (tag 1: modification, access, creation FILETIMEs) as Windows archivers write.
    info = zipfile.ZipInfo('ntfs.txt')
    filetime = (1592216430 + 11644473600) * 10000000
    info.extra = struct.pack('<HHI HH QQQ', 0x000A, 32, 0, 1, 24, filetime, filetime, filetime)
    with zipfile.ZipFile(os.path.join(out, 'ntfs.zip'), 'w') as z:
        z.writestr(info, b'ntfs time')
    with zipfile.ZipFile(os.path.join(out, 'empty.zip'), 'w') as z:
        pass


def zip_program_archives(out):
    if not shutil.which('zip'):
        return
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, 'docs', 'sub'))
        for path, data in (('top.txt', b'top level\n'), ('docs/plan.dgn', TEXT), ('docs/sub/empty.txt', b'')):
            with open(os.path.join(work, path), 'wb') as f:
                f.write(data)
        runs = (
            ('plain.zip', ['zip', '-q', '-r', '-X'], ['top.txt', 'docs']),  # no extra fields
            ('unix.zip', ['zip', '-q', '-r'], ['top.txt', 'docs']),  # Unix time and owner fields
            ('locked.zip', ['zip', '-q', '-P', 'secret'], ['top.txt']),
            ('best.zip', ['zip', '-q', '-9'], ['docs/plan.dgn']),
        )
        for name, command, files in runs:
            subprocess.run(command + [os.path.join(out, name)] + files, cwd=work, check=True)
        # From a pipe the sizes follow the data in a data descriptor.
        with open(os.path.join(out, 'streamed.zip'), 'wb') as target:
            subprocess.run(['zip', '-q', '-', '-'], input=TEXT, stdout=target, check=True)


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    python_archives(out)
    zip_program_archives(out)


if __name__ == '__main__':
    main()
