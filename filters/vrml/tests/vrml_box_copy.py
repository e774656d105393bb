#!/usr/bin/env python3
"""vrml_box_copy.py IN OUT: a plain-text copy of a VRML file for comparing boxes with Coin3D.

Both readers read the copy. Gzip is inflated; ROUTE statements are dropped (Coin would animate them,
the filter drops them); text nodes are taken out (Coin lays text out in a font of its own): a VRML 1.0
AsciiText becomes an empty Info, a VRML97 Text node the NULL node.
"""
import gzip
import re
import sys


def skip_body(text, at):
    """The position after the brace block that starts at text[at] == '{', strings and comments skipped."""
    depth = 0
    while at < len(text):
        c = text[at]
        if c == '"':
            at += 1
            while at < len(text) and text[at] != '"':
                at += 2 if text[at] == "\\" else 1
        elif c == "#":
            while at < len(text) and text[at] != "\n":
                at += 1
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return at + 1
        at += 1
    return at


def without_text(text, vrml1):
    pattern = re.compile(r"(?<![A-Za-z0-9_])(AsciiText|Text)\s*\{")
    out, at = [], 0
    for m in pattern.finditer(text):
        if m.start() < at:
            continue
        out.append(text[at:m.start()])
        out.append("Info { }" if vrml1 else "NULL")
        at = skip_body(text, m.end() - 1)
    out.append(text[at:])
    return "".join(out)


def main(source, target):
    data = open(source, "rb").read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    text = data.decode("latin-1")
    text = "\n".join(line for line in text.split("\n") if not line.lstrip().startswith("ROUTE"))
    text = without_text(text, text.startswith("#VRML V1.0"))
    open(target, "w", encoding="latin-1").write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
