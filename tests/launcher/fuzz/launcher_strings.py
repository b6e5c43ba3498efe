#!/usr/bin/python3
"""Writes the launcher's string table, as booklaunch.rc gives it, as C++ for the fuzz target's
LoadStringA: one {id, text} row a string.

usage: launcher_strings.py booklaunch.rc resource_ids.h OUT.cpp
"""
import re
import sys

RC_ESCAPES = {"r": "\r", "n": "\n", "t": "\t", "\\": "\\", '"': '"', "0": "\0"}


def string_ids(header):
    ids = {}
    for name, value in re.findall(r"^#define (IDS_\w+) (\d+)$", header, re.M):
        ids[name] = int(value)
    return ids


def rc_text(quoted):
    """The text of an .rc string literal: backslash escapes, and "" for a quote."""
    text, i = "", 0
    while i < len(quoted):
        c = quoted[i]
        if c == "\\":
            text += RC_ESCAPES[quoted[i + 1]]
            i += 2
        elif c == '"':
            text += '"'
            i += 2
        else:
            text += c
            i += 1
    return text


def cpp_literal(text):
    # Octal escapes take at most three digits, so no letter after one is read into it.
    return '"' + "".join(c if " " <= c <= "~" and c not in '"\\' else "\\%03o" % ord(c)
                         for c in text) + '"'


def main():
    rc_path, header_path, out_path = sys.argv[1:4]
    with open(header_path, encoding="ascii") as f:
        ids = string_ids(f.read())
    with open(rc_path, encoding="ascii") as f:
        rc = f.read()
    table = re.search(r"^STRINGTABLE\nBEGIN\n(.*?)^END$", rc, re.M | re.S).group(1)
    rows = []
    for name, quoted in re.findall(r'^\s+(IDS_\w+) "((?:[^"\\]|\\.|"")*)"$', table, re.M):
        rows.append("    {%d, %s}," % (ids[name], cpp_literal(rc_text(quoted))))
    if len(rows) != len(table.strip().splitlines()):
        sys.exit("launcher_strings.py: a line of the string table was not understood")
    with open(out_path, "w", encoding="ascii") as f:
        f.write("// Written by launcher_strings.py from booklaunch.rc.\n"
                '#include "launcher_platform.h"\n\n'
                "const LauncherString kLauncherStrings[] = {\n%s\n};\n"
                "const size_t kLauncherStringCount = sizeof kLauncherStrings / "
                "sizeof kLauncherStrings[0];\n" % "\n".join(rows))


if __name__ == "__main__":
    main()
