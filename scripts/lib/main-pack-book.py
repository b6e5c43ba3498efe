#!/usr/bin/env python3
"""main-pack-book.py OUT SCRIPT [FILE...]: packs a book (docs/book-format.md): the script first,
then the files it names, each under its own file name."""

import os
import sys


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out, paths = sys.argv[1], sys.argv[2:]
    with open(out, "wb") as book:
        book.write(b"VLBOOK 1\n")
        for path in paths:
            with open(path, "rb") as f:
                data = f.read()
            name = os.path.basename(path)
            book.write(f"entry {name} {len(data)}\n".encode("ascii") + data + b"\n")
        book.write(b"end\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
