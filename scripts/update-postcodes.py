#!/usr/bin/env python3
"""Fetches the French postcode table (the `codes-postaux` npm package) with `npm pack` and writes
server/data/codes-postaux.csv, the compact form the reference server loads at start.

Run by hand when the table should follow a new release; the result is committed, so building
and testing never need npm. Usage: scripts/update-postcodes.py [version]"""
import json
import pathlib
import re
import subprocess
import sys
import tarfile
import tempfile
import unicodedata

PACKAGE = "codes-postaux"
VERSION = sys.argv[1] if len(sys.argv) > 1 else "4.1.2"
root = pathlib.Path(__file__).resolve().parent.parent
data = root / "server" / "data"


def departments():
    codes = set()
    for line in (data / "departements.csv").read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            codes.add(line.split(";")[0])
    return codes


def department_of(commune):
    return commune[:3] if commune.startswith("97") else commune[:2]


def key(name):
    # Only decides whether the delivery name is worth a column: the server keys names itself.
    plain = unicodedata.normalize("NFD", name).encode("ascii", "ignore").decode().upper()
    words = [w for w in re.split(r"[^A-Z0-9]+", plain) if w]
    return "-".join({"ST": "SAINT", "STE": "SAINTE"}.get(w, w) for w in words)


def fetch(folder):
    subprocess.run(["npm", "pack", f"{PACKAGE}@{VERSION}", "--silent"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)
    archive = next(pathlib.Path(folder).glob(f"{PACKAGE}-*.tgz"))
    with tarfile.open(archive) as tar:
        rows = json.load(tar.extractfile("package/codes-postaux.json"))
        licence = tar.extractfile("package/LICENSE").read().decode("utf-8")
    return rows, licence


def main():
    with tempfile.TemporaryDirectory() as folder:
        rows, licence = fetch(folder)
    known = departments()
    seen = set()
    lines = []
    skipped = 0
    for r in sorted(rows, key=lambda r: (r["codePostal"], r["codeCommune"])):
        pair = (r["codePostal"], r["codeCommune"])
        if department_of(r["codeCommune"]) not in known or pair in seen:
            skipped += 1
            continue
        seen.add(pair)
        fields = [r["codePostal"], r["codeCommune"], r["nomCommune"]]
        delivery = r.get("libelleAcheminement", "")
        if delivery and key(delivery) != key(r["nomCommune"]):
            fields.append(delivery)
        lines.append(";".join(fields))
    header = [
        f"# {PACKAGE} {VERSION} (npm), converted by scripts/update-postcodes.py.",
        "# Made by its authors from the official geographic code (INSEE) and the tax",
        "# administration's open data (DGFiP); MIT licence, see LICENSE-codes-postaux.txt.",
        "# codepostal;code_commune;nom_commune[;libelle_acheminement when it reads otherwise]",
    ]
    (data / "codes-postaux.csv").write_text("\n".join(header + lines) + "\n", encoding="utf-8")
    (data / "LICENSE-codes-postaux.txt").write_text(licence, encoding="utf-8")
    print(f"{len(lines)} postcode-commune rows written, {skipped} left out "
          "(outside the 101 departments, or repeated)")


if __name__ == "__main__":
    main()
