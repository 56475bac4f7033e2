#!/usr/bin/env python3
"""The peer of the download preview's short naming: each row joined to the
BASE, its file name (the text after the last "/", a "?" made "_") looked
up in one listing of the download folder, a size asked only for a name that
is there, a name an earlier row took marked as the same path, and one
tab-separated line per row written out. No escaping, no canonical form, no
folder checks: the least a script does for the same answer.

usage: preview_peer.py LIST BASE FOLDER
"""
import os
import sys


def main():
    listing, base, folder = sys.argv[1], sys.argv[2], sys.argv[3].rstrip("/") + "/"
    base = base[: base.rfind("/") + 1]
    names = set(os.listdir(folder))
    claimed = {}
    out = []
    with open(listing, "rb") as f:
        rows = f.read().decode("utf-8", "surrogateescape").split("\r\n")
    if rows and rows[-1] == "":
        rows.pop()
    for i, row in enumerate(rows, 1):
        address = row if "://" in row else base + row
        name = address.rsplit("/", 1)[-1].replace("?", "_")
        path = folder + name
        first = claimed.setdefault(path, i)
        if first != i:
            verdict = f"same path as row {first}"
        elif name in names:
            verdict = f"exists (local {os.stat(path).st_size} bytes)"
        else:
            verdict = "new"
        out.append(f"{i}\t{address}\t{path}\t{verdict}\n")
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
