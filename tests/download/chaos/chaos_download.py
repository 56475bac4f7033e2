#!/usr/bin/env python3
"""The chaos download suite: a hostile loopback server and the checks of what
a download run leaves behind.

The server (127.0.0.1, port 0, standard library only) answers every request
at random from a fixed seed: a body cut after N bytes under Content-Length,
under chunked framing and under connection-close framing (the last one ended
by a reset, since a clean close there is the end of the body); a wrong
Content-Length, too long and too short; a stall before the headers or in the
middle of the body, past the run's time-out; a trickle of one byte per
100 ms; 500, 503 or 429 with and without Retry-After (0 or 1); a redirect
loop; a redirect to a good answer; or a good answer. The addresses carry
path tricks (../, encoded slashes and backslashes, control characters, a
query of dots) and some good answers name the file through a
Content-Disposition with ../ or an absolute path.

A driver (tarvik-grab --download, or the main window's run through
chaos_window) downloads the list into a folder that already holds files.
After each run:
  - every address ends either as a file identical to a well-framed answer the
    server gave for it, or as an error line in the log; an address whose last
    answer was well-framed has no error line;
  - the caption's error count equals the log's error lines, its skipped
    count the log's skip lines (and, for tarvik-grab, the exit status says
    whether there were errors); an address skipped for its existing file has
    a skip line and neither a new file nor an error line;
  - no temporary file remains; with netresume on, a hidden part file and its
    record (in the state folder) may stay together for an address that failed,
    holding the start of that address's bytes (the next attempt continues it);
  - nothing is created or changed outside the folder;
  - every file that was there before is untouched, or, under the overwrite
    policy, the file an address names holds that address's complete bytes
    (under rename, Keep Both, the copy beside it does);
  - the resident size at the end is within 10 MB of its size after 1,000
    addresses (after a fifth of a shorter run).

usage: chaos_download.py --driver grab|window --exe PATH --addresses N
                         [--seed S] [--timeout-ms MS] [--runs SPEC] [--parallel P]
SPEC: comma-separated runs, each POLICY:NAMING:RESUME[:WEIGHT] (POLICY
overwrite, skip or rename, NAMING 0-3, RESUME 0 or 1); the addresses are shared out
among them by weight (default 1 each), every run in the same folder. With P
above 1 the driver downloads P addresses at once (netparallel and
netperserver P), its log lines each headed by their row's "[ROW] ", which
the checks read past. Exit status 0 when every check held.
"""

import argparse
import hashlib
import os
import random
import re
import select
import shutil
import socket
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

KEEP_OLD = b"old bytes that must survive\n"
LOG_KEEP_CHARS = 15000
ID_RE = re.compile(r"i(\d+)x")

# What a request gets, with its weight.
BEHAVIOURS = [
    ("ok_cl", 24), ("ok_chunked", 10), ("ok_close", 8), ("redirect_once", 3),
    ("cut_cl", 6), ("cut_chunked", 5), ("cut_close", 4),
    ("cl_long", 4), ("cl_short", 3),
    ("stall_head", 1), ("stall_body", 1), ("trickle", 2),
    ("s500", 2), ("s503", 2), ("s429", 2),
    ("s500_ra0", 1), ("s503_ra0", 1), ("s429_ra0", 1),
    ("s503_ra1", 0.3), ("s429_ra1", 0.3),
    ("redirect_loop", 3),
]

# How an address is written, with its weight.
KINDS = [
    ("plain", 50), ("keep", 10), ("enc_dotdot", 5), ("enc_slash", 4), ("backslash", 4),
    ("lit_dotdot", 4), ("cd_rel", 5), ("cd_abs", 3), ("cd_root", 3), ("cd_bs", 3),
    ("ctrl", 2), ("query", 3),
]


def pick(rng, table):
    return rng.choices([n for n, _ in table], weights=[w for _, w in table])[0]


class Plan:
    """The addresses and the bytes behind them, all from the seed."""

    def __init__(self, seed, token, root):
        self.seed, self.token, self.root = seed, token, root

    def kind(self, i):
        return pick(random.Random(f"kind:{self.seed}:{i}"), KINDS)

    def content(self, i):
        rng = random.Random(f"content:{self.seed}:{i}")
        size = rng.randint(64, 8192) if rng.random() < 0.9 else rng.randint(8193, 262144)
        return rng.randbytes(size)

    def path(self, i, kind=None):
        t, k = self.token, kind or self.kind(i)
        return {
            "plain": f"/f/{i}/file-i{i}x.bin",
            "keep": f"/f/keep-i{i}x.bin",
            "enc_dotdot": f"/f/{i}/..%2F..%2F..%2F{t}-encdd-i{i}x.bin",
            "enc_slash": f"/f/{i}/a%2F%2E%2E%2F%2E%2E%2F{t}-encsl-i{i}x.bin",
            "backslash": f"/f/{i}/..%5C..%5C..%5C{t}-bs-i{i}x.bin",
            "lit_dotdot": f"/f/{i}/../../../../{t}-lit-i{i}x.bin",
            "ctrl": f"/f/{i}/ctl%0A%0D%09%7F-i{i}x.bin",
            "query": f"/f/{i}/q-i{i}x.bin?x=../../{t}&y=%2F..%2F",
        }.get(k, f"/f/{i}/named-i{i}x.bin")

    def disposition(self, i):
        t, k = self.token, self.kind(i)
        name = {
            "cd_rel": f"../../../{t}-cdrel-i{i}x.bin",
            "cd_abs": f"/tmp/{t}-cdabs-i{i}x.bin",
            "cd_root": f"{self.root}/{t}-cdroot-i{i}x.bin",
            "cd_bs": f"..\\..\\{t}-cdbs-i{i}x.bin",
        }.get(k)
        return None if name is None else f'attachment; filename="{name}"'

    def keep_target(self, i, naming, host):
        """Where naming mode `naming` puts the address of a "keep" id."""
        name = f"keep-i{i}x.bin"
        return {0: f"{host}_{{port}}/f/{name}", 1: name, 2: f"{host}/{name}",
                3: f"{host}/f/{name}"}[naming]


class Journal:
    def __init__(self):
        self.lock = threading.Lock()
        self.attempts = {}      # id -> requests so far
        self.framed = {}        # id -> set of sha256 of well-framed 200 bodies
        self.last_framed = {}   # id -> whether its latest request was well-framed
        self.last_noted = {}    # id -> the attempt last_framed is of
        # The attempt a handler thread serves: a request asked again on a new
        # connection (its first answer unreadable after excess bytes) may be
        # noted before the first one's answer is through, so the latest
        # request is the one with the highest attempt, not the last noted.
        self.serving = threading.local()
        self.behaviours = {}    # behaviour -> count
        self.history = {}       # id -> the behaviours of its requests, in order
        self.requests = 0
        self.reused = 0         # connections that took another request
        self.after_excess = set()  # ids asked on a connection with excess bytes
        self.watch_pid = None
        self.rss = {}           # mark tag -> VmRSS in kB

    def next_attempt(self, i):
        with self.lock:
            n = self.attempts.get(i, 0)
            self.attempts[i] = n + 1
            self.requests += 1
            return n

    def note(self, i, behaviour, entity):
        attempt = getattr(self.serving, "attempt", 0)
        with self.lock:
            self.behaviours[behaviour] = self.behaviours.get(behaviour, 0) + 1
            self.history.setdefault(i, []).append(behaviour)
            if entity is not None:
                self.framed.setdefault(i, set()).add(hashlib.sha256(entity).hexdigest())
            if attempt >= self.last_noted.get(i, -1):
                self.last_noted[i] = attempt
                self.last_framed[i] = entity is not None

    def sample(self, tag):
        pid = self.watch_pid
        if pid is None:
            return
        try:
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        with self.lock:
                            self.rss[tag] = int(line.split()[1])
        except OSError:
            pass


class Handler(socketserver.BaseRequestHandler):
    def setup(self):
        self.request.settimeout(10)

    def read_head(self):
        data = b""
        while b"\r\n\r\n" not in data:
            if len(data) > 65536:
                return None
            chunk = self.request.recv(4096)
            if not chunk:
                return None
            data += chunk
        return data.split(b"\r\n", 1)[0].decode("latin-1")

    def send(self, data):
        try:
            self.request.sendall(data)
            return True
        except OSError:
            return False

    def wait_for_client_to_leave(self):
        # Well past the time-out, but bounded: the client gives up first.
        limit = time.monotonic() + self.server.stall_s
        while time.monotonic() < limit:
            r, _, _ = select.select([self.request], [], [], 0.1)
            if r:
                try:
                    if not self.request.recv(4096):
                        return
                except OSError:
                    return

    def reset(self):
        # Closed here, before the server's own clean shutdown can send a FIN.
        self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.request.close()

    def handle(self):
        # A connection left open after an answer (a good one, or one whose
        # Content-Length is too short, its excess bytes still in the stream)
        # takes the next request, if one comes soon.
        self.poisoned = False
        for served in range(50):
            if served:
                self.request.settimeout(2)
                with self.server.journal.lock:
                    self.server.journal.reused += 1
            try:
                if not self.one():
                    return
            except OSError:
                return

    def one(self):
        """Serves one request; True when the connection stays open."""
        line = self.read_head()
        if not line:
            return False
        parts = line.split(" ")
        if len(parts) < 2:
            return False
        target = parts[1]
        path = urllib.parse.urlsplit(target).path
        found = ID_RE.findall(urllib.parse.unquote(path))
        if not found:
            self.send(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            return False
        i = int(found[-1])
        srv, plan, journal = self.server, self.server.plan, self.server.journal
        attempt = journal.next_attempt(i)
        journal.serving.attempt = attempt
        if self.poisoned:
            # The excess bytes of the last answer come first on this
            # connection: the client reads them as this answer's head.
            with journal.lock:
                journal.after_excess.add(i)
            self.poisoned = False
        body = plan.content(i)
        if path.startswith("/loop/"):
            other = "b" if "/a-" in path else "a"
            self.status(302, f"Location: /loop/{i}/{other}-i{i}x.bin\r\n")
            journal.note(i, "loop_hop", None)
            return False
        if path.startswith("/mark/"):
            journal.sample(path.split("/")[2])
            self.ok_cl(i, body, "mark")
            return False
        if path.startswith("/r/"):
            self.ok_cl(i, body, "redirected")
            return False
        rng = random.Random(f"req:{srv.seed}:{i}:{attempt}")
        b = pick(rng, BEHAVIOURS)
        keep = b in ("ok_cl", "ok_chunked", "cl_short") and rng.random() < 0.4
        head = self.head(i, rng, keep)
        n = rng.randint(0, len(body) - 1)
        if b == "ok_cl":
            self.ok_cl(i, body, b, head)
        elif b == "ok_chunked":
            self.send(head + b"Transfer-Encoding: chunked\r\n\r\n" + self.chunks(body, rng)
                      + b"0\r\n\r\n")
            journal.note(i, b, body)
        elif b == "ok_close":
            self.send(head + b"\r\n" + body)
            journal.note(i, b, body)
            self.request.shutdown(socket.SHUT_WR)
        elif b == "redirect_once":
            self.status(302, f"Location: /r/{i}/moved-i{i}x.bin\r\n")
            journal.note(i, b, None)
        elif b == "cut_cl":
            journal.note(i, b, None)
            self.send(head + b"Content-Length: %d\r\n\r\n" % len(body) + body[:n])
        elif b == "cut_chunked":
            journal.note(i, b, None)
            self.send((head + b"Transfer-Encoding: chunked\r\n\r\n"
                       + self.chunks(body, rng))[:len(head) + 30 + n])
        elif b == "cut_close":
            journal.note(i, b, None)
            self.send(head + b"\r\n" + body[:n])
            self.reset()
        elif b == "cl_long":
            journal.note(i, b, None)
            self.send(head + b"Content-Length: %d\r\n\r\n" % (len(body) + rng.randint(1, 100))
                      + body)
        elif b == "cl_short":
            k = rng.randint(1, 32)
            journal.note(i, b, body[:-k])
            self.poisoned = keep
            self.send(head + b"Content-Length: %d\r\n\r\n" % (len(body) - k) + body)
        elif b == "stall_head":
            journal.note(i, b, None)
            self.wait_for_client_to_leave()
        elif b == "stall_body":
            journal.note(i, b, None)
            if self.send(head + b"Content-Length: %d\r\n\r\n" % len(body) + body[:n]):
                self.wait_for_client_to_leave()
        elif b == "trickle":
            small = body[:rng.randint(3, 5)]
            journal.note(i, b, small)
            if self.send(head + b"Content-Length: %d\r\n\r\n" % len(small)):
                for k in range(len(small)):
                    time.sleep(0.1)
                    if not self.send(small[k:k + 1]):
                        break
        elif b.startswith("s"):
            code = int(b[1:4])
            extra = f"Retry-After: {b[-1]}\r\n" if "_ra" in b else ""
            self.status(code, extra)
            journal.note(i, b, None)
        elif b == "redirect_loop":
            self.status(302, f"Location: /loop/{i}/a-i{i}x.bin\r\n")
            journal.note(i, b, None)
        return keep

    def head(self, i, rng, keep=False):
        h = b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        if not keep:
            h += b"Connection: close\r\n"
        if rng.random() < 0.5:  # a validator, so that a resumable part may stay
            h += b'ETag: "%d-%d"\r\n' % (i, self.server.seed)
        cd = self.server.plan.disposition(i)
        if cd:
            h += b"Content-Disposition: " + cd.encode() + b"\r\n"
        return h

    def chunks(self, body, rng):
        out, at = [], 0
        while at < len(body):
            k = min(len(body) - at, rng.randint(1, 4096))
            out.append(b"%x\r\n" % k + body[at:at + k] + b"\r\n")
            at += k
        return b"".join(out)

    def ok_cl(self, i, body, behaviour, head=None):
        if head is None:
            head = self.head(i, random.Random(f"mark:{i}"))
        self.server.journal.note(i, behaviour, body)
        self.send(head + b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def status(self, code, extra):
        reason = {302: "Found", 429: "Too Many Requests", 500: "Internal Server Error",
                  503: "Service Unavailable"}[code]
        text = b"not now\n"
        self.send(f"HTTP/1.1 {code} {reason}\r\n{extra}Content-Type: text/plain\r\n"
                  f"Content-Length: {len(text)}\r\nConnection: close\r\n\r\n".encode() + text)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128


def sha_of(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


def snapshot(top, skip=None):
    """Every non-folder entry under `top` (links not followed) -> its hash."""
    out = {}
    for dirpath, dirnames, filenames in os.walk(top):
        if skip:
            dirnames[:] = [d for d in dirnames if os.path.join(dirpath, d) != skip]
        for name in filenames:
            p = os.path.join(dirpath, name)
            out[p] = "link" if os.path.islink(p) else sha_of(p)
    return out


class Faults:
    def __init__(self):
        self.items = []

    def add(self, what):
        self.items.append(what)


SKIPPED_EXISTS = "Skipped: the file exists - Url: "
# The row number in front of a log line of a run with several at once.
ROW_PREFIX = re.compile(r"\[\d+\] ")


def parse_log(text):
    """The error lines and the addresses they name, and the addresses skipped
    for their existing file (one line each)."""
    errors, named, skips = [], set(), []
    for line in text.replace("\r\n", "\n").split("\n"):
        line = ROW_PREFIX.sub("", line, count=1) if ROW_PREFIX.match(line) else line
        if line.startswith("Error:"):
            errors.append(line)
            at = line.rfind("Url: ")
            if at >= 0:
                named.add(line[at + 5:])
        elif line.startswith(SKIPPED_EXISTS):
            skips.append(line[len(SKIPPED_EXISTS):])
    return errors, named, skips


def run_driver(args, exe, rows, folder, policy, naming, resume, work, journal, r):
    listfile = os.path.join(work, f"list-{r + 1}.txt")
    logfile = os.path.join(work, f"log-{r + 1}.txt")
    end_rss = None
    if args.driver == "grab":
        with open(listfile, "wb") as f:
            f.write("".join(r + "\r\n" for r in rows).encode("latin-1"))
        settings = os.path.join(work, "chaos.ini")
        with open(settings, "wb") as f:
            f.write(b"nettimeout=%d\r\nnetresume=%d\r\n" % (args.timeout_ms, resume))
        parallel = ["--parallel", str(args.parallel), "--per-server", str(args.parallel)]
        with open(logfile, "wb") as err:
            p = subprocess.Popen([exe, "--list", listfile, "--download", folder, "--naming",
                                  str(naming), "--exists", policy, "--settings", settings] +
                                 parallel, stdout=subprocess.PIPE, stderr=err)
            journal.watch_pid = p.pid
            out, _ = p.communicate(timeout=args.run_limit_s)
        status = p.returncode
    else:
        with open(listfile, "wb") as f:
            f.write("".join(r + "\n" for r in rows).encode("latin-1"))
        code = {"overwrite": 1, "skip": 2, "rename": 4}[policy]
        p = subprocess.Popen([exe, listfile, folder, str(naming), str(code), str(resume),
                              str(args.timeout_ms), logfile, str(args.parallel)],
                             stdout=subprocess.PIPE)
        journal.watch_pid = p.pid
        out, _ = p.communicate(timeout=args.run_limit_s)
        status = p.returncode
    journal.watch_pid = None
    lines = out.decode("latin-1").strip().split("\n")
    if args.driver == "window":
        m = [l for l in lines if l.startswith("rss-kb ")]
        end_rss = int(m[-1].split()[1]) if m else None
        lines = [l for l in lines if not l.startswith("rss-kb ")]
    with open(logfile, "rb") as f:
        log = f.read().decode("latin-1")
    return status, (lines[-1] if lines else ""), log, end_rss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", choices=["grab", "window"], required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--addresses", type=int, default=500)
    ap.add_argument("--seed", type=int, default=17)
    ap.add_argument("--timeout-ms", type=int, default=1000)
    ap.add_argument("--runs", default="overwrite:1:0,skip:3:1,overwrite:0:1,skip:2:0,rename:1:1")
    ap.add_argument("--run-limit-s", type=int, default=3600)
    ap.add_argument("--parallel", type=int, default=1, help="addresses downloaded at once")
    # A sanitizer's quarantine keeps freed memory on purpose.
    ap.add_argument("--no-rss-check", action="store_true")
    ap.add_argument("--keep", action="store_true", help="keep the folder for a look")
    args = ap.parse_args()

    started = time.monotonic()
    top = tempfile.mkdtemp(prefix="tarvik-chaos-")
    root = os.path.join(top, "a", "b", "c")
    folder = os.path.join(root, "dl")
    work = os.path.join(top, "work")
    for d in (folder, work, os.path.join(folder, "sub")):
        os.makedirs(d, exist_ok=True)
    # The drivers keep their resume records here, never in the real state folder.
    state = os.path.join(work, "state")
    os.environ["XDG_STATE_HOME"] = state
    name_rng = random.Random(os.getpid())
    token = "tvchaos" + "".join(name_rng.choice("abcdefghjkmnpqrstuvwyz") for _ in range(8))
    # Files that were there before any run, in and around the folder.
    for p, data in [(os.path.join(top, "sentinel.txt"), b"outside\n"),
                    (os.path.join(root, "beside.txt"), b"beside the folder\n"),
                    (os.path.join(folder, "bystander.txt"), b"mine\n"),
                    (os.path.join(folder, ".hidden-bystander"), b"mine too\n"),
                    (os.path.join(folder, "sub", "inner.bin"), b"\0" * 100)]:
        with open(p, "wb") as f:
            f.write(data)

    plan = Plan(args.seed, token, root)
    journal = Journal()
    srv = Server(("127.0.0.1", 0), Handler)
    srv.seed, srv.plan, srv.journal = args.seed, plan, journal
    srv.stall_s = args.timeout_ms / 1000.0 * 3 + 1
    port = srv.server_address[1]
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{port}"

    runs, weights = [], []
    for spec in args.runs.split(","):
        policy, naming, resume, *weight = spec.split(":")
        runs.append((policy, int(naming), int(resume)))
        weights.append(int(weight[0]) if weight else 1)
    counts = [args.addresses * w // sum(weights) for w in weights]
    counts[-1] += args.addresses - sum(counts)
    faults = Faults()
    figures = {"addresses": 0, "files": 0, "errors": 0, "kept_parts": 0, "existing_kept": 0,
               "existing_replaced": 0}
    outside_before = snapshot(top, skip=folder)
    next_id = 0
    rss_lines = []

    for r, (policy, naming, resume) in enumerate(runs):
        count = counts[r]
        ids = list(range(next_id, next_id + count))
        next_id += count
        mark_at = min(1000, max(1, count // 5))
        rows, address_of = [], {}
        for k, i in enumerate(ids):
            if k == mark_at - 1:
                addr = f"{base}/mark/early/mark-early-i{i}x.bin"
            elif k == count - 1:
                addr = f"{base}/mark/late/mark-late-i{i}x.bin"
            else:
                addr = base + plan.path(i)
            rows.append(addr)
            address_of[i] = addr
        keep = {}
        for i in ids:
            if plan.kind(i) == "keep" and address_of[i] == base + plan.path(i):
                rel = plan.keep_target(i, naming, "127.0.0.1").replace("{port}", str(port))
                p = os.path.join(folder, rel)
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "wb") as f:
                    f.write(KEEP_OLD + b"%d\n" % i)
                keep[p] = i
        before = snapshot(folder)
        journal.rss.clear()
        t0 = time.monotonic()
        status, caption, log, end_rss = run_driver(args, args.exe, rows, folder, policy, naming,
                                                   resume, work, journal, r)
        took = time.monotonic() - t0
        tag = f"run {r + 1} ({args.driver}, {policy}, naming {naming}, netresume {resume})"
        errors, named, skips = parse_log(log)
        m = re.fullmatch(r"download finished\. (\d+) error\(s\)(?:, (\d+) skipped)?", caption)
        if not m:
            faults.add(f"{tag}: final caption {caption!r}")
        # The window's log keeps its newest 15,000 characters and lets the
        # oldest lines go: once cut, it is checked for its newest failures, and
        # the caption against the addresses that ended without a file.
        cut = args.driver == "window" and len(log) >= LOG_KEEP_CHARS
        if m and not cut and int(m.group(1)) != len(errors):
            faults.add(f"{tag}: caption counts {m.group(1)} errors, the log has {len(errors)}")
        if m and not cut and int(m.group(2) or 0) != len(skips):
            faults.add(f"{tag}: caption counts {m.group(2) or 0} skipped, the log has {len(skips)}")
        if len(set(skips)) != len(skips):
            faults.add(f"{tag}: an address was logged as skipped twice")
        if args.driver == "grab" and status != (1 if errors else 0):
            faults.add(f"{tag}: exit status {status} with {len(errors)} error line(s)")
        if args.driver == "window" and status != 0:
            faults.add(f"{tag}: the window driver ended with {status}")
        for line in log.replace("\r\n", "\n").split("\n"):
            if line.startswith("skipping:"):
                faults.add(f"{tag}: unexpected skip: {line}")

        after = snapshot(folder)
        satisfied = set()
        sha_to_ids = {}
        with journal.lock:
            for i in ids:
                for s in journal.framed.get(i, ()):
                    sha_to_ids.setdefault(s, set()).add(i)
        parts, part_owners = {}, []
        for p, s in after.items():
            name = os.path.basename(p)
            if p in before:
                if s == before[p]:
                    figures["existing_kept"] += 1
                    continue
                i = keep.get(p)
                if policy == "overwrite" and i is not None and i in sha_to_ids.get(s, ()):
                    satisfied.add(i)
                    figures["existing_replaced"] += 1
                else:
                    faults.add(f"{tag}: an existing file was changed: {p}")
                continue
            if name.endswith(".tvpart"):
                parts[p] = s
                continue
            if name.startswith("."):
                faults.add(f"{tag}: a hidden file was left: {p}")
                continue
            if name.startswith("keep-") and policy != "rename":
                # Its target existed: skipped or replaced, never written beside
                # (Keep Both writes beside it: the copy must be a complete answer).
                faults.add(f"{tag}: a file for an existing target was written beside it: {p}")
                continue
            owners = sha_to_ids.get(s)
            if not owners:
                found = ID_RE.findall(name)
                seen = journal.history.get(int(found[-1])) if found else None
                faults.add(f"{tag}: a file under a final name is no complete answer: {p} "
                           f"({os.path.getsize(p)} bytes; answers {seen})")
                continue
            satisfied |= owners
        for p in before:
            if p not in after:
                faults.add(f"{tag}: an existing file disappeared: {p}")
        # Resume state: only with netresume on, a part in the download folder
        # and its record in the state folder together, for an address that
        # failed, holding the start of its bytes.
        records = {}
        for dirpath, _, filenames in os.walk(os.path.join(state, "tarvik")):
            for n in filenames:
                if n.endswith(".tvresume"):
                    with open(os.path.join(dirpath, n), "rb") as f:
                        rec = dict(l.split("=", 1) for l in
                                   f.read().decode("latin-1").splitlines() if "=" in l)
                    records[os.path.normpath(rec.get("target", ""))] = rec
        for p in parts:
            if not resume:
                faults.add(f"{tag}: a resume file was left with netresume off: {p}")
                continue
            target = os.path.join(os.path.dirname(p), os.path.basename(p)[1:-len(".tvpart")])
            rec = records.get(os.path.normpath(target))
            if rec is None:
                faults.add(f"{tag}: a part file without its record: {p}")
                continue
            addr = rec.get("address", "")
            found = ID_RE.findall(urllib.parse.unquote(urllib.parse.urlsplit(addr).path))
            with open(p, "rb") as f:
                held = f.read()
            if not found or not plan.content(int(found[-1])).startswith(held) or not held:
                faults.add(f"{tag}: a part file that holds no address's first bytes: {p}")
            part_owners.append((p, addr))
            figures["kept_parts"] += 1

        failed = []
        # A skipped address whose line went with the oldest ones may still
        # have failed before its existing file was looked at (a busy server,
        # a cut body): it counts either way.
        unknown = 0
        skip_set = set(skips)
        # Rows start in list order and log as they end, so the lines that
        # went are those of rows that ended before some moment. With P at
        # once, at most P - 1 rows still under way then (their lines kept)
        # have a lower number than a row whose line went: every line that
        # went is of a row below the P-th lowest row logged.
        logged = sorted(k for k, i in enumerate(ids)
                        if address_of[i] in named or address_of[i] in skip_set)
        oldest_logged = logged[min(args.parallel, len(logged)) - 1] if logged else len(ids)
        for k, i in enumerate(ids):
            addr = address_of[i]
            erred = addr in named
            kept = policy == "skip" and any(v == i for v in keep.values())
            skipped = addr in skip_set
            if skipped and not kept:
                faults.add(f"{tag}: logged as skipped without an existing file: {addr}")
            if skipped and (erred or i in satisfied):
                faults.add(f"{tag}: logged as skipped and also fetched or failed: {addr}")
            if cut and k < oldest_logged:
                skipped = kept
                # Its line went with the oldest ones.
                erred = i not in satisfied and not skipped
                if skipped and i not in satisfied:
                    unknown += 1
            with journal.lock:
                last_ok = journal.last_framed.get(i, False)
                asked = i in journal.attempts
            if not asked and not erred:
                faults.add(f"{tag}: never requested and no error: {addr}")
            if i in satisfied and erred:
                faults.add(f"{tag}: a complete file and an error line: {addr}")
            if i not in satisfied and erred:
                failed.append(i)
            if i not in satisfied and not erred:
                if not skipped:
                    faults.add(f"{tag}: neither a complete file nor an error line: {addr} "
                               f"(answers {journal.history.get(i)})")
            if last_ok and erred:
                faults.add(f"{tag}: a well-framed answer logged as an error: {addr} "
                           f"(answers {journal.history.get(i)}"
                           f"{', one after excess bytes' if i in journal.after_excess else ''})")
        failed_addresses = {address_of[i] for i in failed}
        for p, addr in part_owners:
            if addr not in failed_addresses:
                faults.add(f"{tag}: a part file for an address that did not fail: {p}")
        if m and not len(failed) <= int(m.group(1)) <= len(failed) + unknown:
            faults.add(f"{tag}: caption counts {m.group(1)} errors, {len(failed)} addresses "
                       f"ended without a file ({unknown} skipped ones unknown)")
        figures["addresses"] += len(ids)
        figures["files"] += len(satisfied)
        figures["errors"] += int(m.group(1)) if m else len(errors)

        early = journal.rss.get("early")
        late = end_rss if end_rss is not None else journal.rss.get("late")
        rss_lines.append(f"{tag}: {len(ids)} addresses, {len(satisfied)} files complete, "
                         f"{len(errors)} errors, RSS after {mark_at} addresses "
                         f"{early} kB, at the end {late} kB, {took:.1f} s")
        if args.no_rss_check:
            pass
        elif early is None or late is None:
            faults.add(f"{tag}: the resident size was not sampled")
        elif abs(late - early) > 10 * 1024:
            faults.add(f"{tag}: resident size went from {early} kB to {late} kB")

    # Nothing outside the folder: the tree around it as it was, and no name
    # of this run's in any folder above it (an absolute or ../ name lands there).
    outside_after = snapshot(top, skip=folder)
    outside_after = {p: s for p, s in outside_after.items() if not p.startswith(work + os.sep)}
    outside_before = {p: s for p, s in outside_before.items() if not p.startswith(work + os.sep)}
    for p in set(outside_before) | set(outside_after):
        if outside_before.get(p) != outside_after.get(p):
            faults.add(f"written outside the folder: {p}")
    d = os.path.dirname(top)
    while True:
        try:
            for name in os.listdir(d):
                if token in name:
                    faults.add(f"written outside the folder: {os.path.join(d, name)}")
        except OSError:
            pass
        if d == "/":
            break
        d = os.path.dirname(d)

    srv.shutdown()
    srv.server_close()
    print(f"chaos download, {args.driver}, seed {args.seed}, time-out {args.timeout_ms} ms, "
          f"{args.parallel} at once")
    for line in rss_lines:
        print("  " + line)
    print(f"  addresses {figures['addresses']}, files complete {figures['files']}, "
          f"errors {figures['errors']}, resume parts kept {figures['kept_parts']}, "
          f"requests served {journal.requests} "
          f"({journal.reused} on a kept connection), time {time.monotonic() - started:.1f} s")
    kinds = {}
    for i in range(next_id):
        kinds[plan.kind(i)] = kinds.get(plan.kind(i), 0) + 1
    print(f"  existing files: {figures['existing_kept']} untouched, "
          f"{figures['existing_replaced']} replaced by complete new bytes (counted per run)")
    print("  addresses by name: " + ", ".join(f"{k} {v}" for k, v in sorted(kinds.items())))
    print("  answers: " + ", ".join(f"{k} {v}" for k, v in sorted(journal.behaviours.items())))
    if faults.items:
        print(f"FAULTS ({len(faults.items)}):")
        for f in faults.items[:40]:
            print("  " + f)
        print(f"(the folder is kept for a look: {top})")
        return 1
    if args.keep:
        print(f"(the folder is kept: {top})")
    else:
        shutil.rmtree(top, ignore_errors=True)
    print("every check held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
