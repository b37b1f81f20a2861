#!/usr/bin/env python3
"""Operation and wire field names are declared once, in client/app/ops/; this lists where they
are spelt again as string literals, with their place, and exits 1 if there is any.

- The screens (client/views, client/IR), the client's QML files and the demo crowd (crowd/)
  spell none of them; in QML the value of objectName (a control's own name, which some
  controls share with a field) does not count.
- The tests form no request with an operation name they typed: a member is signed up, and an
  operation sent, through the declared operation (ops::name(...)). A test may still name an
  operation or a field to check what the client sent or to answer it through the fake
  transport: there the literal is the test's own account of the protocol.

tests/checks/wire-literal-suppressions.txt lists what may stay, each with its reason; an entry
that no longer matches anything fails the check too, so fixed places leave the list."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
suppressions_file = root / "tests/checks/wire-literal-suppressions.txt"
literal = re.compile(r'(?:u8?|L)?"((?:[^"\\\n]|\\.)*)"')
# Where a test forms a request: the operation is the first string after one of these.
forming = re.compile(r'\b(?:send|call|post|formPost|Request|Operation|reading|writing)\s*[({]'
                     r'[^"(){}]*(?:\{\s*)?$')


def sources(folder, patterns):
    base = root / folder
    return sorted(p for pattern in patterns for p in base.rglob(pattern) if p.is_file())


def code_lines(path):
    for number, line in enumerate(path.read_text().splitlines(), 1):
        if not line.lstrip().startswith(("//", "#include")):
            yield number, line


ops_sources = [p for p in sources("client/app/ops", ["*.cpp", "*.h"])]
declared = {m.group(1) for p in ops_sources for m in literal.finditer(p.read_text())}
declared.discard("")
ops_text = "\n".join(p.read_text() for p in ops_sources if p.suffix == ".cpp")
operations = set(re.findall(r'(?:reading|writing)\(\s*\{?\s*u"([^"]+)"_s', ops_text))
operations |= set(re.findall(r'return \{ \{ u"([^"]+)"_s', ops_text))


def anywhere(path):
    """Every declared name, wherever it stands (QML objectName values aside)."""
    for number, line in code_lines(path):
        if path.suffix == ".qml" and line.lstrip().startswith("objectName:"):
            continue
        for m in literal.finditer(line):
            if m.group(1) in declared:
                yield number, m.group(1)


def in_requests(path):
    """Operation names that open a request the test forms."""
    previous = ""
    for number, line in code_lines(path):
        for m in literal.finditer(line):
            if m.group(1) in operations and forming.search(previous + " " + line[:m.start()]):
                yield number, m.group(1)
        previous = line


def read_suppressions():
    entries = []
    lines = suppressions_file.read_text().splitlines() if suppressions_file.exists() else []
    for i, line in enumerate(lines):
        if not line.strip() or line.startswith(("#", " ")):
            continue
        where, _, name = line.partition(": ")
        has_reason = i + 1 < len(lines) and lines[i + 1].strip().startswith("reason:")
        entries.append({"where": where.strip(), "name": name.strip().strip('"') or None,
                        "reason": has_reason, "used": False})
    return entries


def suppressed(entries, path, name):
    relative = str(path.relative_to(root))
    for entry in entries:
        where = entry["where"]
        if (relative == where or (where.endswith("/") and relative.startswith(where))) and (
                entry["name"] in (None, name)):
            entry["used"] = True
            return True
    return False


scopes = [(p, anywhere) for folder in ("views", "IR")
          for p in sources("client/" + folder, ["*.cpp", "*.h"])]
scopes += [(p, anywhere) for p in sources("client", ["*.qml"])]
scopes += [(p, anywhere) for p in sources("crowd", ["*.cpp", "*.h"])]
scopes += [(p, in_requests) for p in sources("tests", ["*.cpp", "*.h"])]
if not scopes or not declared or not operations:
    print("nothing to check: no files, no declared names or no declared operations found")
    sys.exit(1)

entries = read_suppressions()
found = 0
for path, rule in scopes:
    for number, name in rule(path):
        if not suppressed(entries, path, name):
            found += 1
            print(f"{path.relative_to(root)}:{number}: \"{name}\" is declared in client/app/ops")
stale = [e for e in entries if not e["used"] or not e["reason"]]
for entry in stale:
    what = "has no reason" if not entry["reason"] else "matches nothing any more"
    print(f"{suppressions_file.relative_to(root)}: {entry['where']} {entry['name'] or ''} {what}")
print(f"{len(scopes)} files checked against {len(declared)} declared names "
      f"({len(operations)} operations): {found} found, {len(stale)} stale suppressions")
sys.exit(1 if found or stale else 0)
