"""Tests of bookbind upgrade, extract and show on compiled books of older
launchers in other shapes (built by old_launchers/build_old_launchers.py), and
of their refusal of damaged and hostile files.

Usage: bookbind_upgrade_test.py BOOKBIND LAUNCHER.exe OLD_LAUNCHERS_DIR
                                [--windows READ_RESOURCES.exe BOOKBIND.exe]
                                [unittest arguments]
With --windows, each old and upgraded file's resources are read back under Wine
(WINE_RUN) through the system's own resource, string and version calls, and
the Windows binder must upgrade and extract as the host binder does.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import pe_layout
from binder_fixture import run_windows
from pe_layout import string_texts

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "old_launchers"))
from build_old_launchers import ADDED  # noqa: E402
from wine_programs import windows_path  # noqa: E402

BOOKBIND = None
LAUNCHER = None
FIXTURES = None
READ_RESOURCES = None
WINDOWS_BOOKBIND = None
VERSION_KEYS = ["CompanyName", "FileDescription", "FileVersion", "InternalName",
                "OriginalFilename", "ProductName", "ProductVersion", "LegalCopyright"]

RT_ICON, RT_STRING, RT_RCDATA, RT_GROUP_ICON, RT_VERSION = 3, 6, 10, 14, 16
PATH_RESOURCES = ["ZZZVLBSPAWNPATH", "ZZZVLBALTPATH"]


def launcher_string_ids():
    """{macro: id} of every string id in the header the launcher is built from."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "launcher",
                          "resource_ids.h")
    with open(header) as f:
        return {name: int(value)
                for name, value in re.findall(r"^#define (IDS_\w+) (\d+)$", f.read(), re.M)}


# upgrade carries the old file's text of every id the launcher loads.
CARRIED_IDS = set(launcher_string_ids().values())
# Texts this launcher added for refusals of its own, which the older fixtures lack.
ADDED_IDS = {launcher_string_ids()[name] for name in ADDED}


def run_bookbind(*args):
    return subprocess.run([BOOKBIND, *args], capture_output=True, text=True, timeout=60)


def fixture_names():
    with open(os.path.join(FIXTURES, "stamp")) as f:
        return f.read().split()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def of_type(resources, kind):
    return {key: data for key, data in resources.items() if key[0] == kind}


def path_resource(data):
    return struct.unpack_from("<I", data)[0], data[4:].split(b"\0", 1)[0]


class UpgradeCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="bookbind-upgrade-")
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def place(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def upgrade(self, old, name, *options):
        if "--launcher" not in options:
            options = ("--launcher", LAUNCHER, *options)
        result = run_bookbind("upgrade", old, self.path(name), *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def with_every_text_changed(self, fixture):
        """A copy of the fixture whose every string is another one of its
        length: the same text backwards."""
        data = bytearray(read(os.path.join(FIXTURES, fixture + ".exe")))
        pe = pe_layout.load(data)
        strings = next(t for t in pe.DIRECTORY_ENTRY_RESOURCE.entries if t.id == RT_STRING)
        for block in strings.directory.entries:
            for language in block.directory.entries:
                at = pe.get_offset_from_rva(language.data.struct.OffsetToData)
                end = at + language.data.struct.Size
                while at < end:
                    (length,) = struct.unpack_from("<H", data, at)
                    text = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                    data[at + 2:at + 2 + 2 * length] = text[::-1].encode("utf-16-le")
                    at += 2 + 2 * length
        return self.place("OLD.EXE", bytes(data))

    def extract(self, file):
        out = self.path("extracted.book")
        result = run_bookbind("extract", file, out)
        self.assertEqual(result.returncode, 0, result.stderr)
        book = read(out)
        os.remove(out)
        return book


class Upgrade(UpgradeCase):
    def test_every_fixture(self):
        own = pe_layout.resources(pe_layout.load(read(LAUNCHER)), read(LAUNCHER))
        own_texts = {id: text for (id, _), text in string_texts(own).items()}
        for name in fixture_names():
            with self.subTest(name):
                old_path = os.path.join(FIXTURES, name + ".exe")
                old_data = read(old_path)
                book = read(os.path.join(FIXTURES, name + ".book"))
                self.upgrade(old_path, name + ".exe")
                out = read(self.path(name + ".exe"))

                self.assertEqual(self.extract(old_path), book)
                self.assertEqual(self.extract(self.path(name + ".exe")), book)
                pe = pe_layout.load(out)
                self.assertEqual(pe_layout.book_location(pe, out), len(out) - len(book))
                self.assertEqual(pe_layout.sections_end(pe), len(out) - len(book))
                self.assertTrue(pe_layout.checksum_ok(pe))

                old = pe_layout.resources(pe_layout.load(old_data), old_data)
                new = pe_layout.resources(pe, out)
                self.assert_carried(old, new, own_texts)

                self.upgrade(self.path(name + ".exe"), "again.exe")
                self.assertEqual(read(self.path("again.exe")), out,
                                 "upgrading twice differs from upgrading once")

    def assert_carried(self, old, new, own_texts):
        for name in PATH_RESOURCES + ["ZZZVLBFLAGS"]:
            olds = {k[2]: v for k, v in of_type(old, RT_RCDATA).items() if k[1] == name}
            news = {k[2]: v for k, v in of_type(new, RT_RCDATA).items() if k[1] == name}
            self.assertEqual(sorted(news), sorted(olds), name + " languages")
            for language, data in olds.items():
                if name in PATH_RESOURCES:
                    self.assertEqual(path_resource(news[language]), path_resource(data), name)
                else:
                    self.assertEqual(news[language][:len(data)], data, name)
        old_texts = string_texts(old)
        new_texts = string_texts(new)
        languages = {language for (_, language) in old_texts}
        for language in languages:
            for id in CARRIED_IDS:
                expected = old_texts.get((id, language), own_texts.get(id))
                self.assertEqual(new_texts.get((id, language)), expected,
                                 f"string {id}, language {language}")
        self.assertEqual(of_type(new, RT_GROUP_ICON), of_type(old, RT_GROUP_ICON))
        self.assertEqual(of_type(new, RT_ICON), of_type(old, RT_ICON))
        self.assertEqual(of_type(new, RT_VERSION), of_type(old, RT_VERSION))

    def test_which_texts_are_carried(self):
        """Every id of the launcher's header takes the old file's text, and
        upgrade's account and show name exactly those."""
        own = pe_layout.resources(pe_layout.load(read(LAUNCHER)), read(LAUNCHER))
        own_texts = {id: text for (id, _), text in string_texts(own).items()}
        old = self.with_every_text_changed("lld-msvc")
        old_data = read(old)
        old_texts = string_texts(pe_layout.resources(pe_layout.load(old_data), old_data))
        (language,) = {language for (_, language) in old_texts}
        result = self.upgrade(old, "out.exe")
        out = read(self.path("out.exe"))
        new_texts = string_texts(pe_layout.resources(pe_layout.load(out), out))
        for id in sorted(CARRIED_IDS):
            with self.subTest(id):
                self.assertNotEqual(old_texts[id, language], own_texts[id])
                self.assertEqual(new_texts[id, language], old_texts[id, language])
        carried = re.findall(r"^carried: +string (\d+) ", result.stdout, re.M)
        self.assertEqual({int(id) for id in carried}, CARRIED_IDS)
        shown = run_bookbind("show", old, "--launcher", LAUNCHER)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        differing = re.findall(r"^  string (\d+) ", shown.stdout, re.M)
        self.assertEqual({int(id) for id in differing}, CARRIED_IDS)

    def test_translations_are_carried_and_what_is_kept_is_named(self):
        """A book made with this launcher and translated keeps its own words
        for this launcher's texts too; an older one gets this launcher's for
        the texts it lacks, and the account says which, in which language."""
        own = pe_layout.resources(pe_layout.load(read(LAUNCHER)), read(LAUNCHER))
        own_texts = {id: text for (id, _), text in string_texts(own).items()}
        french = os.path.join(FIXTURES, "icon-french.exe")
        old_texts = string_texts(pe_layout.resources(pe_layout.load(read(french)), read(french)))
        result = self.upgrade(french, "french.exe")
        out = read(self.path("french.exe"))
        new_texts = string_texts(pe_layout.resources(pe_layout.load(out), out))
        for id in sorted(ADDED_IDS):
            with self.subTest(id):
                self.assertNotEqual(old_texts[id, 0x040C], own_texts[id])
                self.assertEqual(new_texts[id, 0x040C], old_texts[id, 0x040C])
                self.assertIn(f"carried:     string {id} (language 1036): ", result.stdout)
        self.assertNotIn("kept:", result.stdout)

        german = os.path.join(FIXTURES, "german-1252.exe")
        result = self.upgrade(german, "german.exe")
        out = read(self.path("german.exe"))
        new_texts = string_texts(pe_layout.resources(pe_layout.load(out), out))
        for id in sorted(ADDED_IDS):
            with self.subTest(id):
                self.assertEqual(new_texts[id, 0x0407], own_texts[id])
        ids = ", ".join(str(id) for id in sorted(ADDED_IDS))
        self.assertIn(f"kept:        this launcher's strings {ids} in language 1031 "
                      "(the old file lacks them)\n", result.stdout)

    def test_launcher_beside_the_binder_by_default(self):
        old = os.path.join(FIXTURES, "reordered.exe")
        beside = os.path.join(os.path.dirname(BOOKBIND), "..", "launcher", "booklaunch.exe")
        result = run_bookbind("upgrade", old, self.path("default.exe"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.upgrade(old, "named.exe", "--launcher", beside)
        self.assertEqual(read(self.path("default.exe")), read(self.path("named.exe")))

    def test_options_override_the_carried(self):
        old = os.path.join(FIXTURES, "german-1252.exe")
        self.upgrade(old, "out.exe", "--program", "NEUES\\RT", "--launcher-drive",
                     "--version", "7.6.5.4", "--company", "Neuer Verlag")
        out = read(self.path("out.exe"))
        pe = pe_layout.load(out)
        self.assertEqual(pe_layout.path_resource(pe, out, "ZZZVLBSPAWNPATH")[:2],
                         (1, b"NEUES\\RT"))
        self.assertEqual(pe_layout.path_resource(pe, out, "ZZZVLBALTPATH")[:2],
                         (1, b"BUCHRT32"))
        file_version, _, texts = pe_layout.version_info(pe)
        self.assertEqual(file_version, (7, 6, 5, 4))
        self.assertEqual(texts["CompanyName"], "Neuer Verlag")
        # With an identity option the book names its own file.
        self.assertEqual((texts["InternalName"], texts["OriginalFilename"]), ("out", "out.exe"))
        self.assertEqual(string_texts(pe_layout.resources(pe, out))[5, 0x0407], "BUCHRT")

    def test_account_of_what_was_carried(self):
        cases = [
            ("german-1252", ['string 5 (language 1031): "BUCHRT"',
                             'ZZZVLBSPAWNPATH (language 1031): name "BUCHRT"']),
            ("icon-french", ["group icon 101", "3 icon images", "040C04E4 040904E4",
                             "not carried: resource type 10, NOTES"]),
            ("signed", ["removed:     certificate table (248 bytes",
                        "not carried: 32 bytes after the certificate table"]),
        ]
        for name, lines in cases:
            with self.subTest(name):
                result = self.upgrade(os.path.join(FIXTURES, name + ".exe"), "out.exe")
                for line in lines:
                    self.assertIn(line, result.stdout)

    def test_show_tells_what_upgrade_carries(self):
        cases = [
            ("german-1252", ['string 5 (language 1031):', '"BUCHRT"',
                             'string 102 (language 1031):']),
            ("signed", ["certificate table: 248 bytes at offset",
                        "after the certificate table: 32 bytes"]),
            ("reordered", ["strings:           as this launcher's"]),
        ]
        for name, lines in cases:
            with self.subTest(name):
                result = run_bookbind("show", os.path.join(FIXTURES, name + ".exe"),
                                      "--launcher", LAUNCHER)
                self.assertEqual(result.returncode, 0, result.stderr)
                for line in lines:
                    self.assertIn(line, result.stdout)


class Refusals(UpgradeCase):
    """Damaged and hostile files: each refused with its name and reason, and
    nothing written."""

    def edits(self, data):
        pe = pe_layout.load(data)
        root = pe.DIRECTORY_ENTRY_RESOURCE
        root_at = root.struct.get_file_offset()
        first_type = root.entries[0]
        first_leaf = first_type.directory.entries[0].directory.entries[0].data.struct
        (book_at, _), = pe_layout.rcdata(pe, "ZZZVLBBOOKLOC")
        (spawn_at, spawn_size), = pe_layout.rcdata(pe, "ZZZVLBSPAWNPATH")
        location = pe_layout.book_location(pe, data)
        rsrc = next(s for s in pe.sections if s.Name.startswith(b".rsrc"))
        optional = pe.OPTIONAL_HEADER.get_file_offset()
        coff = pe.FILE_HEADER.get_file_offset()
        strings = next(t for t in root.entries if t.id == RT_STRING)
        string_leaf = strings.directory.entries[0].directory.entries[0].data.struct
        string_at = pe.get_offset_from_rva(string_leaf.OffsetToData)
        version = next(t for t in root.entries if t.id == RT_VERSION)
        version_leaf = version.directory.entries[0].directory.entries[0].data.struct
        version_at = pe.get_offset_from_rva(version_leaf.OffsetToData)
        certificate = pe.OPTIONAL_HEADER.DATA_DIRECTORY[4].get_file_offset()

        def put(offset, fmt, *values):
            def edit(d):
                struct.pack_into(fmt, d, offset, *values)
                return d
            return edit

        return [
            # name, edit of the file's bytes, reason
            ("empty file", lambda d: b"", "no MZ header"),
            ("no PE at all", lambda d: b"plain text, not a program\n" * 40, "no MZ header"),
            ("cut in the headers", lambda d: d[:0x100], "runs past the end of the file"),
            ("cut in the sections", lambda d: d[:rsrc.PointerToRawData + 16],
             "a section runs past the end of the file"),
            ("PE32+", put(optional, "<H", 0x20B), "64-bit (PE32+)"),
            ("a DLL", put(coff + 18, "<H", pe.FILE_HEADER.Characteristics | 0x2000),
             "it is a DLL"),
            ("directory loops to the root", put(first_type.struct.get_file_offset() + 4, "<I",
                                                0x80000000), "resource directory is damaged"),
            ("entry counts overflow", put(root_at + 14, "<H", 0xFFFF),
             "resource directory is damaged"),
            ("data outside the file", put(first_leaf.get_file_offset(), "<I", 0x7FFFF000),
             "outside the file's sections"),
            ("data size overflows", put(first_leaf.get_file_offset() + 4, "<I", 0xFFFFFFF8),
             "outside the file's sections"),
            ("packed: resources beyond the raw data",
             put(rsrc.get_file_offset() + 16, "<I", 0x200), "resources cannot be read"),
            ("no book location", lambda d: d.replace("ZZZVLBBOOKLOC".encode("utf-16-le"),
                                                     "ZZZVLBBOOKLOX".encode("utf-16-le")),
             "no ZZZVLBBOOKLOC"),
            ("book location in the headers", put(book_at, "<I", 0x40), "inside the launcher"),
            ("book location in the sections", put(book_at, "<I", location - 0x100),
             "inside the launcher"),
            ("book location past the end", put(book_at, "<I", len(data) + 1),
             "past the end of the file"),
            ("empty book", lambda d: d[:location], "carries no book"),
            ("certificate table inside the launcher", put(certificate, "<II", 0x200, 0x100),
             "does not lie after the book"),
            ("certificate table past the end", put(certificate, "<II", location, len(data)),
             "does not lie after the book"),
            ("program name without its end",
             lambda d: d[:spawn_at + 4] + b"A" * (spawn_size - 4) + d[spawn_at + spawn_size:],
             "ZZZVLBSPAWNPATH (language 1033) holds no program name"),
            ("string longer than its block", put(string_at + 2, "<H", 0xFFFF),
             "string table block 1 (language 1033) is damaged"),
            ("version block longer than its data", put(version_at, "<H", 0xFFFF),
             "version resource (language 1033) is damaged"),
        ]

    def test_hostile_old_files(self):
        data = bytearray(read(os.path.join(FIXTURES, "lld-msvc.exe")))
        for name, edit, reason in self.edits(bytes(data)):
            with self.subTest(name):
                old = self.place("OLD.EXE", bytes(edit(bytearray(data))))
                result = run_bookbind("upgrade", old, self.path("out.exe"),
                                      "--launcher", LAUNCHER)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(old + ": ", result.stderr)
                self.assertIn(reason, result.stderr)
                self.assertEqual(sorted(os.listdir(self.dir)), ["OLD.EXE"])

    def test_extract_refuses_a_file_without_book(self):
        result = run_bookbind("extract", LAUNCHER, self.path("out.book"))
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("carries no book", result.stderr)
        self.assertEqual(os.listdir(self.dir), [])


class ReadBack(UpgradeCase):
    """Windows reads the upgraded file's launcher resources, icon and version
    exactly as it reads the old file's."""

    def read_back(self, path, folder):
        os.makedirs(folder)
        result = run_windows(READ_RESOURCES, windows_path(path), windows_path(folder),
                             *VERSION_KEYS)
        self.assertEqual(result.returncode, 0, result.stderr)
        images = {name: read(os.path.join(folder, name)) for name in os.listdir(folder)}
        return result.stdout.splitlines(), images

    def test_system_reads_what_was_carried(self):
        for name in fixture_names():
            with self.subTest(name):
                old = os.path.join(FIXTURES, name + ".exe")
                self.upgrade(old, name + ".exe")
                old_lines, old_images = self.read_back(old, self.path(name + "-old"))
                new_lines, new_images = self.read_back(self.path(name + ".exe"),
                                                       self.path(name + "-new"))
                self.assertEqual(new_lines, old_lines)
                self.assertEqual(new_images, old_images)
                for nothing in ["string 5 none", "rcdata ZZZVLBSPAWNPATH none", "group none 0",
                                "fixed none"]:
                    self.assertNotIn(nothing, new_lines)


class WindowsBinder(UpgradeCase):
    def test_same_bytes_as_the_host_binder(self):
        for name in fixture_names():
            with self.subTest(name):
                old = os.path.join(FIXTURES, name + ".exe")
                self.upgrade(old, "host.exe")
                result = run_windows(WINDOWS_BOOKBIND, "upgrade", windows_path(old),
                                     windows_path(self.path("win.exe")), "--launcher",
                                     windows_path(LAUNCHER), encoding="cp1252")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(read(self.path("win.exe")), read(self.path("host.exe")))
                result = run_windows(WINDOWS_BOOKBIND, "extract", windows_path(old),
                                     windows_path(self.path("win.book")))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(read(self.path("win.book")),
                                 read(os.path.join(FIXTURES, name + ".book")))


if __name__ == "__main__":
    BOOKBIND, LAUNCHER, FIXTURES = sys.argv[1:4]
    rest = sys.argv[4:]
    if rest[:1] == ["--windows"]:
        READ_RESOURCES, WINDOWS_BOOKBIND = rest[1:3]
        rest = rest[3:] or ["ReadBack", "WindowsBinder"]
    else:
        del ReadBack, WindowsBinder
    unittest.main(argv=[sys.argv[0], *rest])
