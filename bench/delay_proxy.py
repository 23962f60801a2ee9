#!/usr/bin/env python3
"""A TCP proxy on loopback that delays each direction, as a slow link would.

    bench/delay_proxy.py --to PORT --round-trip-ms MS [--seconds N]

Listens on 127.0.0.1 (a free port) and prints "127.0.0.1,<port>", the
SERVERNAME that reaches it, as its first line. Every byte that arrives from
either side is passed on half the round trip later, in order, so that a
request and its answer take MS more than without the proxy. It forwards only
to 127.0.0.1:PORT, holds at most 1 MiB in flight per direction (reading waits
meanwhile), serves at most 64 connections at once, and ends by itself after
N seconds (600 at most) or on SIGTERM/SIGINT.
"""
import argparse
import asyncio
import signal
import socket
import sys
import time

MAX_DELAY_MS = 1000
MAX_IN_FLIGHT = 1 << 20
MAX_CONNECTIONS = 64
MAX_SECONDS = 600


async def pump(reader, writer, delay):
    """Reads from one side and writes to the other `delay` seconds after each chunk arrived."""
    queue = asyncio.Queue()
    room = asyncio.Semaphore(MAX_IN_FLIGHT // 4096)

    async def read_side():
        while True:
            await room.acquire()
            chunk = await reader.read(4096)
            await queue.put((time.monotonic() + delay, chunk))
            if not chunk:
                return

    async def write_side():
        while True:
            due, chunk = await queue.get()
            room.release()
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            if not chunk:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(chunk)
            await writer.drain()

    try:
        await asyncio.gather(read_side(), write_side())
    except (ConnectionError, OSError):
        pass


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--to", type=int, required=True, help="the port on 127.0.0.1 to forward to")
    parser.add_argument("--round-trip-ms", type=float, required=True)
    parser.add_argument("--seconds", type=float, default=MAX_SECONDS)
    args = parser.parse_args()
    if not 0 <= args.round_trip_ms <= MAX_DELAY_MS:
        parser.error(f"--round-trip-ms must lie between 0 and {MAX_DELAY_MS}")
    if not 0 < args.seconds <= MAX_SECONDS:
        parser.error(f"--seconds must lie between 0 and {MAX_SECONDS}")
    delay = args.round_trip_ms / 2000.0
    slots = asyncio.Semaphore(MAX_CONNECTIONS)

    async def serve(client_reader, client_writer):
        async with slots:
            try:
                server_reader, server_writer = await asyncio.open_connection("127.0.0.1", args.to)
            except OSError:
                client_writer.close()
                return
            # Small requests go out at once, as they would from the client itself.
            for writer in (client_writer, server_writer):
                writer.get_extra_info("socket").setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            try:
                await asyncio.gather(
                    pump(client_reader, server_writer, delay), pump(server_reader, client_writer, delay)
                )
            except asyncio.CancelledError:
                pass  # the proxy is ending
            for writer in (client_writer, server_writer):
                writer.close()

    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    print(f"127.0.0.1,{server.sockets[0].getsockname()[1]}", flush=True)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    try:
        await asyncio.wait_for(stop.wait(), args.seconds)
    except asyncio.TimeoutError:
        pass
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
    sys.exit(0)
