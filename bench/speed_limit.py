#!/usr/bin/env python3
"""The speed limit end to end: tarvik-grab --download --limit-rate against a
loopback server this script starts (127.0.0.1, its own thread) and stops.

A file of SIZE_MB MiB is downloaded at RATE (units as the preferences read
them, 10m = 10 MiB/s). Prints the whole time against SIZE/RATE and the
average over every 10 s window of the download file's growth (sampled every
0.1 s), each as a deviation from the limit.

With --parallel N the SIZE_MB are N files (of SIZE_MB / N each) downloaded
N at once (--parallel N --per-server N), the growth being that of all of
them together, and the CPU time tarvik-grab used is printed too.

    python3 bench/speed_limit.py [--parallel N] [GRAB] [SIZE_MB] [RATE_MB]
"""
import argparse
import http.server
import os
import stat
import subprocess
import sys
import tempfile
import threading
import time

parser = argparse.ArgumentParser()
parser.add_argument("--parallel", type=int, default=1)
parser.add_argument("grab", nargs="?", default="build/bin/tarvik-grab")
parser.add_argument("size_mb", nargs="?", type=int, default=100)
parser.add_argument("rate_mb", nargs="?", type=int, default=10)
opts = parser.parse_args()
grab, size_mb, rate_mb, parallel = opts.grab, opts.size_mb, opts.rate_mb, opts.parallel
size = size_mb << 20
rate = rate_mb << 20
file_size = size // parallel
block = b"\x5a" * (1 << 16)


class Body(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.endswith(".html"):
            page = "".join(f'<a href="big{i}.bin">big</a>' for i in range(parallel)).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(file_size))
        self.end_headers()
        left = file_size
        while left > 0:
            n = min(left, len(block))
            self.wfile.write(block[:n])
            left -= n

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Body)
threading.Thread(target=server.serve_forever, daemon=True).start()
port = server.server_address[1]

with tempfile.TemporaryDirectory() as d:
    page = f"http://127.0.0.1:{port}/p.html"
    args = [grab, "--links", "--full", "--download", d, "--naming", "1",
            "--limit-rate", f"{rate_mb}m", page]
    if parallel > 1:
        args[1:1] = ["--parallel", str(parallel), "--per-server", str(parallel)]
    start = time.monotonic()
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    samples = []
    while proc.poll() is None and time.monotonic() - start < 10 * size / rate + 60:
        # A download is written into a nameless file (O_TMPFILE) until its
        # rename, so its growth is read through the process's descriptors;
        # the finished ones are in the folder. Each file counts once.
        files = {}
        try:
            for fd in os.listdir(f"/proc/{proc.pid}/fd"):
                try:
                    st = os.stat(f"/proc/{proc.pid}/fd/{fd}")
                    if stat.S_ISREG(st.st_mode):
                        files[(st.st_dev, st.st_ino)] = st.st_size
                except OSError:
                    pass
        except OSError:
            pass
        for root, _, names in os.walk(d):
            for name in names:
                try:
                    st = os.stat(os.path.join(root, name))
                    files[(st.st_dev, st.st_ino)] = st.st_size
                except OSError:
                    pass
        total = sum(files.values())
        samples.append((time.monotonic() - start, total))
        time.sleep(0.1)
    if proc.poll() is None:
        proc.kill()
    out, err = proc.communicate()
    took = time.monotonic() - start
    cpu = os.times()
    cpu = cpu.children_user + cpu.children_system
    got = sum(os.path.getsize(os.path.join(r, f)) for r, _, fs in os.walk(d) for f in fs)
server.shutdown()

expected = size / rate
print(f"{size_mb} MiB in {parallel} file(s) at once at {rate_mb} MiB/s: {took:.2f} s "
      f"(expected {expected:.2f} s, {100 * (took - expected) / expected:+.1f} %), {got} bytes, "
      f"{cpu:.2f} s of CPU, {out.decode().strip()}")
worst, windows = 0.0, 0
for i, (t0, b0) in enumerate(samples):
    for t1, b1 in samples[i:]:
        if t1 - t0 >= 10.0 and b1 < size:
            dev = 100 * ((b1 - b0) / (t1 - t0) - rate) / rate
            worst = max(worst, abs(dev))
            windows += 1
            break
if windows:
    print(f"worst 10 s window: {worst:.1f} % off the limit ({windows} windows)")
else:
    print("no whole 10 s window before the end (take more than 10 s of data for it)")
