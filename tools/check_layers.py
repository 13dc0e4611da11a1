#!/usr/bin/env python3
"""Checks the host's #include lines against the layer table (src/layers.txt).

Every folder of src/ must be named in the table, may include only itself and the folders
its line lists, and those must come earlier in the table, so the folders can never
include each other in a circle. Prints each include that breaks the table and exits 1.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_table(path):
    table, order, problems = {}, [], []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, sep, uses = line.partition(":")
            if not sep:
                problems.append(f"{path}:{number}: expected 'folder: uses...'")
                continue
            name = name.strip()
            for used in uses.split():
                if used not in table:
                    problems.append(
                        f"{path}:{number}: {name} uses {used}, which is not listed above it")
            table[name] = set(uses.split())
            order.append(name)
    return table, problems


def unit_of(relative, table):
    """The table entry a file under src/ belongs to: its longest listed folder prefix."""
    parts = relative.split("/")
    for length in range(len(parts), 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in table:
            return candidate
    return None


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    table, problems = read_table(os.path.join(src, "layers.txt"))
    for root, dirs, files in os.walk(src):
        dirs[:] = [d for d in dirs if d != "migrations"]
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".h.in")):
                continue
            path = os.path.join(root, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            unit = unit_of(relative, table)
            if unit is None:
                problems.append(f"src/{relative}: its folder is not in src/layers.txt")
                continue
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                target = unit_of(match.group(1), table)
                if target is None or target == unit or target in table[unit]:
                    continue
                line = text.count("\n", 0, match.start()) + 1
                problems.append(
                    f"src/{relative}:{line}: {unit} may not include \"{match.group(1)}\" "
                    f"({target} is not among the layers it uses)")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
