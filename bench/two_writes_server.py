#!/usr/bin/env python3
# A loopback file server that writes each answer's head and its body in two
# writes, as Python's http.server and many small frameworks do, with Nagle's
# algorithm left on. It counts from its own side what every client cost it:
# one line per connection, "CONNECTION REQUESTS BYTES_SENT", appended to LOG
# when the connection ends.
#
#   bench/two_writes_server.py ROOT PORT_FILE LOG [HTTP/1.0|HTTP/1.1]
import http.server
import os
import sys
import threading

root, port_file, log = sys.argv[1], sys.argv[2], sys.argv[3]
protocol = sys.argv[4] if len(sys.argv) > 4 else "HTTP/1.1"
lock = threading.Lock()
connections = 0


class Counted:
    """The connection's write side, counting the bytes that leave."""

    def __init__(self, raw):
        self.raw, self.sent = raw, 0

    def write(self, data):
        self.sent += len(data)
        return self.raw.write(data)

    def flush(self):
        self.raw.flush()

    def __getattr__(self, name):
        return getattr(self.raw, name)


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = protocol

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def setup(self):
        global connections
        super().setup()
        with lock:
            connections += 1
            self.number = connections
        self.requests = 0
        self.wfile = Counted(self.wfile)

    def handle_one_request(self):
        super().handle_one_request()
        if self.raw_requestline:
            self.requests += 1

    def log_message(self, *args):
        pass

    def finish(self):
        try:
            super().finish()
        finally:
            with lock, open(log, "a") as f:
                f.write(f"{self.number} {self.requests} {self.wfile.sent}\n")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that cuts a connection off under an unread body is counted,
        # not reported.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


server = Server(("127.0.0.1", 0), Handler)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
