#!/usr/bin/env python3
"""Writes COUNT saved pages of one site into FOLDER: a shared head and menu,
each page's own anchors, images and a few plain-text links.

usage: gen_pages.py COUNT FOLDER [KB]   (KB: about that many kilobytes a page, default 40)
"""
import os
import random
import sys


def page(rng, n, kb):
    out = ['<html><head><title>page %d</title>\n<link rel=stylesheet href="/s.css">\n'
           '<script src="/js/site.js"></script>\n</head>\n<body>\n<ul class="menu">\n' % n]
    for m in range(40):  # the site's menu: the same on every page
        out.append('<li><a href="/section%d/index.html">Section %d</a></li>\n' % (m, m))
    out.append('</ul>\n<div class="content">\n')
    size = sum(map(len, out))
    k = 0
    while size < kb * 1000:
        k += 1
        r = rng.random()
        if r < 0.5:
            s = '<p><a href="/section%d/page%d-%d.html">Page %d.%d</a> lorem ipsum dolor sit amet, consectetur adipiscing elit</p>\n' % (k % 40, n, k, n, k)
        elif r < 0.6:
            s = '<p><A HREF="../files/f%d_%d.zip">F</A> sed do eiusmod tempor</p>\n' % (n, k)
        elif r < 0.75:
            s = '<img src="/images/p%d_%d.jpg" alt="">\n' % (n, k)
        elif r < 0.8:
            s = '<p>see http://mirror%d.example.net/files/f%d.zip for a copy</p>\n' % (k % 97, k)
        else:
            s = '<div class="c%d"><span>incididunt ut labore et dolore magna aliqua</span></div>\n' % (k % 7)
        out.append(s)
        size += len(s)
    out.append('</div>\n</body></html>\n')
    return ''.join(out)


def main():
    count, folder = int(sys.argv[1]), sys.argv[2]
    kb = float(sys.argv[3]) if len(sys.argv) > 3 else 40.0
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20270104)
    for n in range(count):
        with open(os.path.join(folder, 'p%04d.html' % n), 'w', encoding='ascii', newline='\n') as f:
            f.write(page(rng, n, kb))


main()
