#!/usr/bin/env python3
"""Merge text resource tables the way a user might script it by hand.

    merge.py BASE [MORE ...] OUT

Keeps every record of BASE, adds each record of MORE whose key is not there
yet (first one wins), at most 10,000 entries, and writes OUT with CR LF line
ends. Records are KEY#value#; "/" starts a comment where a key would start;
blanks and line ends before a key or value are skipped; CR is dropped and
Ctrl-Z ends a file.
"""
import os
import sys

MAX_ENTRIES = 10_000
SKIP = b" \t\n"


def records(path):
    with open(path, "rb") as f:
        data = f.read()
    data = data.split(b"\x1a", 1)[0].replace(b"\r", b"")
    i, n = 0, len(data)
    while i < n:
        c = data[i]
        if c in SKIP:
            i += 1
            continue
        if c == ord("/"):
            eol = data.find(b"\n", i)
            i = n if eol < 0 else eol + 1
            continue
        end = data.find(b"#", i)
        if end < 0:
            yield data[i:], b""
            return
        key, i = data[i:end], end + 1
        while i < n and data[i] in SKIP:
            i += 1
        end = data.find(b"#", i)
        if end < 0:
            yield key, data[i:]
            return
        yield key, data[i:end]
        i = end + 1


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: merge.py BASE [MORE ...] OUT")
    *inputs, out = sys.argv[1:]
    entries = []
    seen = set()
    for key, value in records(inputs[0]):
        if len(entries) < MAX_ENTRIES:
            entries.append((key, value))
            seen.add(key)
    for more in inputs[1:]:
        for key, value in records(more):
            if key not in seen and len(entries) < MAX_ENTRIES:
                entries.append((key, value))
                seen.add(key)
    text = b"".join(
        k.replace(b"\n", b"\r\n") + b"#" + v.replace(b"\n", b"\r\n") + b"#\r\n"
        for k, v in entries
    )
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(text)
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
