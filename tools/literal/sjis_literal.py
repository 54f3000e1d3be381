#!/usr/bin/env python3
"""Print C++ string literals holding the Shift-JIS (CP932) bytes of each argument.

The programs write Shift-JIS whatever the source encoding, so their fixed texts
are kept in the sources as escaped byte literals; this prints them.
"""
import sys


def literal(text: str) -> str:
    out = []
    escaped = False
    for byte in text.encode("cp932"):
        ch = chr(byte)
        hex_follows = escaped and ch in "0123456789abcdefABCDEF"
        if byte >= 0x80 or byte < 0x20 or ch in '\\"' or hex_follows:
            out.append("\\x%02x" % byte)
            escaped = True
        else:
            out.append(ch)
            escaped = False
    return '"' + "".join(out) + '"'


for arg in sys.argv[1:]:
    print(f"{literal(arg.encode().decode('unicode_escape').encode('latin-1').decode())}  // {arg}")
