#!/usr/bin/env python3
"""Writes a large HTML page for the scanner benchmarks: anchors, images,
plain-text links and filler markup, about 1 anchor per 100 bytes.

usage: gen_page.py [SIZE_MB] [OUT]   (defaults: 20, bench/out/page_<SIZE>mb.html)
"""
import os
import random
import sys

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod "
         "tempor incididunt ut labore et dolore magna aliqua").split()


def item(rng, n):
    parts = []
    # Anchors in the spellings pages use: quoted, single-quoted, unquoted,
    # upper case, with entities, with spaces around "=".
    kind = n % 10
    if kind < 6:
        parts.append(f'<li><a href="/section{n % 50}/page{n}.html">Page {n}</a></li>')
    elif kind == 6:
        parts.append(f"<li><a class='nav' href='/list.php?id={n}&amp;sort=asc'>Item {n}</a></li>")
    elif kind == 7:
        parts.append(f'<li><A HREF=/files/f{n}.zip target=_blank>F{n}</A></li>')
    elif kind == 8:
        parts.append(f'<li><a\thref = "http://host{n % 31}.example.com/d/{n}.html">x</a></li>')
    else:
        parts.append(f'<li><a href="https://cdn.example.org/a/{n}/doc.pdf" rel="nofollow">d</a></li>')
    r = rng.random()
    if r < 0.25:
        parts.append(f'<img src="/images/p{n}.jpg" alt="">')
    elif r < 0.30:
        parts.append(f'<td background="/bg/t{n % 13}.gif">')
    r = rng.random()
    if r < 0.15:
        parts.append(f'<p>http://mirror{n % 97}.example.net/files/f{n}.zip, or '
                     f'ftp://ftp.example.org/pub/{n}.tar.gz and hxxp://obf.example/{n}</p>')
    if r > 0.85:
        words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(2, 6)))
        parts.append(f'<div class="c{n % 7}"><span>{words}</span></div>')
    return "\n".join(parts) + "\n"


def main():
    size_mb = float(sys.argv[1]) if len(sys.argv) > 1 else 20.0
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "out", f"page_{size_mb:g}mb.html")
    target = int(size_mb * 1000 * 1000)
    rng = random.Random(20240601)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    written = 0
    n = 0
    with open(out, "w", encoding="ascii", newline="\n") as f:
        head = "<html><head><title>bench</title>\n<link rel=stylesheet href=\"/s.css\">\n</head>\n<body>\n<ul>\n"
        f.write(head)
        written += len(head)
        chunk = []
        while written < target:
            s = item(rng, n)
            n += 1
            chunk.append(s)
            written += len(s)
            if len(chunk) >= 1000:
                f.write("".join(chunk))
                chunk = []
        f.write("".join(chunk))
        f.write("</ul></body></html>\n")
    print(f"{out}: {written} bytes, {n} items", file=sys.stderr)


if __name__ == "__main__":
    main()
