#!/usr/bin/env python3
"""Writes the fuzz seed corpora from the examples of docs/protocol.md.

seeds.py PROTOCOL_MD DESCRIPTOR OUTDIR: OUTDIR/json gets every JSON example (fenced blocks
and inline results), OUTDIR/xml every XML example, OUTDIR/version the version texts and the
package descriptor, OUTDIR/form a request body per operation row built from its parameters
and every fenced `form` example.
"""
import hashlib
import json
import pathlib
import re
import shutil
import sys
from urllib.parse import quote


def write(folder, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


def main(protocol, descriptor, out):
    text = pathlib.Path(protocol).read_text(encoding="utf-8")
    out = pathlib.Path(out)
    shutil.rmtree(out, ignore_errors=True)
    fenced = re.findall(r"```(\w+)\n(.*?)```", text, re.S)
    inline = re.findall(r"`([^`\n]+)`", text)
    for kind, block in fenced:
        if kind in ("json", "xml", "form"):
            write(out / kind, block.strip().encode() if kind == "form" else block.encode())
    for snippet in inline:
        start = snippet.find("{") if "{" in snippet else snippet.find("[")
        if start >= 0:
            try:
                json.loads(snippet[start:])
                write(out / "json", snippet[start:].encode())
            except ValueError:
                pass
        start = snippet.find("<")
        if start >= 0 and "</" in snippet:
            write(out / "xml", snippet[start:].encode())
    for version in set(re.findall(r"\b\d+\.\d+(?:\.\d+)?\b", text)) | {"2.0", "1.10", " 1e3"}:
        write(out / "version", version.encode())
    write(out / "version", pathlib.Path(descriptor).read_bytes())
    # Operation rows: | `path` | auth | `param`, `param` … | result |
    for row in re.findall(r"^\| `([^`]+)`[^|]*\|[^|]*\|([^|]*)\|", text, re.M):
        params = re.findall(r"`(\w+)`", row[1])
        body = "&".join(f"{p}={quote('Zoé & co+1')}" for p in params)
        write(out / "form", body.encode())
    write(out / "form", b"pseudo=zo%C3%A9%20%26%20co&a=1%2B1%3D2&image=/9j/4AAQ+SkZJRg==")


if __name__ == "__main__":
    main(*sys.argv[1:4])
