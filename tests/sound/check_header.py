"""Holds mixdeck.h to the built DLL: every export the header declares is
exported, nothing else is; MIXDECK_EXPORTS, which the hosts' binder is made
from, names each declared export once, with a pointer type of the very shape
its declaration has; and every pointer type is one that some export has.

Usage: check_header.py mixdeck.h mixdeck.dll
"""

import re
import sys

import pefile


def shape(result, parameters):
    """A function's result and parameter types, without the parameters' names."""
    types = []
    for parameter in parameters.split(","):
        words = parameter.replace("*", " * ").split()
        if len(words) > 1 and words[-1] not in ("*", "void") and not words[-1].isupper():
            words = words[:-1]
        types.append(" ".join(words))
    return (result.strip(), tuple(types))


def declared_exports(header_text):
    return {name: shape(result, parameters) for result, name, parameters in
            re.findall(r"^\s*(\w+)\s+WINAPI\s+(ds\w+)\s*\(([^)]*)\);", header_text, re.MULTILINE)}


def pointer_types(header_text):
    return {name: shape(result, parameters) for result, name, parameters in
            re.findall(r"^typedef\s+(\w+)\s*\(\s*WINAPI\s*\*\s*(MIXDECK_\w+_FN)\)\s*\(([^)]*)\);",
                       header_text, re.MULTILINE)}


def export_list(header_text):
    listed = header_text[header_text.index("#define MIXDECK_EXPORTS(X)"):]
    listed = listed[:listed.index("\n\n")]
    return re.findall(r"X\((ds\w+), (\w+), (MIXDECK_\w+_FN)\)", listed)


def exported_names(dll_path):
    pe = pefile.PE(dll_path)
    return {e.name.decode() for e in pe.DIRECTORY_ENTRY_EXPORT.symbols if e.name}


def main():
    header_path, dll_path = sys.argv[1:3]
    with open(header_path, encoding="ascii") as f:
        text = f.read()
    declared = declared_exports(text)
    types = pointer_types(text)
    listed = export_list(text)
    exported = exported_names(dll_path)
    failures = []
    if len(declared) != 19:
        failures.append(f"the header declares {len(declared)} exports, the library has 19 calls")
    for name in sorted(set(declared) - exported):
        failures.append(f"declared but not exported: {name}")
    for name in sorted(exported - set(declared)):
        failures.append(f"exported but not declared: {name}")
    names = [name for name, _, _ in listed]
    for name in sorted(set(declared) - set(names)):
        failures.append(f"MIXDECK_EXPORTS leaves out {name}")
    for name in sorted({n for n in names if names.count(n) > 1 or n not in declared}):
        failures.append(f"MIXDECK_EXPORTS names {name} {names.count(name)} times, "
                        f"declared {'once' if name in declared else 'never'}")
    for name, _, type_name in listed:
        if type_name not in types:
            failures.append(f"{name}'s pointer type {type_name} is not defined")
        elif name in declared and types[type_name] != declared[name]:
            failures.append(f"{name} is {declared[name]}, its pointer type {type_name} "
                            f"{types[type_name]}")
    for type_name in sorted(set(types) - {type_name for _, _, type_name in listed}):
        failures.append(f"{type_name} is the type of no export")
    for failure in failures:
        print(failure)
    print(f"{len(declared)} declared, {len(exported)} exported, {len(listed)} listed with "
          f"{len(types)} pointer types")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
