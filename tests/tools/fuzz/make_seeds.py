#!/usr/bin/python3
"""Writes the fuzz targets' seed inputs: small valid files this project's own
build makes, and hand-made edge cases.

usage: make_seeds.py BOOKBIND BOOKLAUNCH.exe OUTPUT [TWIN64.exe]

TWIN64.exe, the launcher's 64-bit twin (build/win64/launcher/booklaunch.exe),
adds books bound to it to the inputs of compiled_book_fuzz, which reads them
as show and extract do. OUTPUT gets one folder per target; merge each into the saved corpus with
`TARGET -merge=1 corpus/TARGET OUTPUT/TARGET`.
"""
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

import pefile

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import icon_files  # noqa: E402
from old_launchers.build_old_launchers import signed  # noqa: E402


def resource_data(exe, type_id):
    pe = pefile.PE(data=exe)
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == type_id:
            data = entry.directory.entries[0].directory.entries[0].data.struct
            return pe.get_data(data.OffsetToData, data.Size)
    raise SystemExit(f"no resource of type {type_id}")


def small_launcher(bookbind, launcher, folder):
    """The launcher with a 16x16 icon and without the raw data of the sections
    the readers never look into, finished again: a few kilobytes, which the
    fuzzer mutates and runs several times faster than the launcher as built."""
    icon = folder / "book.ico"
    icon.write_bytes(icon_files.ico([(16, 16, 16, 1, 4, icon_files.bitmap(16, 4, 1))]))
    book = folder / "book.vlb"
    book.write_bytes(b"-")
    bound = folder / "bound.exe"
    subprocess.run([bookbind, "bind", str(launcher), str(book), str(bound), "--icon", str(icon)],
                   check=True)
    pe = pefile.PE(str(bound))
    directories = pe.OPTIONAL_HEADER.DATA_DIRECTORY
    kept = {directories[2].VirtualAddress, directories[5].VirtualAddress}
    data = bytearray(pe.__data__[:pe.OPTIONAL_HEADER.SizeOfHeaders])
    for section in pe.sections:
        raw = pe.__data__[section.PointerToRawData:section.PointerToRawData + section.SizeOfRawData]
        section.PointerToRawData = len(data) if section.VirtualAddress in kept else 0
        if section.VirtualAddress in kept:
            data += raw
        else:
            section.SizeOfRawData = 0
        header = section.__pack__()
        data[section.get_file_offset():section.get_file_offset() + len(header)] = header
    small = folder / "small.exe"
    small.write_bytes(bytes(data))
    subprocess.run([bookbind, "finish", str(small)], check=True)
    return small


def bound_books(bookbind, launcher, folder):
    """A small launcher, and books bound to it with and without their own identity."""
    small = small_launcher(bookbind, launcher, folder)
    icon = folder / "book.ico"
    book = folder / "book.vlb"
    book.write_bytes(b"VLB book\r\n")
    books = {"launcher.exe": small.read_bytes()}
    for name, options in [("plain.exe", []),
                          ("identity.exe", ["--icon", str(icon), "--product", "Tour",
                                            "--version", "1.2.3.4", "--program", "RUN.EXE"])]:
        subprocess.run([bookbind, "bind", str(small), str(book), str(folder / name)] + options,
                       check=True)
        books[name] = (folder / name).read_bytes()
    return books


def main():
    bookbind, launcher, output = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    twins = {}
    with tempfile.TemporaryDirectory() as temporary:
        books = bound_books(bookbind, launcher, Path(temporary))
        if len(sys.argv) > 4:
            twin_folder = Path(temporary) / "twin"
            twin_folder.mkdir()
            twins = {"twin64-" + name: data
                     for name, data in bound_books(bookbind, Path(sys.argv[4]), twin_folder).items()}
    built = books["launcher.exe"]
    pe_edges = {
        "mz-only": b"MZ" + bytes(62),
        "pe-header-only": b"MZ" + bytes(58) + struct.pack("<I", 64) + b"PE\0\0" + bytes(20),
    }
    version = resource_data(built, 16)
    icons = {
        "drawn.ico": icon_files.drawn_icon(),
        "one-image.ico": icon_files.ico([(16, 16, 16, 1, 4, icon_files.bitmap(16, 4, 1))]),
        "png.ico": icon_files.ico([(0, 0, 0, 1, 32, b"\x89PNG\r\n\x1a\n" + bytes(32))]),
        "no-images.ico": struct.pack("<HHH", 0, 1, 0),
        "outside.ico": struct.pack("<HHHBBBBHHII", 0, 1, 1, 16, 16, 0, 0, 1, 4, 1000, 22),
        "group": resource_data(built, 14),
    }
    corpora = {
        "pe_resources_fuzz": {**books, **pe_edges},
        "book_location_fuzz": {**books, **pe_edges, "cut.exe": built[:len(built) // 2]},
        "compiled_book_fuzz": {**books, **twins, **pe_edges, "cut.exe": built[:len(built) // 2],
                               "signed.exe": bytes(signed(bytearray(books["plain.exe"])))},
        "icon_file_fuzz": icons,
        "version_block_fuzz": {
            "launcher": version,
            "no-fixed-part": struct.pack("<HHH", 32, 0, 0) + "VS_VERSION_INFO\0".encode("utf-16-le")[:26],
            "root-only": struct.pack("<HHH", 6, 0, 0),
        },
    }
    for target, files in corpora.items():
        folder = output / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in files.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
