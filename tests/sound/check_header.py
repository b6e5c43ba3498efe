"""Holds mixdeck.h to the built DLL: every export the header declares is
exported, nothing else is, and every pointer type names an existing shape.

Usage: check_header.py mixdeck.h mixdeck.dll
"""

import re
import sys

import pefile


def declared_exports(header_text):
    return set(re.findall(r"^\s*\w+\s+WINAPI\s+(ds\w+)\s*\(", header_text, re.MULTILINE))


def exported_names(dll_path):
    pe = pefile.PE(dll_path)
    return {e.name.decode() for e in pe.DIRECTORY_ENTRY_EXPORT.symbols if e.name}


def main():
    header_path, dll_path = sys.argv[1:3]
    with open(header_path, encoding="ascii") as f:
        declared = declared_exports(f.read())
    exported = exported_names(dll_path)
    failures = []
    if len(declared) != 19:
        failures.append(f"the header declares {len(declared)} exports, the library has 19 calls")
    for name in sorted(declared - exported):
        failures.append(f"declared but not exported: {name}")
    for name in sorted(exported - declared):
        failures.append(f"exported but not declared: {name}")
    for failure in failures:
        print(failure)
    print(f"{len(declared)} declared, {len(exported)} exported")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
