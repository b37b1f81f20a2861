#!/usr/bin/env python3
"""Writes a copy of a font file whose name table gives it another family.

Usage: fonts.py <in.ttf> <out.ttf> <family>

A font substitution only maps a family to another one and keeps the weight asked for, so
the bold face is embedded under a family of its own.
"""
import sys

from fontTools.ttLib import TTFont


def main(source, target, family):
    font = TTFont(source, recalcTimestamp=False)
    names = font["name"]
    style = names.getDebugName(2) or "Regular"
    # The typographic family (16, 17) would group the face back with the others.
    names.names = [n for n in names.names if n.nameID not in (16, 17)]
    values = {1: family, 3: f"{family}-{style}", 4: f"{family} {style}",
              6: f"{family}-{style}".replace(" ", "")}
    for record in names.names:
        if record.nameID in values:
            record.string = values[record.nameID]
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
