#!/usr/bin/env python3
"""Which translation units clang-tidy must look at again, like a compiler cache does for builds.

  tidy-cache.py stale ROOT BUILD PATTERN PENDING
      prints the sources matching PATTERN that must be checked, one a line: those whose last
      check found nothing and that have not changed since are left out; their keys go to the
      file PENDING
  tidy-cache.py clean PENDING
      records that the check of the pending sources found nothing

A unit's key is its preprocessed text (every header it includes, without line markers and with
the clone's path taken out, so that another clone of the same sources finds the records), its compile flags with the clone's paths taken out, the
checks' configuration and both tools' versions: the same key gives clang-tidy the same input.
The records live in $XDG_CACHE_HOME/velunor-tidy (~/.cache by default).
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys


def cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    path = os.path.join(base, "velunor-tidy")
    os.makedirs(path, exist_ok=True)
    return path


def tool_versions(compiler):
    out = []
    for tool in ("clang-tidy", "clang-tidy-14", compiler):
        try:
            out.append(subprocess.run([tool, "--version"], capture_output=True, text=True,
                                      check=False).stdout)
        except FileNotFoundError:
            continue
    return "\n".join(out)


def entries(build):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        return json.load(f)


def arguments(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def preprocess_command(args):
    """The compile command changed to print its preprocessed text without line markers."""
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD"):
            continue
        out.append(arg)
    return out + ["-E", "-P", "-o", "-"]


def key(entry, root, build, common):
    args = arguments(entry)
    digest = hashlib.sha256(common)
    flags = " ".join(args).replace(build, "@BUILD@").replace(root, "@ROOT@")
    digest.update(flags.encode())
    digest.update(os.path.relpath(entry["file"], root).encode())
    text = subprocess.run(preprocess_command(args), cwd=entry["directory"], capture_output=True,
                          check=False)
    if text.returncode != 0:
        return None  # cannot tell: checked again
    # __FILE__ and the like spell the clone's path into the text.
    digest.update(text.stdout.replace(build.encode(), b"@BUILD@").replace(root.encode(), b"@ROOT@"))
    return digest.hexdigest()


def keys(root, build, pattern):
    """(file, key) for each unit whose file matches; a file may be compiled more than once."""
    units = [e for e in entries(build) if pattern.search(e["file"])]
    if not units:
        return []
    with open(os.path.join(root, ".clang-tidy"), "rb") as f:
        common = f.read() + tool_versions(arguments(units[0])[0]).encode()
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        return list(pool.map(lambda e: (e["file"], key(e, root, build, common)), units))


def main():
    store = cache_dir()
    if len(sys.argv) == 6 and sys.argv[1] == "stale":
        root, build = os.path.realpath(sys.argv[2]), os.path.realpath(sys.argv[3])
        units = keys(root, build, re.compile(sys.argv[4]))
        stale = sorted({f for f, k in units if k is None or not os.path.exists(os.path.join(store, k))})
        with open(sys.argv[5], "w", encoding="utf-8") as pending:
            for f, k in units:
                if k and f in stale:
                    pending.write(k + "\n")
        files = {f for f, _ in units}
        print(f"clang-tidy: {len(files) - len(stale)} of {len(files)} sources unchanged since a "
              "clean check", file=sys.stderr)
        if stale:
            print("\n".join(stale))
    elif len(sys.argv) == 3 and sys.argv[1] == "clean":
        with open(sys.argv[2], encoding="utf-8") as pending:
            for k in pending.read().split():
                open(os.path.join(store, k), "w", encoding="utf-8").close()
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
