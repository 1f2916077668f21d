#!/usr/bin/python3
"""Prints each entry of a PO file as translate-toolkit reads it: its key, its
source and its translation, one line each, escaped. The key is the msgctxt
(as resmerge po export writes it) or the location (as xliff2po gives the id
of an XLIFF unit)."""
import sys

from translate.storage import po

key_from, path = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    store = po.pofile(f)
for unit in store.units:
    if unit.isheader():
        continue
    if key_from == "msgctxt":
        key = unit.getcontext()
    else:
        locations = unit.getlocations()
        key = locations[0] if locations else ""
    for text in (key, unit.source, unit.target):
        print(repr(text))
