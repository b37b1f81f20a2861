#!/usr/bin/env python3
"""Screens name no operation and no wire field as a string literal: those are declared once,
in client/app/ops/. Prints each offending literal with its place; exits 1 if there is any."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
literal = re.compile(r'(?:u8?|L)?"((?:[^"\\\n]|\\.)*)"')
ops = root / "client/app/ops"
declared = set()
for source in list(ops.glob("*.cpp")) + list(ops.glob("*.h")):
    declared.update(m.group(1) for m in literal.finditer(source.read_text()))
declared.discard("")

screens = [p for folder in ("views", "IR") for ext in ("*.cpp", "*.h")
           for p in sorted((root / "client" / folder).glob(ext))]
found = 0
for path in screens:
    for number, line in enumerate(path.read_text().splitlines(), 1):
        if line.lstrip().startswith(("//", "#include")):
            continue
        for m in literal.finditer(line):
            if m.group(1) in declared:
                found += 1
                print(f"{path.relative_to(root)}:{number}: \"{m.group(1)}\" is declared in client/app/ops")
if not screens or not declared:
    print("nothing to check: no screens or no declared operations found")
    sys.exit(1)
print(f"{len(screens)} screen files checked against {len(declared)} declared names: {found} found")
sys.exit(1 if found else 0)
