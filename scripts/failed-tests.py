#!/usr/bin/env python3
"""Lists the failed tests of a ctest JUnit file, with their output unless --names is given."""
import sys
import xml.etree.ElementTree as ET


def failed(path):
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.get("status") not in ("run", "notrun", "disabled"):
            out = case.findtext("system-out") or ""
            yield case.get("name"), case.get("status"), out


def main(argv):
    names_only = "--names" in argv
    path = [a for a in argv if a != "--names"][0]
    for name, status, out in failed(path):
        if names_only:
            print(f"  {name} ({status})")
        else:
            print(f"===== {name} ({status}) =====")
            print(out.rstrip())
            print()


if __name__ == "__main__":
    main(sys.argv[1:])
