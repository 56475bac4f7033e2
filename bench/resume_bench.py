#!/usr/bin/env python3
"""A large download through tarvik-grab --download, stopped with SIGINT at
half way and started again: prints the body bytes the server sent in all
against the file's size, and whether the result equals the served file.

The server is this script's own, on 127.0.0.1, honouring Range with an
If-Range that names its ETag; it counts every body byte it sends.

    bench/resume_bench.py              # 1024 MB, build/bin/tarvik-grab
    SIZE_MB=200 bench/resume_bench.py
"""
import filecmp
import http.server
import os
import signal
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GRAB = os.path.join(ROOT, "build", "bin", "tarvik-grab")
OUT = os.path.join(ROOT, "bench", "out", "resume")
SIZE = int(os.environ.get("SIZE_MB", "1024")) * 1024 * 1024
ETAG = '"bench-1"'
sent = 0
sent_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        global sent
        start = 0
        rng = self.headers.get("Range", "")
        if rng.startswith("bytes=") and self.headers.get("If-Range") == ETAG:
            start = int(rng[6:].split("-")[0])
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, SIZE - 1, SIZE))
        else:
            self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("ETag", ETAG)
        self.send_header("Content-Length", str(SIZE - start))
        self.send_header("Connection", "close")
        self.end_headers()
        with open(SERVED, "rb") as f:
            f.seek(start)
            while True:
                block = f.read(1 << 20)
                if not block:
                    break
                try:
                    self.wfile.write(block)
                except OSError:
                    break
                with sent_lock:
                    sent += len(block)
        self.close_connection = True


def part_size(folder):
    try:
        return os.path.getsize(os.path.join(folder, ".big.bin.tvpart"))
    except OSError:
        return 0


def main():
    global SERVED
    if not os.access(GRAB, os.X_OK):
        sys.exit("missing %s (build first)" % GRAB)
    os.makedirs(OUT, exist_ok=True)
    SERVED = os.path.join(OUT, "served-%d.bin" % SIZE)
    if not os.path.exists(SERVED) or os.path.getsize(SERVED) != SIZE:
        with open(SERVED, "wb") as f:
            for _ in range(SIZE // (1 << 20)):
                f.write(os.urandom(1 << 20))
    got = os.path.join(OUT, "got")
    subprocess.run(["rm", "-rf", got], check=True)
    # The resume record goes to a state folder of the benchmark's own.
    os.environ["XDG_STATE_HOME"] = os.path.join(OUT, "state")
    srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/big.bin" % srv.server_address[1]
    listing = os.path.join(OUT, "list.html")
    with open(listing, "w") as f:
        f.write('<a href="%s">big</a>' % url)
    cmd = [GRAB, "--links", "--download", got, listing]

    t0 = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Bounded wait for half the file to arrive, then the stop.
    for _ in range(600000):
        if part_size(got) >= SIZE // 2 or p.poll() is not None:
            break
        time.sleep(0.001)
    p.send_signal(signal.SIGINT)
    p.wait()
    held = part_size(got)
    t1 = time.monotonic()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    t2 = time.monotonic()
    srv.shutdown()
    final = os.path.join(got, "big.bin")
    same = os.path.exists(final) and filecmp.cmp(final, SERVED, shallow=False)
    print("file size            %d bytes (%d MB)" % (SIZE, SIZE >> 20))
    print("held after SIGINT    %d bytes (%.1f %%)" % (held, 100.0 * held / SIZE))
    print("server sent in all   %d bytes (%.4f of the file)" % (sent, sent / SIZE))
    print("first run %.2f s, resumed run %.2f s, exit %d" % (t1 - t0, t2 - t1, r.returncode))
    print("result equals the served file: %s" % ("yes" if same else "NO"))
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
