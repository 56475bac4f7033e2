#!/usr/bin/env python3
"""The speed limit end to end: tarvik-grab --download --limit-rate against a
loopback server this script starts (127.0.0.1, its own thread) and stops.

A file of SIZE_MB MiB is downloaded at RATE (units as the preferences read
them, 10m = 10 MiB/s). Prints the whole time against SIZE/RATE and the
average over every 10 s window of the download file's growth (sampled every
0.1 s), each as a deviation from the limit.

    python3 bench/speed_limit.py [GRAB] [SIZE_MB] [RATE_MB]
"""
import http.server
import os
import stat
import subprocess
import sys
import tempfile
import threading
import time

grab = sys.argv[1] if len(sys.argv) > 1 else "build/bin/tarvik-grab"
size_mb = int(sys.argv[2]) if len(sys.argv) > 2 else 100
rate_mb = int(sys.argv[3]) if len(sys.argv) > 3 else 10
size = size_mb << 20
rate = rate_mb << 20
block = b"\x5a" * (1 << 16)


class Body(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.endswith(".html"):
            page = b'<a href="big.bin">big</a>'
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        left = size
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
    start = time.monotonic()
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    samples = []
    while proc.poll() is None and time.monotonic() - start < 10 * size / rate + 60:
        # The download is written into a nameless file (O_TMPFILE) until its
        # rename, so its growth is read through the process's descriptors.
        total = 0
        try:
            for fd in os.listdir(f"/proc/{proc.pid}/fd"):
                try:
                    st = os.stat(f"/proc/{proc.pid}/fd/{fd}")
                    if stat.S_ISREG(st.st_mode):
                        total = max(total, st.st_size)
                except OSError:
                    pass
        except OSError:
            pass
        samples.append((time.monotonic() - start, total))
        time.sleep(0.1)
    if proc.poll() is None:
        proc.kill()
    out, err = proc.communicate()
    took = time.monotonic() - start
    got = sum(os.path.getsize(os.path.join(r, f)) for r, _, fs in os.walk(d) for f in fs)
server.shutdown()

expected = size / rate
print(f"{size_mb} MiB at {rate_mb} MiB/s: {took:.2f} s (expected {expected:.2f} s, "
      f"{100 * (took - expected) / expected:+.1f} %), {got} bytes, "
      f"{out.decode().strip()}")
worst = 0.0
for i, (t0, b0) in enumerate(samples):
    for t1, b1 in samples[i:]:
        if t1 - t0 >= 10.0 and b1 < size:
            dev = 100 * ((b1 - b0) / (t1 - t0) - rate) / rate
            worst = max(worst, abs(dev))
            break
print(f"worst 10 s window: {worst:.1f} % off the limit")
