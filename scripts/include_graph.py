#!/usr/bin/env python3
"""The include graph between the source folders: prints it, and fails on a cycle or on an
include that crosses a layer the wrong way.

    include_graph.py SRC_DIR [--dot]

A folder is a directory under src/ that holds source files (src/pc/ata, src/app/tui, ...).
"""
import os
import re
import sys

# Who may include whom, by folder prefix. hw and base are the bottom; the drive logic and the
# PC layer sit on them side by side and never see each other; the front ends sit on top and
# never see each other.
FORBIDDEN = [
    ("hw", ("base", "drive", "pc", "app")),
    ("base", ("hw", "drive", "pc", "app")),
    ("drive", ("pc", "app")),
    ("pc", ("drive", "app")),
    ("app/core", ("app/cli", "app/tui")),
    ("app/cli", ("app/tui",)),
    ("app/tui", ("app/cli",)),
    # The toolkit layer adapts FINAL CUT to the program's vocabulary and knows no dialog of it.
    ("app/tui/toolkit", ("app/tui", "app/cli", "drive")),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    return os.path.dirname(path)


def within(folder, prefix):
    return folder == prefix or folder.startswith(prefix + "/")


def main():
    src = sys.argv[1]
    edges = {}
    for directory, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(directory, name), src)
            with open(os.path.join(src, path), encoding="utf-8") as file:
                for included in INCLUDE.findall(file.read()):
                    if not os.path.exists(os.path.join(src, included)):
                        continue   # generated (version.h) or a system header in quotes
                    a, b = folder_of(path), folder_of(included)
                    if a != b:
                        edges.setdefault(a, {}).setdefault(b, []).append(f"{path} -> {included}")

    if "--dot" in sys.argv:
        print("digraph includes {")
        for a in sorted(edges):
            for b in sorted(edges[a]):
                print(f'  "{a}" -> "{b}";')
        print("}")
        return 0

    problems = []
    for a in sorted(edges):
        for b in sorted(edges[a]):
            for owner, banned in FORBIDDEN:
                if within(a, owner) and any(within(b, other) for other in banned):
                    problems.append(f"{edges[a][b][0]}: {a} must not include {b}")

    # A cycle between folders: depth-first search with colours.
    colour = {}
    stack = []

    def visit(node):
        colour[node] = "grey"
        stack.append(node)
        for target in sorted(edges.get(node, {})):
            if colour.get(target) == "grey":
                cycle = stack[stack.index(target):] + [target]
                problems.append("include cycle: " + " -> ".join(cycle))
            elif target not in colour:
                visit(target)
        stack.pop()
        colour[node] = "black"

    for node in sorted(edges):
        if node not in colour:
            visit(node)

    for a in sorted(edges):
        print(f"{a:16} -> {', '.join(sorted(edges[a]))}")
    for problem in problems:
        print("include_graph: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
