#!/usr/bin/env python3
"""Fails when a source file under SRC_DIR still uses assert, which NDEBUG compiles away in the
builds we test and ship; VERIFY (src/base/verify.h) is the check that stays.

    no_assert.py SRC_DIR
"""
import os
import re
import sys

# assert( and <cassert>/<assert.h>, but not static_assert or a name that merely ends in assert.
USE = re.compile(r'(?<![A-Za-z0-9_])assert\s*\(|#\s*include\s*<(?:cassert|assert\.h)>')
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".c")


def code_of(line):
    """The line without a // comment, so that prose about assert does not count."""
    return line.split("//", 1)[0]


def main():
    src = sys.argv[1]
    found = []
    for directory, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith(SOURCE):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    if USE.search(code_of(line)):
                        found.append(f"{os.path.relpath(path, src)}:{number}: {line.strip()}")
    for place in found:
        print(place)
    if found:
        print(f"{len(found)} use(s) of assert under {src}: use VERIFY from base/verify.h")
        return 1
    print(f"no assert under {src}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
