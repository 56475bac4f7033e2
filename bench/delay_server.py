#!/usr/bin/env python3
"""A loopback HTTP/1.1 server that waits DELAY_MS before each answer, as a
distant server would, for the benchmarks of several downloads at once.

Every GET of /NAME answers SIZE bytes after the wait; keep-alive, any number
of connections at once (one asyncio task each, so the waits overlap and the
server itself is never the slow part). It prints its port on the first line
of standard output, then serves until it is ended (by its pid) or until
LIFETIME_S have passed.

    python3 bench/delay_server.py [DELAY_MS] [SIZE] [LIFETIME_S]
"""
import asyncio
import sys

delay = (int(sys.argv[1]) if len(sys.argv) > 1 else 20) / 1000.0
size = int(sys.argv[2]) if len(sys.argv) > 2 else 4096
lifetime = float(sys.argv[3]) if len(sys.argv) > 3 else 3600.0
body = bytes((i * 7 + 3) & 0xFF for i in range(size))
head = (b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        b"Content-Length: " + str(size).encode() + b"\r\n\r\n")
missing = b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"


async def serve(reader, writer):
    try:
        while True:
            try:
                request = await reader.readuntil(b"\r\n\r\n")
            except (asyncio.IncompleteReadError, asyncio.LimitOverrunError):
                break
            line = request.split(b"\r\n", 1)[0].split()
            await asyncio.sleep(delay)
            if len(line) < 2 or line[0] not in (b"GET", b"HEAD"):
                writer.write(missing)
            elif line[0] == b"HEAD":
                writer.write(head)
            else:
                writer.write(head + body)
            await writer.drain()
            if b"connection: close" in request.lower():
                break
    except ConnectionError:
        pass
    finally:
        writer.close()


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", 0, backlog=256)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await asyncio.sleep(lifetime)


asyncio.run(main())
