#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: the JSON texts written out in
the tests (raw strings that begin with a list or a map), and a few texts made
here that once went wrong: a short list with a NUL after an element, 10,000
records with a NUL after record 1,234, and a list 200,000 levels deep.

Run from anywhere; the corpus folders are rewritten in place."""
import hashlib
import pathlib
import re

here = pathlib.Path(__file__).resolve().parent
tests = here.parent
corpus = {name: here / "corpus" / name for name in ("record_value", "long_list")}


def records(count, stray_after=None, stray=b""):
    parts = []
    for i in range(count):
        record = ('{"id":"r%d","name":"Product %d","qty":%d,"price":%d.5,"sold":18446744073709551615,'
                  '"tags":["a","b"],"note":"%s"}' % (i, i % 97, i, i % 1000, "x" * 40)).encode()
        parts.append(record + (stray if i + 1 == stray_after else b""))
    return b"[" + b",".join(parts) + b"]"


made = {
    "nul-after-element": b"[{}\0]",
    "nul-after-record-1234": records(10000, 1234, b"\0"),
    "records-10000": records(10000),
    "deep-200000": b"[" * 200000 + b"]" * 200000,
}

raw = re.compile(rb'R"\((.*?)\)"', re.S)
found = set()
for source in sorted(tests.rglob("test_*.cpp")):
    for text in raw.findall(source.read_bytes()):
        if text.strip()[:1] in (b"[", b"{") and len(text) <= 4096:
            found.add(text)

for name, folder in corpus.items():
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for text in sorted(found):
        if name == "long_list" and not text.strip().startswith(b"["):
            continue
        (folder / hashlib.sha1(text).hexdigest()).write_bytes(text)
    for file_name, text in made.items():
        (folder / file_name).write_bytes(text)
    print(name, len(list(folder.iterdir())), "seeds")
