#!/usr/bin/env python3
"""A TCI server for the tests, on 127.0.0.1 and a free port, which it prints.

Each text frame the client sends is printed as "got:<text>". Commands on
standard input, one a line, act on the connected client:
  send <text>     push a text frame
  empty           push an empty text frame
  binary <n>      push a binary frame of n bytes
  big <n>         push a text frame of n characters
  drop            vanish: the connection ends without a close frame
Arguments: text frames pushed to every client as soon as it connects.
"""

import asyncio
import sys
import threading

import websockets

clients = []


async def handler(websocket, path=None):
    clients.append(websocket)
    print("connected", flush=True)
    for message in sys.argv[1:]:
        await websocket.send(message)
    try:
        async for message in websocket:
            if isinstance(message, str):
                print("got:" + message, flush=True)
    except websockets.ConnectionClosed:
        pass
    finally:
        clients.remove(websocket)
        print("disconnected", flush=True)


async def act(line):
    command, _, rest = line.partition(" ")
    for websocket in list(clients):
        if command == "send":
            await websocket.send(rest)
        elif command == "empty":
            await websocket.send("")
        elif command == "binary":
            await websocket.send(bytes(int(rest)))
        elif command == "big":
            await websocket.send("a" * int(rest))
        elif command == "drop":
            websocket.transport.abort()
    print("done:" + line, flush=True)


def read_commands(loop):
    for line in sys.stdin:
        line = line.rstrip("\n")
        if line:
            asyncio.run_coroutine_threadsafe(act(line), loop).result()
    loop.call_soon_threadsafe(loop.stop)


async def main():
    server = await websockets.serve(handler, "127.0.0.1", 0, max_size=None)
    port = server.sockets[0].getsockname()[1]
    print(port, flush=True)
    threading.Thread(target=read_commands, args=(asyncio.get_running_loop(),), daemon=True).start()
    await asyncio.Future()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except RuntimeError:
        pass
