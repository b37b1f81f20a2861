#!/usr/bin/env python3
"""A real SMTP server on loopback for the mail tests: saves each message it receives as
NNNN.eml in FOLDER (written whole, then renamed), its envelope's recipients on a first
"X-Envelope-To:" line. Listens on a port the kernel gives it (no other test can take it between
a choice and the bind) and prints "ready PORT" once it does; runs until killed."""
import asyncio
import pathlib
import sys

from aiosmtpd.smtp import SMTP


class Saver:
    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        temp = self.folder / f"{self.count:04d}.tmp"
        head = ("X-Envelope-To: " + ", ".join(envelope.rcpt_tos) + "\r\n").encode()
        temp.write_bytes(head + envelope.original_content)
        temp.rename(self.folder / f"{self.count:04d}.eml")
        return "250 OK"


async def serve(folder):
    saver = Saver(folder)
    loop = asyncio.get_running_loop()
    # One handler for every connection: the messages are numbered in one sequence.
    server = await loop.create_server(
        lambda: SMTP(saver, hostname="localhost"), host="127.0.0.1", port=0)
    print("ready", server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(serve(sys.argv[1]))
