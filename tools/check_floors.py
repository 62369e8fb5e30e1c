#!/usr/bin/env python3
"""Fails when a source folder includes a header of a folder above it.

The floors, lowest first; a folder may include headers of its own floor's
folder and of the floors below. eps and render share a floor on which render
stands on eps and never the other way round.
"""
import pathlib
import re
import sys

FLOORS = {
    "toolbox": 0,
    "state": 1,
    "support": 2,
    "codes": 3, "codes2d": 3,
    "label": 4,
    "eps": 5, "render": 5.5,
    "ui": 6, "dialogs": 6, "verify": 6, "drawingcode": 6,
    "app": 7,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".c") or len(path.relative_to(src).parts) < 2:
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in FLOORS:
            faults.append(f"{path}: folder '{folder}' has no floor; add it to {__file__}")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) == folder:
                continue
            target = m.group(1)
            if target not in FLOORS:
                faults.append(f"{path}:{number}: includes '{target}/', a folder with no floor")
            elif FLOORS[target] > FLOORS[folder]:
                faults.append(f"{path}:{number}: {folder} includes {line.strip()[len('#include '):]}, a floor above it")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the floors")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
