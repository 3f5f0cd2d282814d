#!/usr/bin/env python3
"""Checks the include graph between the folders of src/.

Every `#include "folder/..."` in src/ is an arrow from the including folder
to the included one. An arrow must point down the floors:

    base  <-  link, items  <-  images  <-  transfer  <-  reports, sheets  <-  archive  <-  charts  <-  cli, app

Reports are fetched through transfer's exchange, status check and progress
sink, so reports (and sheets) stand on transfer, never the other way. The
report archive decodes stored reports, so it stands on reports; the
programs reach it through the report store's hook. The sales charts
draw the archive's figures, so they stand on it. The
simulator (sim) may include base, link, items and images, nothing above.
No folder includes a folder on its own floor (link and items, reports and
sheets, cli and app stay apart), so no two folders include each other and
the graph has no loop.

Usage: tools/check-include-graph.py [SOURCE_DIR]   (exit 1 on a bad arrow)
"""
import os
import re
import sys

FLOORS = {
    "base": 0,
    "link": 1, "items": 1,
    "images": 2,
    "transfer": 3, "sim": 3,
    "reports": 4, "sheets": 4,
    "archive": 5,
    "charts": 6,
    "cli": 7, "app": 7,
}
# The simulator sits beside transfer but speaks the register's side of the
# line: it may include the codecs and the link, never the manager's commands.
MAY_INCLUDE = {"sim": {"base", "link", "items", "images"}}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/[^"]+"', re.M)


def allowed(source, target):
    if source == target:
        return True
    if source in MAY_INCLUDE:
        return target in MAY_INCLUDE[source]
    return FLOORS[target] < FLOORS[source]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    src = os.path.join(root, "src")
    bad = []
    arrows = set()
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in FLOORS:
            bad.append(f"src/{folder}: a folder without a floor (add it to {os.path.basename(__file__)})")
            continue
        for dirpath, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(dirpath, name)
                with open(file, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if target not in FLOORS:
                        continue  # a third-party header
                    arrows.add((folder, target))
                    if not allowed(folder, target):
                        rel = os.path.relpath(file, root)
                        bad.append(f"{rel}: {folder} -> {target}")
    # A loop cannot pass the floor rule; look for one anyway, so that a
    # change of the floors above cannot let one through.
    graph = {}
    for a, b in arrows:
        if a != b:
            graph.setdefault(a, set()).add(b)
    state = {}

    def visit(node, trail):
        state[node] = 1
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                bad.append("loop: " + " -> ".join(trail[trail.index(nxt):] + [nxt]))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node, [node])
    if bad:
        print("Include arrows that break the floors:")
        print("\n".join(bad))
        return 1
    print(f"{len(arrows)} folder arrows, all down the floors, no loop.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
