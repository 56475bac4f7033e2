#!/usr/bin/env python3
# The table of bench/crawl_compare.sh from what its servers logged: per case
# and client the best time, the requests, the connections and the bytes the
# server sent, the poll calls, and the goals.
#
#   bench/crawl_report.py OUT SMALL LARGE
import collections
import sys

out, small, large = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
times = {}
for line in open(f"{out}/times.txt"):
    case, tool, t = line.split()
    times[(case, tool)] = float(t)
tools = [t for t in ("grab", "before", "wget") if (str(small), t) in times]
names = {"grab": "tarvik-grab", "before": "grab before", "wget": "wget"}


def served(case, tool):
    """Requests, connections, bytes sent as the server counted, and nginx's lines."""
    lines = [l.split() for l in open(f"{out}/{tool}-{case}.log")]
    if case == "two-writes":  # CONNECTION REQUESTS BYTES, one line per connection
        return sum(int(l[1]) for l in lines), len(lines), sum(int(l[2]) for l in lines), None
    # METHOD URI STATUS CONNECTION BYTES_SENT, one line per request
    return len(lines), len({l[3] for l in lines}), sum(int(l[4]) for l in lines), lines


def check_site(n, lines):
    """The scanner asked for every page and file of the site once, and printed all."""
    problems = []
    counts = collections.Counter(l[1] for l in lines)
    twice = [u for u, c in counts.items() if c > 1]
    bad = [l for l in lines if l[2] not in ("200", "206") or not l[1].startswith(f"/s{n}/")]
    if len(counts) != 13 * n or twice or bad:
        problems.append(f"  {n} pages: the scanner asked for {len(counts)} addresses "
                        f"({13 * n} expected), {len(twice)} more than once, {len(bad)} "
                        "outside the site or failed")
    printed = open(f"{out}/grab-{n}.out").read().split("\n")[:-1]
    if len(printed) != 17 * n or len(set(printed)) != len(printed):
        problems.append(f"  {n} pages: {len(printed)} addresses printed, {17 * n} expected")
    return problems


problems = []
print(f"{'case':>12}{'client':>13}{'seconds':>10}{'requests':>10}{'connections':>13}"
      f"{'bytes sent':>15}")
for case in (str(small), str(large), "big", "two-writes"):
    for tool in tools:
        reqs, conns, sent, lines = served(case, tool)
        print(f"{case:>12}{names[tool]:>13}{times[(case, tool)]:>10.3f}{reqs:>10}{conns:>13}"
              f"{sent:>15,}")
        if tool == "grab" and case.isdigit():
            problems += check_site(int(case), lines)
rust = [t for t in ("grab", "before", "readall", "wget") if ("rust", t) in times]
for tool in rust:
    lines = [l.split() for l in open(f"{out}/{tool}-rust.log")]
    pages = {l[1] for l in lines if l[1].endswith(".html") and l[2] in ("200", "206")}
    label = {"readall": "read max 0"}.get(tool, names.get(tool))
    print(f"{'rust docs':>12}{label:>13}{times[('rust', tool)]:>10.3f}{len(lines):>10}"
          f"{len({l[3] for l in lines}):>13}{sum(int(l[4]) for l in lines):>15,}"
          f"  {len(pages):,} pages")
for p in problems:
    print(p)
for line in open(f"{out}/polls.txt"):
    tool, n = line.split()
    print(f"poll calls of {names[tool]}, {large} pages ({13 * large} requests): {int(n):,}")
scale = times[(str(large), "grab")] / times[(str(small), "grab")]
ratio = large / small
print(f"tarvik-grab: {large} pages take {scale:.1f} times as long as {small} "
      f"({ratio:.0f} times the pages)")
half = all(times[(str(n), "grab")] <= 0.5 * times[(str(n), "wget")] for n in (small, large))
print("goals: at most half of wget's time:", "met" if half else "NOT met",
      "| every address opened once:", "NOT met" if problems else "met",
      f"| {large} pages at most ~{ratio:.0f}x {small}:",
      "met" if scale <= ratio * 1.1 else "NOT met",
      "| 200 big files on one connection:", "met" if served("big", "grab")[1] == 1 else "NOT met",
      "| two-writes server no slower than wget:",
      "met" if times[("two-writes", "grab")] <= times[("two-writes", "wget")] else "NOT met")
