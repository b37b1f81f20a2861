#!/usr/bin/env python3
"""Ties the three copies of every operation's name together: the client's declaration
(client/app/ops/), the server's handler (server/src/ops/) and its row in docs/protocol.md.
Prints each name missing from a side; exits 1 if there is any."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
literal = re.compile(r'u"([^"\\\n]+)"_s')


def sources(folder):
    return sorted((root / folder).glob("*.cpp"))


def client_requests():
    """Paths the client's declarations send: reading/writing(u"name"_s …) or ({name, path})."""
    call = re.compile(r'\b(?:reading|writing)\(\s*(\{\s*u"[^"]+"_s\s*,\s*u"([^"]+)"_s\s*\}|u"([^"]+)"_s)')
    paths, literals = set(), set()
    for path in sources("client/app/ops"):
        text = path.read_text()
        literals.update(literal.findall(text))
        for m in call.finditer(text):
            paths.add(m.group(2) or m.group(3))
    return paths, literals


def server_paths():
    """Paths the server registers; a name built from the photo slots is expanded over them."""
    op = re.compile(r'\b(?:memberOp|publicOp)\(\s*u"([^"]+)"_s(\s*\+\s*slot)?')
    paths = set()
    for path in sources("server/src/ops"):
        text = path.read_text()
        slots = re.search(r'SlotNames\[\]\s*=\s*\{([^}]*)\}', text)
        for m in op.finditer(text):
            if m.group(2):
                if not slots:
                    sys.exit(f"{path.relative_to(root)}: a name built from slots, but no SlotNames")
                paths.update(m.group(1) + s for s in literal.findall(slots.group(1)))
            else:
                paths.add(m.group(1))
    return paths


def documented():
    """First cells of the protocol's operation tables: `a`, `b` or a range `xa` … `xd`."""
    names = set()
    for line in (root / "docs/protocol.md").read_text().splitlines():
        m = re.match(r'\|\s*(`[^|]*)\|', line)
        if not m or "POST " in m.group(1):
            continue
        cell = re.findall(r'`([^`]+)`', m.group(1))
        names.update(cell)
        if "…" in m.group(1) and len(cell) == 2:
            first, last = cell
            stem = first[:-1]
            if last[:-1] == stem:
                names.update(stem + chr(c) for c in range(ord(first[-1]), ord(last[-1]) + 1))
    return names


def main():
    requests, client_literals = client_requests()
    server = server_paths()
    docs = documented()
    if not requests or not server or not docs:
        print("nothing to check: a side has no operations")
        return 1
    faults = []
    faults += [f"client sends `{p}`, which the server does not register" for p in sorted(requests - server)]
    faults += [f"client sends `{p}`, which docs/protocol.md does not document" for p in sorted(requests - docs)]
    faults += [f"server registers `{p}`, which the client does not declare" for p in sorted(server - client_literals)]
    faults += [f"server registers `{p}`, which docs/protocol.md does not document" for p in sorted(server - docs)]
    faults += [f"docs/protocol.md documents `{p}`, which the server does not register" for p in sorted(docs - server)]
    for fault in faults:
        print(fault)
    print(f"{len(server)} server operations, {len(requests)} client requests, {len(docs)} documented: "
          f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
