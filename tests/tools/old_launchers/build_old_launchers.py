"""Builds compiled books of "older launchers": the launcher's own sources linked
in other shapes, by other toolchains and with other resource scripts, each with
its book appended at the offset its ZZZVLBBOOKLOC records, as books made long
ago would be. Nothing here is committed as a binary; the build makes them.

Usage: build_old_launchers.py SOURCE_DIR OUTPUT_DIR COMPILE_FLAGS LINK_FLAGS
COMPILE_FLAGS and LINK_FLAGS are the build's own lists (separated by ";") of the
flags the launcher is compiled and linked with (cmake/compile_flags.cmake).

Writes OUTPUT_DIR/NAME.exe and OUTPUT_DIR/NAME.book (the book it carries) for
each fixture, OUTPUT_DIR/booklaunch.exe (this launcher, 32-bit and finished,
for the trees whose own launcher is a 64-bit twin) and OUTPUT_DIR/stamp, the
fixtures' names, when all are there.
"""

import os
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import icon_files  # noqa: E402
import pe_layout  # noqa: E402

MINGW = "i686-w64-mingw32"
# The launcher's flags (from the command line), each fixture built for size.
COMPILE_FLAGS = ["-Os"]
LINK_FLAGS = []
SYSTEM_LIBS = ["kernel32", "user32", "advapi32"]

# German texts for the launcher's ids, in code page 1252, and another runtime.
GERMAN = {
    "IDS_CAPTION_FORMAT": "%s Startsystem",
    "IDS_RUNTIME_SECTION": "Registrierte Programme",
    "IDS_RUNTIME_KEY": "BUCHRT",
    "IDS_LOAD_INFO_SECTION": "Ladeinformation für Bücher",
    "IDS_LAUNCH_FILE_NOT_FOUND": "Dieses Buch benötigt das Laufzeitsystem »BUCHRT«.  "
                                 "Bitte prüfen Sie die Installation.",
    "IDS_LAUNCH_PATH_NOT_FOUND": "Dieses Buch benötigt das Autoren- oder Laufzeitsystem.\\r\\n"
                                 "Bitte prüfen Sie die Installation.",
    "IDS_LAUNCH_ACCESS_DENIED": "Zugriff verweigert beim Start der Laufzeit.",
    "IDS_CORRUPT_RESOURCE": "Ressource ist beschädigt.",
}


# Texts this launcher added for refusals of its own, which older launchers lack.
ADDED = ["IDS_LAUNCH_COMMAND_TOO_LONG", "IDS_UNSPELLABLE_FOLDER", "IDS_FOLDER_PATH_TOO_LONG"]

# French texts for a book made with this launcher and translated, its own refusals included.
FRENCH = {
    "IDS_CAPTION_FORMAT": "%s - D\u00e9marrage",
    "IDS_LAUNCH_FILE_NOT_FOUND": "Ce livre a besoin du syst\u00e8me d'ex\u00e9cution Vellora.  "
                                 "V\u00e9rifiez son installation.",
    "IDS_LAUNCH_COMMAND_TOO_LONG": "Les arguments sont trop longs pour le syst\u00e8me "
                                   "d'ex\u00e9cution Vellora.",
    "IDS_UNSPELLABLE_FOLDER": "Le nom du dossier de ce livre ne peut pas \u00eatre transmis au "
                              "syst\u00e8me d'ex\u00e9cution Vellora.\\r\\nD\u00e9placez le livre "
                              "dans un dossier au nom en lettres simples, comme C:\\\\Livres.",
    "IDS_FOLDER_PATH_TOO_LONG": "Le chemin du dossier de ce livre est trop long pour le "
                                "syst\u00e8me d'ex\u00e9cution Vellora.\\r\\nD\u00e9placez le "
                                "livre dans un dossier au chemin plus court, comme C:\\\\Livres.",
}


def run(*command, cwd=None):
    subprocess.run(command, check=True, cwd=cwd, timeout=300)


def rc_variant(source_dir, work, name, edit, encoding="ascii"):
    """A copy of the launcher's resource script after `edit`."""
    with open(os.path.join(source_dir, "launcher", "booklaunch.rc"), encoding="ascii") as f:
        text = edit(f.read())
    path = os.path.join(work, name + ".rc")
    with open(path, "w", encoding=encoding, newline="\n") as f:
        f.write(text)
    return path


def set_string(text, macro, value):
    pattern = re.compile(r'^(\s+%s )".*"$' % macro, re.M)
    text, count = pattern.subn(lambda m: m.group(1) + '"' + value + '"', text)
    assert count == 1, macro
    return text


def remove_string(text, macro):
    text, count = re.subn(r'^\s+%s ".*"\n' % macro, "", text, flags=re.M)
    assert count == 1, macro
    return text


def german(text):
    """An older launcher in German: without the texts this launcher added."""
    text = text.replace("LANGUAGE 0x09, 0x01", "LANGUAGE 0x07, 0x01")
    text = text.replace('"VL60\\0"', '"BUCHRT\\0"').replace('"VL60RUN\\0"', '"BUCHRT32\\0"')
    for macro, value in GERMAN.items():
        text = set_string(text, macro, value)
    for macro in ADDED:
        text = remove_string(text, macro)
    return text


def french_identity(text):
    """A numbered icon group of other sizes, a version block in French with a
    second, English table, a resource type the launcher does not use, and the
    string table in French, this launcher's own texts among them."""
    text = text.replace("STRINGTABLE\n", "LANGUAGE 0x0C, 0x01\nSTRINGTABLE\n", 1)
    for macro, value in FRENCH.items():
        text = set_string(text, macro, value)
    text, count = re.subn(r"^MYICON 14 .*\n(?:\d 3 .*\n)+", '101 ICON "book.ico"\n', text,
                         flags=re.M)
    assert count == 1
    start = text.index("1 VERSIONINFO")
    text = text[:start] + """LANGUAGE 0x0C, 0x01
1 VERSIONINFO
FILEVERSION 3, 1, 4, 15
PRODUCTVERSION 3, 1, 0, 0
FILEFLAGSMASK 0x3F
FILEFLAGS 0
FILEOS VOS__WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE 0
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040C04E4"
        BEGIN
            VALUE "CompanyName", "Editions du Vieux Port"
            VALUE "FileDescription", "Visite de l'abbaye"
            VALUE "FileVersion", "3.1.4.15"
            VALUE "InternalName", "VL60"
            VALUE "OriginalFilename", "ABBAYE.EXE"
            VALUE "ProductName", "Visite de l'abbaye"
            VALUE "ProductVersion", "3.1"
        END
        BLOCK "040904E4"
        BEGIN
            VALUE "CompanyName", "Old Harbour Press"
            VALUE "FileDescription", "A tour of the abbey"
            VALUE "ProductName", "Abbey tour"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x040C, 0x04E4, 0x0409, 0x04E4
    END
END

NOTES RCDATA { "Made with an older authoring system.\\0" }
"""
    return text


def book_icon(work):
    images = []
    for seed, (size, bits) in enumerate([(16, 8), (24, 4), (48, 4)], 11):
        colour_count = 1 << bits if bits < 8 else 0
        images.append((size, size, colour_count, 1, bits, icon_files.bitmap(size, bits, seed)))
    with open(os.path.join(work, "book.ico"), "wb") as f:
        f.write(icon_files.ico(images))


def launcher_sources(source_dir):
    """Every source of the launcher, by name without extension."""
    folder = os.path.join(source_dir, "launcher")
    return sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".cpp"))


def gnu_objects(source_dir, work):
    objects = []
    for name in launcher_sources(source_dir):
        out = os.path.join(work, name + ".o")
        run(MINGW + "-g++", *COMPILE_FLAGS, "-I", os.path.join(source_dir, "launcher"), "-c",
            os.path.join(source_dir, "launcher", name + ".cpp"), "-o", out)
        objects.append(out)
    return objects


def windres(source_dir, work, rc, code_page=None):
    out = rc[:-3] + ".res.o"
    extra = ["-c", str(code_page)] if code_page else []
    run(MINGW + "-windres", *extra, "-I", os.path.join(source_dir, "launcher"), "-I", work,
        "-I", os.path.join(work, "icons"), rc, "-o", out)
    return out


def gnu_link(objects, resources, out, *options):
    run(MINGW + "-g++", "-mwindows", *LINK_FLAGS, "-Wl,-e,_LauncherEntry@0", *options, *objects,
        resources, "-o", out, *["-l" + lib for lib in SYSTEM_LIBS])


def reordered_script(work):
    """GNU ld's own script with the resources moved in front of the data."""
    verbose = subprocess.run([MINGW + "-ld", "--verbose"], check=True, capture_output=True,
                             text=True).stdout
    script = verbose.split("=" * 50)[1]
    script = script[script.index("\n") + 1:]
    rsrc = re.search(r"  \.rsrc BLOCK.*?\n  }\n", script, re.S).group(0)
    script = script.replace(rsrc, "")
    script = script.replace("  .data BLOCK", rsrc + "  .data BLOCK", 1)
    path = os.path.join(work, "reordered.x")
    with open(path, "w") as f:
        f.write(script)
    return path


def lld_link(source_dir, work, out):
    """clang for MinGW's headers, llvm-rc and lld-link in its MSVC-style mode."""
    objects = []
    for name in launcher_sources(source_dir):
        obj = os.path.join(work, name + ".clang.o")
        run("clang", "--target=" + MINGW, *COMPILE_FLAGS, "-I", os.path.join(source_dir, "launcher"),
            "-c", os.path.join(source_dir, "launcher", name + ".cpp"), "-o", obj)
        objects.append(obj)
    res = os.path.join(work, "lld.res")
    run("llvm-rc", "/I", os.path.join(source_dir, "launcher"), "/I", os.path.join(work, "icons"),
        "/I", "/usr/%s/include" % MINGW, "/D", "RC_INVOKED", "/FO", res,
        # Without "--" llvm-rc reads a path such as /check/... as its /C option.
        "--", os.path.join(source_dir, "launcher", "booklaunch.rc"))
    libs = ["/usr/%s/lib/lib%s.a" % (MINGW, lib) for lib in SYSTEM_LIBS]
    run("lld-link", "/nologo", "/safeseh:no", "/subsystem:windows,4.0", "/entry:LauncherEntry",
        "/nodefaultlib", "/stack:5120,4096", "/heap:4096,4096", "/out:" + out, *objects, res,
        *libs)


def book_bytes(seed, length):
    return bytes((i * 7 + seed * 13 + (i >> 8)) % 256 for i in range(length))


def append_book(path, book):
    """Records the file's length as the book location and appends the book."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    pe = pe_layout.load(data)
    end = pe_layout.sections_end(pe)
    del data[end:]
    (offset, _), = pe_layout.rcdata(pe, "ZZZVLBBOOKLOC")
    data[offset:offset + 4] = struct.pack("<I", end)
    data += book
    return data


def signed(data):
    """A certificate table of its own after the book (the shape of one, not a
    real signature), and some bytes after that."""
    pe = pe_layout.load(data)
    data += b"\0" * (-len(data) % 8)
    offset = len(data)
    body = b"not a real certificate, only its table's shape " * 5
    table = struct.pack("<IHH", 8 + len(body), 0x0200, 0x0002) + body
    table += b"\0" * (-len(table) % 8)
    entry = pe.OPTIONAL_HEADER.DATA_DIRECTORY[4].get_file_offset()
    data[entry:entry + 8] = struct.pack("<II", offset, len(table))
    return data + table + b"TRAILING" * 4


def main(source_dir, out_dir):
    work = os.path.join(out_dir, "work")
    os.makedirs(os.path.join(work, "icons"), exist_ok=True)
    run("/usr/bin/python3", os.path.join(source_dir, "scripts", "make-icons.py"),
        os.path.join(work, "icons"))
    book_icon(work)
    objects = gnu_objects(source_dir, work)
    plain_res = windres(source_dir, work, rc_variant(source_dir, work, "plain", lambda t: t))

    built = {}
    out = os.path.join(work, "reordered.exe")
    gnu_link(objects, plain_res, out, "-Wl,-T," + reordered_script(work),
             "-Wl,--file-alignment,0x1000", "-Wl,--disable-reloc-section")
    built["reordered"] = out
    out = os.path.join(work, "lld-msvc.exe")
    lld_link(source_dir, work, out)
    built["lld-msvc"] = out
    out = os.path.join(work, "german-1252.exe")
    gnu_link(objects, windres(source_dir, work,
                              rc_variant(source_dir, work, "german", german, "cp1252"), 1252),
             out)
    built["german-1252"] = out
    out = os.path.join(work, "icon-french.exe")
    gnu_link(objects, windres(source_dir, work,
                              rc_variant(source_dir, work, "french", french_identity, "cp1252"),
                              1252), out)
    built["icon-french"] = out
    out = os.path.join(work, "signed.exe")
    gnu_link(objects, plain_res, out)
    built["signed"] = out

    with open(os.path.join(out_dir, "booklaunch.exe"), "wb") as f:
        f.write(append_book(built["signed"], b""))
    for seed, (name, path) in enumerate(sorted(built.items()), 1):
        # A signer pads the file to 8 bytes before its table: the signed book needs none.
        book = book_bytes(seed, (3000 + 1777 * seed) // 8 * 8)
        data = append_book(path, book)
        if name == "signed":
            data = signed(data)
        with open(os.path.join(out_dir, name + ".exe"), "wb") as f:
            f.write(data)
        with open(os.path.join(out_dir, name + ".book"), "wb") as f:
            f.write(book)
    with open(os.path.join(out_dir, "stamp"), "w") as f:
        f.write("\n".join(sorted(built)) + "\n")


if __name__ == "__main__":
    COMPILE_FLAGS += sys.argv[3].split(";")
    LINK_FLAGS += sys.argv[4].split(";")
    main(*sys.argv[1:3])
