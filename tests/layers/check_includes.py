#!/usr/bin/env python3
"""Checks every `#include "…"` under src/ against the include order in the README.

The README's section "Which folder may include which" holds a fenced block of
rows, top to bottom, each naming folders of src/. A file may include files of
its own folder and of any row below its own; a line "Within a row: a → b, …"
names the only includes allowed between folders of one row. Everything else —
an include of a row above, or of a neighbour in the row — is reported with the
file, its line and the include.

Usage: check_includes.py ROOT   (ROOT holds README.md and src/)
"""
import re
import sys
from pathlib import Path

HEADING = "### Which folder may include which"
SOURCE_SUFFIXES = {".h", ".cpp", ".ui"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"|<header>([^<]+)</header>')


def read_order(readme):
    text = readme.read_text(encoding="utf-8")
    if HEADING not in text:
        sys.exit(f"{readme}: no section '{HEADING}' to read the include order from")
    section = text.split(HEADING, 1)[1]
    block = re.search(r"```\n(.*?)```", section, re.S)
    if not block:
        sys.exit(f"{readme}: the section '{HEADING}' has no fenced block of rows")
    rank = {}
    for row, line in enumerate(block.group(1).splitlines()):
        for folder in line.split():
            rank[folder] = row
    allowed = set()
    within = re.search(r"^Within a row:(.*)$", section, re.M)
    if within:
        allowed = set(re.findall(r"([\w-]+)\s*→\s*([\w-]+)", within.group(1)))
    return rank, allowed


def find_cycle(edges):
    """Returns one circle of folders in the include graph, or None."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
    state = {}

    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for start in sorted(graph):
        if start not in state:
            found = visit(start, [start])
            if found:
                return found
    return None


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    src = root / "src"
    rank, allowed = read_order(root / "README.md")
    faults = []
    edges = set()
    for path in sorted(p for p in src.rglob("*") if p.suffix in SOURCE_SUFFIXES):
        name = path.relative_to(root).as_posix()
        own = path.relative_to(src).parts[0]
        if own not in rank:
            faults.append(f"{name}: folder {own}/ is not in the README's include order")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.search(line)
            if not match:
                continue
            target = match.group(1) or match.group(2)
            folder = target.split("/", 1)[0]
            if "/" not in target or folder == own:
                continue
            if folder not in rank:
                if (src / folder).is_dir():
                    faults.append(f"{name}:{number}: includes \"{target}\", but folder {folder}/ "
                                  "is not in the README's include order")
                continue
            edges.add((own, folder))
            if rank[folder] < rank[own]:
                faults.append(f"{name}:{number}: includes \"{target}\": {own}/ may not include "
                              f"{folder}/, which lies above it")
            elif rank[folder] == rank[own] and (own, folder) not in allowed:
                faults.append(f"{name}:{number}: includes \"{target}\": {own}/ and {folder}/ share "
                              "a row and the README allows no include between them")
    cycle = find_cycle(edges)
    if cycle:
        faults.append("folders include each other in a circle: " + " → ".join(cycle))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the include order in README.md ({HEADING[4:]})")
        return 1
    print(f"every include under src/ follows the order in README.md ({len(edges)} folder arrows)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
