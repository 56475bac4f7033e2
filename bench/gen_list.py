#!/usr/bin/env python3
"""Writes a list file for the filter pad benchmark: one link per line, CR LF
line ends, the mix a grabbed page gives (pictures with thumbnails, archives,
pages with fragments and session ids, server listing links, banners) and
about one row in ten a repeat of an earlier row in another letter case.

usage: gen_list.py ROWS OUT
"""
import random
import sys

EXT = [".jpg", ".JPG", ".png", ".gif", ".zip", ".tar.gz", ".pdf", ".mp3", ".avi", ".html",
       ".php", ".txt", ".iso", ".exe"]


def row(rng, n):
    kind = n % 16
    host = f"http://host{n % 37}.example.com"
    if kind < 5:
        thumb = "thumb/" if n % 3 == 0 else ""
        return f"{host}/gallery/{n % 500}/{thumb}pic{n}{EXT[n % 4]}"
    if kind < 8:
        return f"{host}/files/release-{n}{EXT[4 + n % 3]}"
    if kind == 8:
        return f"{host}/page{n}.html#section{n % 9}"
    if kind == 9:
        return f"{host}/view.php?sid={n * 7919 % 100000}&p={n % 13}"
    if kind == 10:
        return f"{host}/pub/dir{n % 40}/?N=D"
    if kind == 11:
        return f"{host}/icons/back.gif"
    if kind == 12:
        return f"{host}/ads/banner{n % 50}.gif"
    if kind == 13:
        return f"{host}/music/track{n}{EXT[7 + n % 2]}"
    if kind == 14:
        return f"{host}/tmp/upload{n}.tmp"
    return f"{host}/dir{n % 300}/."


def main():
    rows = int(sys.argv[1])
    rng = random.Random(7)
    out = []
    for n in range(rows):
        if n > 10 and rng.random() < 0.1:
            prev = out[rng.randrange(len(out))]
            out.append(prev.upper() if n % 2 else prev.lower())
        else:
            out.append(row(rng, n))
    with open(sys.argv[2], "w", newline="") as f:
        f.write("\r\n".join(out))
        f.write("\r\n")


if __name__ == "__main__":
    main()
