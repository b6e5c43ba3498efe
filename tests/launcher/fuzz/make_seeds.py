#!/usr/bin/python3
"""Writes the seed inputs of launch_fuzz: machines the launcher starts on, in the layout
launch_fuzz.cpp reads, from a plain start to every way its lookups can fail.

usage: make_seeds.py CORPUS_FOLDER   (the folder that holds one folder per target)
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz"))
from seed_files import write_seeds  # noqa: E402

WINDOWS_95, NT, NT_WITHOUT_SHORT_NAMES, NT_UNICODE_FAILS = range(4)
ANSI_FAILS, CUT_UNTERMINATED, SCANNED = 4, 8, 16
SHORT_GIVEN, SHORT_FAILS, SHORT_IS_LONG, SHORT_TOO_LONG = (k << 5 for k in range(4))
DOUBLE_BYTE = 128
SHORT_A_FAILS, SHORT_A_SAME, SHORT_A_UPPER, SHORT_A_TOO_LONG, SHORT_A_FIXED = range(5)
PRESENT, MISSING, UNLOADABLE, UNLOCKABLE = range(4)
ABSENT, VALUE, VALUE_UNTERMINATED = range(3)
KEY_OPENS, KEY_MISSING, KEY_DENIED = range(3)
QUERY_FAILS, QUERY_TERMINATED, QUERY_UNTERMINATED = range(3)
WINDOWS_AS_IS, WINDOWS_GIVEN, WINDOWS_FAILS = range(3)
# Indexes into launch_fuzz.cpp's kProcessErrors, plus one: 0 starts the program.
STARTS, FILE_NOT_FOUND, PATH_NOT_FOUND, ACCESS_DENIED, BAD_EXE = 0, 10, 1, 3, 7
# Indexes of the launcher's string table (booklaunch.rc order).
CAPTION_FORMAT = 0
CYRILLIC = bytes([0xF0, 0xF1, 0xF2, 0xF3, 0xF2])  # "Книги" in launch_fuzz.cpp's wide letters


def text(data, filler=0):
    """A text: up to 127 bytes given, then filler more of its last byte."""
    assert len(data) < 128
    if filler:
        return bytes([0x80 | len(data)]) + data + struct.pack("<H", filler)
    return bytes([len(data)]) + data


def longer(data, filler):
    return (data, filler)


def encoded(value):
    return text(*value) if isinstance(value, tuple) else text(value)


def path_resource(name, flags=0):
    return flags.to_bytes(4, "little") + name.encode("latin-1") + b"\0" * 4


def machine(options=NT, own=b"D:\\BOOKS\\TOUR.EXE", own_short=b"", short_a=SHORT_A_FAILS,
            fixed_short=b"", resources=None, strings=(), registry=(KEY_MISSING, QUERY_FAILS, b""),
            files=0, windows=(WINDOWS_AS_IS, b""), settings=((ABSENT, b""), (ABSENT, b"")),
            association=(ABSENT, b""), startup=(0, 0), processes=(STARTS,), tail=b""):
    """Every text may be bytes or longer(bytes, filler)."""
    resources = resources or [(PRESENT, b"\0\0\0\0"), (PRESENT, path_resource("VL60")),
                              (PRESENT, path_resource("VL60RUN"))]
    out = bytes([options, short_a]) + encoded(own) + encoded(own_short) + encoded(fixed_short)
    for state, data in resources:
        out += bytes([state]) + encoded(data)
    out += bytes([len(strings)])
    for index, replaced, data in strings:
        out += bytes([index, replaced]) + encoded(data)
    out += bytes(registry[:2]) + encoded(registry[2])
    out += bytes([files, windows[0]]) + encoded(windows[1])
    for kind, value in (*settings, association):
        out += bytes([kind]) + encoded(value)
    out += struct.pack("<IH", *startup) + bytes([len(processes)]) + bytes(processes)
    return out + encoded(tail)


SEEDS = {
    "started-first": machine(tail=b'one "two three"'),
    "runtime-directory": machine(
        registry=(KEY_OPENS, QUERY_TERMINATED, b"C:\\RT\\VL60.EXE"), files=1,
        settings=((VALUE, b"C:\\RT,x"), (ABSENT, b"")),
        processes=(FILE_NOT_FOUND, FILE_NOT_FOUND, FILE_NOT_FOUND, STARTS)),
    "nothing-found": machine(
        options=WINDOWS_95, settings=((VALUE, b"C:\\Program Files\\RT"), (VALUE, b"C:\\RT\\X.EXE")),
        association=(VALUE, b"C:\\RT\\VL60.EXE ^.vlb"), processes=(FILE_NOT_FOUND,) * 8),
    "access-denied": machine(processes=(ACCESS_DENIED,)),
    "launcher-drive": machine(
        resources=[(PRESENT, b"\0\0\0\0"), (PRESENT, path_resource("\\RT\\VL60", 1)),
                   (PRESENT, path_resource("\\RT\\VL60RUN", 1))],
        processes=(PATH_NOT_FOUND, BAD_EXE)),
    "self-start": machine(own=b"C:\\RT\\VL60.EXE", short_a=SHORT_A_UPPER,
                          settings=((VALUE, b"C:\\RT\\"), (ABSENT, b""))),
    "unspellable-short-form": machine(
        own=b"C:\\" + CYRILLIC + b"\\TOUR.EXE", own_short=b"C:\\____~3OC\\TOUR.EXE"),
    "unspellable-no-short-form": machine(
        options=NT | SHORT_FAILS, own=b"C:\\" + CYRILLIC + b"\\Caf\xe9 Tour.exe"),
    # Own paths past the ANSI call's limit: the short form stands in, or nothing starts.
    "deep-short-form": machine(own=longer(b"C:\\Kapitel\\Abschnitt_", 300),
                               own_short=b"C:\\KAPITEL\\ABSCHN~1"),
    "deep-past-520": machine(options=NT | CUT_UNTERMINATED,
                             own=longer(b"C:\\" + CYRILLIC + b"\\Kapitel_", 600),
                             own_short=b"C:\\____~3OC\\KAPITE~1",
                             settings=((VALUE, b"C:\\RT"), (ABSENT, b"")),
                             processes=(FILE_NOT_FOUND, STARTS)),
    "deep-no-short-form": machine(options=NT | SHORT_FAILS, own=longer(b"C:\\Kapitel_", 300)),
    "deep-short-form-too-long": machine(options=NT | SHORT_TOO_LONG,
                                        own=longer(b"C:\\Kapitel_", 300)),
    "deep-short-names-off": machine(options=NT | SHORT_IS_LONG, own=longer(b"C:\\Kapitel_", 300)),
    "deep-no-short-name-call": machine(options=NT_WITHOUT_SHORT_NAMES,
                                       own=longer(b"C:\\Kapitel_", 300)),
    "deep-unicode-fails": machine(options=NT_UNICODE_FAILS, own=longer(b"C:\\Kapitel_", 300)),
    "deep-on-a-share": machine(own=longer(b"\\\\server\\books\\Kapitel_", 300),
                               own_short=b"\\\\server\\books\\KAPITE~1"),
    "no-module-name": machine(options=NT | ANSI_FAILS),
    "own-path-cut": machine(options=WINDOWS_95 | CUT_UNTERMINATED, own=longer(b"C:\\", 257)),
    "missing-flags": machine(resources=[(MISSING, b""), (PRESENT, path_resource("VL60")),
                                        (PRESENT, path_resource("VL60RUN"))]),
    "alternate-unlockable": machine(
        resources=[(PRESENT, b""), (PRESENT, path_resource("VL60")), (UNLOCKABLE, b"")],
        processes=(FILE_NOT_FOUND,)),
    "path-resource-short": machine(
        resources=[(PRESENT, b""), (PRESENT, b"\0\0\0"), (PRESENT, path_resource("VL60RUN"))]),
    "name-without-terminator": machine(
        resources=[(PRESENT, b""), (PRESENT, b"\0\0\0\0VL60"), (PRESENT, longer(b"\0\0\0\0R", 199))],
        processes=(FILE_NOT_FOUND, FILE_NOT_FOUND)),
    # Code page 932: "表" is 0x95 0x5C; no trail byte of 932 is a quote, but the scan must not
    # take one that follows a lead byte for the closing quote.
    "double-byte-name": machine(options=NT | SCANNED | DOUBLE_BYTE,
                                tail=b'"C:\\\x95\\BOOKS\\TOUR.EXE" a "b c"'),
    "double-byte-lead-before-quote": machine(options=NT | SCANNED | DOUBLE_BYTE,
                                             tail=b'"D:\\\x81"X.EXE" tail'),
    "double-byte-lead-last": machine(options=WINDOWS_95 | SCANNED | DOUBLE_BYTE,
                                     tail=b'"D:\\\xe0'),
    "longest-tail": machine(options=NT | SCANNED, tail=longer(b'"C:\\BOOKS\\TOUR.EXE"  x', 32740)),
    "tail-past-the-limit": machine(tail=longer(b"x", 32741)),
    "registry-unterminated": machine(
        registry=(KEY_OPENS, QUERY_UNTERMINATED, b"C:\\" + b"R" * 120), files=2,
        windows=(WINDOWS_GIVEN, b"C:\\" + b"W" * 120)),
    "registry-value-fills-the-buffer": machine(
        registry=(KEY_OPENS, QUERY_UNTERMINATED, longer(b"C:\\R", 257))),
    "settings-at-the-limit": machine(
        settings=((VALUE_UNTERMINATED, longer(b"C:\\", 300)), (VALUE, b"X" * 127)),
        processes=(FILE_NOT_FOUND,) * 6),
    "caption-without-name": machine(
        own=longer(b"D:\\N", 140), strings=((CAPTION_FORMAT, 1, b"Book %s here"),),
        processes=(PATH_NOT_FOUND,) * 6),
    "no-caption-format": machine(strings=((CAPTION_FORMAT, 0, b""),), windows=(WINDOWS_FAILS, b""),
                                 processes=(ACCESS_DENIED,)),
}


def main():
    write_seeds(sys.argv[1], "launch_fuzz", SEEDS)


if __name__ == "__main__":
    main()
