"""Tests of the binder's icon and version options against the built launcher.

Usage: bookbind_identity_test.py BOOKBIND LAUNCHER.exe
                                 [--windows BOOKBIND.exe READ_RESOURCES.exe] [unittest arguments]
Without --windows the host binder is tested; with it, the copies are read back
under Wine (WINE_RUN) through Windows's own resource and version calls, and the
Windows binder is compared with the host binder.
"""

import os
import struct
import sys
import unittest

import binder_fixture
import icon_files
import pe_layout
from binder_fixture import BinderCase, run_bookbind, run_windows, run_windows_bookbind

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from wine_programs import windows_path  # noqa: E402

READ_RESOURCES = None

RT_ICON, RT_GROUP_ICON, RT_RCDATA, RT_VERSION = 3, 14, 10, 16
LANGUAGE = 1033
BOOK_LOCATION = (RT_RCDATA, "ZZZVLBBOOKLOC", LANGUAGE)

VERSION_OPTIONS = ["--product", "Tour of the Abbey", "--company", "Ära Press & Söhne",
                   "--description", "A guided tour, narrated", "--version", "2.1.0.17"]
VERSION = (2, 1, 0, 17)
TEXTS = {"ProductName": "Tour of the Abbey", "CompanyName": "Ära Press & Söhne",
         "FileDescription": "A guided tour, narrated", "FileVersion": "2.1.0.17",
         "ProductVersion": "2.1.0.17"}
# With any identity option the copy names its own file (tour.exe), not the runtime's.
OWN_NAMES = {"InternalName": "tour", "OriginalFilename": "tour.exe"}


def align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def group_entries(group):
    """(width, height, colour count, planes, bits, bytes, id) of a group icon resource."""
    _, _, count = struct.unpack_from("<HHH", group)
    return [struct.unpack_from("<BBBxHHIH", group, 6 + 14 * i) for i in range(count)]


def colours(bits):
    return f"{1 << bits} colours" if bits <= 8 else f"{bits}-bit colour"


class IdentityCase(BinderCase):
    def setUp(self):
        super().setUp()
        self.icon = self.place("book.ico", icon_files.drawn_icon())

    def bind(self, *options):
        result = run_bookbind("bind", self.launcher, self.book, self.path("tour.exe"), *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return self.read(self.path("tour.exe"))

    def expected_icon(self, ico):
        """The group entries and images a copy bound with this icon file holds."""
        return [((w, h, colour_count, planes, bits, size, number), data)
                for number, (w, h, colour_count, planes, bits, size, data)
                in enumerate(icon_files.entries(ico), 1)]

    def launcher_icon(self):
        """The launcher's own group entries and images."""
        data = self.read(self.launcher)
        found = pe_layout.resources(pe_layout.load(data), data)
        group = found[(RT_GROUP_ICON, "MYICON", LANGUAGE)]
        return [(entry, found[(RT_ICON, entry[6], LANGUAGE)]) for entry in group_entries(group)]

    def launcher_version(self):
        return pe_layout.version_info(pe_layout.load(self.read(self.launcher)))


class Bind(IdentityCase):
    def assert_headers_rebuilt(self, launcher, out):
        """Of the launcher's headers only the fields that follow the resource
        section's size differ, and they are right; every other section's bytes
        are the launcher's, wherever they now lie."""
        length = pe_layout.book_location(pe_layout.load(out), out)
        copy = pe_layout.load(out[:length])
        self.assertEqual(copy.get_warnings(), [])
        self.assertEqual(pe_layout.sections_end(copy), length)
        self.assertEqual(out[length:], self.read(self.book))
        self.assertTrue(pe_layout.checksum_ok(pe_layout.load(out)), "wrong header checksum")

        old = pe_layout.load(launcher)
        expected = pe_layout.load(launcher)
        header = expected.OPTIONAL_HEADER
        directories = header.DATA_DIRECTORY
        index = next(i for i, s in enumerate(expected.sections)
                     if s.VirtualAddress == directories[2].VirtualAddress)
        resources = expected.sections[index]
        size = copy.OPTIONAL_HEADER.DATA_DIRECTORY[2].Size
        raw_size = align(size, header.FileAlignment)
        header.SizeOfInitializedData += raw_size - resources.SizeOfRawData
        directories[2].Size = resources.Misc_VirtualSize = size
        resources.SizeOfRawData = raw_size
        address = align(resources.VirtualAddress + size, header.SectionAlignment)
        raw = resources.PointerToRawData + raw_size
        for section in expected.sections[index + 1:]:
            if section.contains_rva(directories[5].VirtualAddress):
                directories[5].VirtualAddress += address - section.VirtualAddress
            section.VirtualAddress, section.PointerToRawData = address, raw
            address = align(address + section.Misc_VirtualSize, header.SectionAlignment)
            raw += section.SizeOfRawData
        header.SizeOfImage = max(align(s.VirtualAddress + s.Misc_VirtualSize, header.SectionAlignment)
                                 for s in expected.sections)
        header.CheckSum = copy.OPTIONAL_HEADER.CheckSum
        headers = header.SizeOfHeaders
        self.assertEqual(out[:headers], bytes(expected.write()[:headers]))
        for number, (before, after) in enumerate(zip(old.sections, copy.sections)):
            if number != index:
                self.assertEqual(after.get_data(), before.get_data(), before.Name)

    def assert_resources(self, launcher, out, icon, version):
        """The copy holds `icon` ((entry, image) pairs; None: the launcher's own)
        and `version` ((file, product, texts)); its other resources are the
        launcher's, the book location aside."""
        length = pe_layout.book_location(pe_layout.load(out), out)
        copy = pe_layout.load(out[:length])
        before = pe_layout.resources(pe_layout.load(launcher), launcher)
        after = pe_layout.resources(copy, out)
        before[BOOK_LOCATION] = length.to_bytes(4, "little") + before[BOOK_LOCATION][4:]
        changed = {RT_VERSION}
        if icon is not None:
            changed |= {RT_ICON, RT_GROUP_ICON}
            images = {k: v for k, v in after.items() if k[0] == RT_ICON}
            groups = {k: v for k, v in after.items() if k[0] == RT_GROUP_ICON}
            self.assertEqual(list(groups), [(RT_GROUP_ICON, "MYICON", LANGUAGE)])
            self.assertEqual(group_entries(*groups.values()), [entry for entry, _ in icon])
            self.assertEqual(images,
                             {(RT_ICON, entry[6], LANGUAGE): image for entry, image in icon})
        self.assertEqual(pe_layout.version_info(copy), version)
        self.assertEqual({k: v for k, v in after.items() if k[0] not in changed},
                         {k: v for k, v in before.items() if k[0] not in changed})

    def test_copy_carries_icon_and_version(self):
        magick = self.path("magick.ico")
        icon_files.magick_icon(magick)
        drawn = self.read(self.icon)
        file_version, product_version, texts = self.launcher_version()
        cases = [
            # name, options, icon images, version numbers and texts
            ("drawn icon and every version option", ["--icon", self.icon, *VERSION_OPTIONS],
             self.expected_icon(drawn), (VERSION, VERSION, {**texts, **TEXTS, **OWN_NAMES})),
            ("ImageMagick's icon", ["--icon", magick], self.expected_icon(self.read(magick)),
             (file_version, product_version, {**texts, **OWN_NAMES})),
            ("version only", VERSION_OPTIONS, None,
             (VERSION, VERSION, {**texts, **TEXTS, **OWN_NAMES})),
            ("one text", ["--company", "Abbey Books"], None,
             (file_version, product_version,
              {**texts, "CompanyName": "Abbey Books", **OWN_NAMES})),
            ("a long text", ["--company", "x" * 3000], None,
             (file_version, product_version, {**texts, "CompanyName": "x" * 3000, **OWN_NAMES})),
            ("copyright", ["--copyright", "© 2027 Abbey Books"], None,
             (file_version, product_version,
              {**texts, "LegalCopyright": "© 2027 Abbey Books", **OWN_NAMES})),
        ]
        launcher = self.read(self.launcher)
        for name, options, icon, version in cases:
            with self.subTest(name):
                out = self.bind(*options)
                self.assert_headers_rebuilt(launcher, out)
                self.assert_resources(launcher, out, icon, version)
                self.assertEqual(self.read(self.launcher), launcher, "the launcher was changed")
                self.assert_folder_holds("booklaunch.exe", "tour.book", "book.ico", "magick.ico",
                                         "tour.exe")

    def test_text_the_launcher_lacks_is_added(self):
        launcher = self.read(self.launcher)
        key = "ProductName".encode("utf-16-le")
        self.assertEqual(launcher.count(key), 1)
        launcher = launcher.replace(key, "ProductNamX".encode("utf-16-le"))
        self.place("booklaunch.exe", launcher)
        file_version, product_version, texts = self.launcher_version()
        out = self.bind("--product", "Tour of the Abbey")
        self.assert_headers_rebuilt(launcher, out)
        self.assert_resources(launcher, out, None,
                              (file_version, product_version,
                               {**texts, "ProductName": "Tour of the Abbey", **OWN_NAMES}))
        self.assertIn("ProductNamX", texts)

    def test_book_names_its_own_file(self):
        cases = [
            # name, output, options, InternalName, OriginalFilename
            ("two extensions", "My.Tour.EXE", ["--copyright", "(c) Me"], "My.Tour", "My.Tour.EXE"),
            ("no extension", "TOUR", ["--product", "Tour"], "TOUR", "TOUR"),
            ("in a folder", os.path.join("sub", "ABBEY.EXE"), ["--version", "1.0.0.0"], "ABBEY",
             "ABBEY.EXE"),
            ("only the icon", "ICON.EXE", ["--icon", self.icon], "ICON", "ICON.EXE"),
            ("no identity option: the runtime's", "PLAIN.EXE", ["--program", "RT"], "VL60",
             "VL60.EXE"),
        ]
        os.mkdir(self.path("sub"))
        for name, output, options, internal, original in cases:
            with self.subTest(name):
                out = self.path(output)
                result = run_bookbind("bind", self.launcher, self.book, out, *options)
                self.assertEqual(result.returncode, 0, result.stderr)
                data = self.read(out)
                length = pe_layout.book_location(pe_layout.load(data), data)
                _, _, texts = pe_layout.version_info(pe_layout.load(data[:length]))
                self.assertEqual((texts["InternalName"], texts["OriginalFilename"]),
                                 (internal, original))
                shown = run_bookbind("show", out).stdout
                self.assertIn(f'  InternalName     "{internal}"\n', shown)
                self.assertIn(f'  OriginalFilename "{original}"\n', shown)

    def test_text_added_after_a_value_cut_short(self):
        # The text table claims a value longer than the table: its texts read
        # as that value, and the new text written after it must read as a text.
        launcher = bytearray(self.read(self.launcher))
        key = "040904E4\0".encode("utf-16-le")
        self.assertEqual(launcher.count(key), 1)
        struct.pack_into("<H", launcher, launcher.index(key) - 4, 0x7FFF)
        self.place("booklaunch.exe", bytes(launcher))
        self.bind("--product", "Tour of the Abbey")
        shown = run_bookbind("show", self.path("tour.exe")).stdout
        self.assertIn('texts 040904E4:\n  ProductName      "Tour of the Abbey"\n', shown)

    def test_text_beyond_16_bit_characters(self):
        # pefile reads such texts a code unit at a time: the resource itself is checked.
        text = "Abbey \U0001F3F0 tour"
        out = self.bind("--description", text)
        length = pe_layout.book_location(pe_layout.load(out), out)
        version = pe_layout.resources(pe_layout.load(out[:length]), out)[(RT_VERSION, 1, LANGUAGE)]
        self.assertIn("FileDescription\0".encode("utf-16-le"), version)
        self.assertIn((text + "\0").encode("utf-16-le"), version)
        self.assertIn(f'  FileDescription  "{text}"\n',
                      run_bookbind("show", self.path("tour.exe")).stdout)

    def test_path_options_apply_to_rebuilt_copy(self):
        out = self.bind("--icon", self.icon, "--version", "1.0.0.0", "--program", "\\RT\\BOOK",
                        "--alt-program", "ALT", "--launcher-drive")
        length = pe_layout.book_location(pe_layout.load(out), out)
        copy = pe_layout.load(out[:length])
        self.assertEqual(pe_layout.path_resource(copy, out, "ZZZVLBSPAWNPATH"),
                         (1, b"\\RT\\BOOK", 153))
        self.assertEqual(pe_layout.path_resource(copy, out, "ZZZVLBALTPATH"), (1, b"ALT", 156))
        self.assert_headers_rebuilt(self.read(self.launcher), out)

    def test_without_new_options_output_is_as_before(self):
        # What the binder wrote before it knew icons and versions: the launcher,
        # its path resources as the options say, the checksum, then the book.
        launcher, book = self.read(self.launcher), self.read(self.book)
        pe = pe_layout.load(launcher)
        cases = [
            ([], {}),
            (["--program", "\\RT\\MY RUNTIME", "--alt-program", "ALT"],
             {"ZZZVLBSPAWNPATH": (0, b"\\RT\\MY RUNTIME"), "ZZZVLBALTPATH": (0, b"ALT")}),
            (["--launcher-drive"],
             {"ZZZVLBSPAWNPATH": (1, b"VL60"), "ZZZVLBALTPATH": (1, b"VL60RUN")}),
        ]
        for options, paths in cases:
            with self.subTest(options=options):
                expected = bytearray(launcher + book)
                for name, (flags, program) in paths.items():
                    (offset, size), = pe_layout.rcdata(pe, name)
                    expected[offset:offset + size] = (flags.to_bytes(4, "little") +
                                                      program.ljust(size - 4, b"\0"))
                field = pe.OPTIONAL_HEADER.get_file_offset() + 64
                expected[field:field + 4] = pe_layout.checksum(expected).to_bytes(4, "little")
                self.assertEqual(self.bind(*options), bytes(expected))

    def test_refusals_leave_no_output(self):
        good = icon_files.drawn_icon()
        png = self.path("png.ico")
        icon_files.png_icon(png)
        first_offset = 6 + 12

        def patched(at, fmt, value, data=good):
            data = bytearray(data)
            struct.pack_into(fmt, data, at, value)
            return bytes(data)

        cases = [
            # name, icon file content or None for the good one, extra options, message
            ("empty icon file", b"", [], "is truncated"),
            ("header cut short", good[:5], [], "is truncated"),
            ("list of images cut short", good[:6 + 16 * 3], [], "is truncated"),
            ("no images", struct.pack("<HHH", 0, 1, 0), [], "holds no images"),
            ("last image cut short", good[:-1], [],
             f"image {len(icon_files.DRAWN)} of the icon"),
            ("image offset past the end", patched(first_offset, "<I", len(good) + 100), [],
             "image 1 of the icon"),
            ("image size past the end", patched(first_offset - 4, "<I", 0xFFFFFFFF), [],
             "lies outside the file"),
            ("PNG image", self.read(png), [], "is PNG-compressed"),
            ("cursor file", patched(2, "<H", 2), [], "is not an icon file"),
            ("image that is no bitmap", patched(6 + 16 * len(icon_files.DRAWN), "<I", 12), [],
             "image 1 of the icon"),
            ("empty text", None, ["--company", ""], "the CompanyName text is empty"),
            ("empty copyright", None, ["--copyright", ""], "the LegalCopyright text is empty"),
            ("text in Latin-1, not UTF-8", None, ["--product", b"Caf\xe9"], "not valid UTF-8"),
            ("overlong UTF-8", None, ["--product", b"\xc0\xaf"], "not valid UTF-8"),
            ("UTF-8 of a surrogate", None, ["--product", b"\xed\xa0\x80"], "not valid UTF-8"),
            ("UTF-8 cut short", None, ["--product", b"Abbey \xe2\x82"], "not valid UTF-8"),
            ("texts too long for a version resource", None, ["--description", "x" * 40000],
             "the version texts are too long"),
        ]
        for name, content, options, message in cases:
            with self.subTest(name):
                icon = self.icon if content is None else self.place("bad.ico", content)
                result = run_bookbind("bind", self.launcher, self.book, self.path("tour.exe"),
                                      "--icon", icon, *options)
                self.assert_refused(result, message)
                if content is not None:
                    self.assertIn(icon, result.stderr)
                self.assert_folder_holds("booklaunch.exe", "tour.book", "book.ico", "png.ico",
                                         *(["bad.ico"] if content is not None else []))
                if content is not None:
                    os.remove(icon)

    def test_icon_file_refusals(self):
        os.mkdir(self.path("folder.ico"))
        cases = [
            ("missing icon file", self.path("none.ico"), "tour.exe", "cannot open"),
            ("icon file is a folder", self.path("folder.ico"), "tour.exe", "is a folder"),
            ("output would overwrite the icon", self.icon, "book.ico", "would overwrite an input"),
        ]
        for name, icon, output, message in cases:
            with self.subTest(name):
                result = run_bookbind("bind", self.launcher, self.book, self.path(output),
                                      "--icon", icon)
                self.assert_refused(result, message)
                self.assert_folder_holds("booklaunch.exe", "tour.book", "book.ico", "folder.ico")
        self.assertEqual(self.read(self.icon), icon_files.drawn_icon())

    def test_usage_errors(self):
        cases = [
            ["--icon"],
            ["--company"],
            ["--copyright"],
            ["--version"],
            ["--version", "1.2.3"],
            ["--version", "1.2.3.4.5"],
            ["--version", "1.2.3.65536"],
            ["--version", "1.2.-3.4"],
            ["--version", "1..2.3"],
            ["--version", "v1.2.3.4"],
            ["--version", ""],
        ]
        for options in cases:
            with self.subTest(options=options):
                result = run_bookbind("bind", self.launcher, self.book, self.path("o.exe"),
                                      *options)
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage:", result.stderr)
                self.assert_folder_holds("booklaunch.exe", "tour.book", "book.ico")


class Show(IdentityCase):
    def test_launcher(self):
        result = run_bookbind("show", self.launcher)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("icon MYICON:       2 images\n"
                      "  icon 4:          32x32, 256 colours, 2216 bytes\n"
                      "  icon 3:          32x32, 16 colours, 744 bytes\n"
                      "version:           file 6.5.0.664, product 6.5.0.664\n"
                      "texts 040904E4:\n"
                      '  CompanyName      "Orvanta"\n', result.stdout)

    def test_book_with_icon_and_version(self):
        self.bind("--icon", self.icon, *VERSION_OPTIONS)
        result = run_bookbind("show", self.path("tour.exe"))
        self.assertEqual(result.returncode, 0, result.stderr)
        images = "".join(f"  icon {number}:{' ' * (11 - len(str(number)))}{size}x{size}, "
                         f"{colours(bits)}, {len(icon_files.bitmap(size, bits, number))} bytes\n"
                         for number, (size, bits) in enumerate(icon_files.DRAWN, 1))
        self.assertIn(f"icon MYICON:       {len(icon_files.DRAWN)} images\n" + images +
                      "version:           file 2.1.0.17, product 2.1.0.17\n", result.stdout)
        for key, text in TEXTS.items():
            self.assertIn(f'  {key:<17}"{text}"\n', result.stdout)


class WindowsReadBack(IdentityCase):
    def read_back(self, path, keys):
        """What Windows's resource and version calls find in the file at `path`."""
        folder = self.path("read")
        os.makedirs(folder, exist_ok=True)
        result = run_windows(READ_RESOURCES, windows_path(path), windows_path(folder), *keys)
        self.assertEqual(result.returncode, 0, result.stderr)
        found = {"entries": [], "drawable": {}, "texts": {}, "unicode": {}}
        for line in result.stdout.splitlines():
            kind, *fields = line.split()
            if kind == "group":
                found["group"] = (fields[0], int(fields[1]))
            elif kind == "entry":
                found["entries"].append(tuple(int(f) for f in fields))
            elif kind == "icon":
                found["drawable"][int(fields[0])] = fields[2] == "1"
            elif kind == "best32":
                found["best32"] = int(fields[0])
            elif kind == "fixed" and fields != ["none"]:
                ms, ls, product_ms, product_ls = (int(f, 16) for f in fields)
                found["fixed"] = [(ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF),
                                  (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16,
                                   product_ls & 0xFFFF)]
            elif kind == "translation":
                found["translation"] = tuple(fields)
            elif kind == "text":
                value = fields[1] if len(fields) > 1 else ""
                found["texts"][fields[0]] = None if value == "none" else bytes.fromhex(value)
            elif kind == "wtext":
                value = fields[1] if len(fields) > 1 else ""
                found["unicode"][fields[0]] = (None if value == "none" else
                                               bytes.fromhex(value).decode("utf-16-le"))
        found["images"] = {entry[6]: self.read(os.path.join(folder, f"icon{entry[6]}.bin"))
                           for entry in found["entries"]}
        return found

    def test_icon_and_version_read_back(self):
        magick = self.path("magick.ico")
        icon_files.magick_icon(magick)
        file_version, product_version, texts = self.launcher_version()
        cases = [
            # name, options, icon (entry, image) pairs, version numbers, texts
            ("drawn icon, version and copyright",
             ["--icon", self.icon, *VERSION_OPTIONS, "--copyright", "© Abbey Books"],
             self.expected_icon(self.read(self.icon)), (VERSION, VERSION),
             {**texts, **TEXTS, **OWN_NAMES, "LegalCopyright": "© Abbey Books"}),
            ("ImageMagick's icon", ["--icon", magick], self.expected_icon(self.read(magick)),
             (file_version, product_version), {**texts, **OWN_NAMES}),
            ("no options: the launcher's own", [], self.launcher_icon(),
             (file_version, product_version), texts),
        ]
        for name, options, icon, numbers, expected_texts in cases:
            with self.subTest(name):
                out = self.bind(*options)
                found = self.read_back(self.path("tour.exe"), [*expected_texts, "Missing"])
                self.assertEqual(found["group"], ("MYICON", len(icon)))
                self.assertEqual(found["entries"], [entry for entry, _ in icon])
                self.assertEqual(found["images"], {entry[6]: image for entry, image in icon})
                self.assertTrue(all(found["drawable"].values()), found["drawable"])
                self.assertIn(found["best32"], [e[6] for e, _ in icon if e[0] == 32])
                self.assertEqual(found["fixed"], list(numbers))
                self.assertEqual(found["translation"], ("0409", "04e4"))
                self.assertEqual(found["texts"],
                                 {**{k: v.encode("cp1252") for k, v in expected_texts.items()},
                                  "Missing": None})
                self.assertTrue(out.endswith(self.read(self.book)))

    def test_texts_and_folders_in_any_script_read_back(self):
        _, _, texts = self.launcher_version()
        cases = [
            # name, folder, the book's file, options, the texts they give
            ("Cyrillic", "Книги", "Экскурсия.exe",
             ["--product", "Книга о соборе", "--company", "Издательство «Собор»",
              "--copyright", "© 2027 Собор"],
             {"ProductName": "Книга о соборе", "CompanyName": "Издательство «Собор»",
              "LegalCopyright": "© 2027 Собор", "InternalName": "Экскурсия",
              "OriginalFilename": "Экскурсия.exe"}),
            ("CJK", "書籍", "大聖堂.exe",
             ["--product", "大聖堂の案内", "--description", "音声ガイド付き \U0001F4D6"],
             {"ProductName": "大聖堂の案内", "FileDescription": "音声ガイド付き \U0001F4D6",
              "InternalName": "大聖堂", "OriginalFilename": "大聖堂.exe"}),
        ]
        for name, folder, file, options, given in cases:
            with self.subTest(name):
                outputs = {}
                for binder, run, convert in (("host", run_bookbind, lambda p: p),
                                             ("win", run_windows_bookbind, windows_path)):
                    where = os.path.join(self.path(folder), binder)
                    os.makedirs(where)
                    icon = os.path.join(where, "значок.ico")
                    with open(icon, "wb") as f:
                        f.write(self.read(self.icon))
                    out = os.path.join(where, file)
                    result = run("bind", convert(self.launcher), convert(self.book), convert(out),
                                 "--icon", convert(icon), *options)
                    self.assertEqual(result.returncode, 0, f"{binder}: {result.stderr}")
                    outputs[binder] = out
                self.assertEqual(self.read(outputs["win"]), self.read(outputs["host"]))
                expected = {**texts, **given}
                found = self.read_back(outputs["win"], [*expected, "Missing"])
                self.assertEqual(found["unicode"], {**expected, "Missing": None})
                self.assertEqual(found["entries"],
                                 [entry for entry, _ in self.expected_icon(self.read(self.icon))])

    def test_windows_binder_writes_the_same_bytes(self):
        options = ["--icon", self.icon, *VERSION_OPTIONS, "--program", "\\RT\\BOOK"]
        outputs = {}
        for binder, run, convert in (("host", run_bookbind, lambda p: p),
                                     ("win", run_windows_bookbind, windows_path)):
            # One name for both: the copy's version texts name its file.
            os.mkdir(self.path(binder))
            out = self.path(os.path.join(binder, "tour.exe"))
            args = [convert(p) for p in (self.launcher, self.book, out)]
            icon = options.index("--icon") + 1
            result = run("bind", *args, *options[:icon], convert(self.icon), *options[icon + 1:])
            self.assertEqual(result.returncode, 0, f"{binder}: {result.stderr}")
            outputs[binder] = self.read(out)
        self.assertEqual(outputs["win"], outputs["host"])

        # Output into a file or pipe gets the texts in the ANSI code page.
        result = run_windows_bookbind("show", windows_path(self.path(os.path.join("win", "tour.exe"))),
                                      encoding="cp1252")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn('  CompanyName      "Ära Press & Söhne"\n', result.stdout.replace("\r\n", "\n"))

    def test_windows_binder_refuses_png_icon(self):
        png = self.path("png.ico")
        icon_files.png_icon(png)
        result = run_windows_bookbind("bind", windows_path(self.launcher),
                                      windows_path(self.book), windows_path(self.path("out.exe")),
                                      "--icon", windows_path(png))
        self.assert_refused(result, "is PNG-compressed")
        self.assert_folder_holds("booklaunch.exe", "tour.book", "book.ico", "png.ico")


if __name__ == "__main__":
    binder_fixture.BOOKBIND, binder_fixture.LAUNCHER = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    if rest[:1] == ["--windows"]:
        binder_fixture.WINDOWS_BOOKBIND, READ_RESOURCES = rest[1], rest[2]
        rest = rest[3:] or ["WindowsReadBack"]
    else:
        del WindowsReadBack
    unittest.main(argv=[sys.argv[0], *rest])
