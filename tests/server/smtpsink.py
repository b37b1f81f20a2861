#!/usr/bin/env python3
"""A real SMTP server on loopback for the mail tests: saves each message it receives as
NNNN.eml in FOLDER (written whole, then renamed), its envelope's recipients on a first
"X-Envelope-To:" line. Prints "ready" once it listens; runs until killed."""
import pathlib
import sys
import time

from aiosmtpd.controller import Controller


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


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]
    controller = Controller(Saver(folder), hostname="127.0.0.1", port=port)
    controller.start()
    print("ready", flush=True)
    try:
        while True:
            time.sleep(3600)
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
