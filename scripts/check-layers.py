#!/usr/bin/env python3
"""The server's folders stand in layers: a file includes from its own folder or from a lower
layer, never from a higher one or a sibling of its own layer. Prints each include that runs up
or across; exits 1 if there is any."""
import pathlib
import re
import sys

# Bottom first; folders on one line are siblings and do not include each other.
LAYERS = [
    ["core", "metrics"],
    ["storage"],
    ["photos", "replay", "live"],
    ["auth"],
    ["domain"],
    ["media", "moderation", "ops", "demo"],
    ["front"],
    ["app"],
]
rank = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
root = pathlib.Path(__file__).resolve().parent.parent / "server/src"
include = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')

faults = 0
files = sorted(p for p in root.rglob("*") if p.suffix in (".cpp", ".h"))
for path in files:
    parts = path.relative_to(root).parts
    if len(parts) < 2:
        continue  # main.cpp stands above every layer
    own = parts[0]
    if own not in rank:
        print(f"{path.relative_to(root)}: folder {own} has no layer")
        faults += 1
        continue
    for number, line in enumerate(path.read_text().splitlines(), 1):
        m = include.match(line)
        if not m or m.group(1) == own:
            continue
        target = m.group(1)
        if target not in rank or rank[target] >= rank[own]:
            print(f"server/src/{path.relative_to(root)}:{number}: {own} includes {target}/")
            faults += 1
print(f"{len(files)} server files checked against {len(LAYERS)} layers: {faults} faults")
sys.exit(1 if faults else 0)
