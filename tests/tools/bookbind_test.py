"""Tests of the book binder against the built launcher.

Usage: bookbind_test.py BOOKBIND LAUNCHER.exe [--windows BOOKBIND.exe] [unittest arguments]
Without --windows the host binder is tested; with it, the Windows binder is run
under Wine (WINE_RUN) and compared with the host binder.
"""

import os
import shutil
import sys
import unittest

import binder_fixture
import pe_layout
from binder_fixture import (BinderCase, run_bookbind, run_windows_bookbind,
                            run_windows_on_console, shown_in_code_page)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from packed_book import packed  # noqa: E402
from wine_programs import windows_path  # noqa: E402


class Bind(BinderCase):
    def test_output_is_launcher_then_book(self):
        launcher = self.read(self.launcher)
        result = run_bookbind("bind", self.launcher, self.book, self.path("tour.exe"))
        self.assertEqual(result.returncode, 0, result.stderr)
        out = self.read(self.path("tour.exe"))
        self.assertEqual(out[len(launcher):], self.read(self.book))
        self.assert_finished_layout(out, len(launcher))
        pe = pe_layout.load(out)
        checksum = pe.OPTIONAL_HEADER.get_file_offset() + 64
        self.assertEqual(out[:checksum] + out[checksum + 4:len(launcher)],
                         launcher[:checksum] + launcher[checksum + 4:],
                         "binding without options changes nothing but the checksum")
        self.assertEqual(self.read(self.launcher), launcher, "the launcher was changed")
        self.assert_folder_holds("booklaunch.exe", "tour.book", "tour.exe")

    def test_path_resources_rewritten_in_place(self):
        pe = pe_layout.load(self.read(self.launcher))
        (spawn_offset, _), = pe_layout.rcdata(pe, "ZZZVLBSPAWNPATH")
        # Flag bits other than the launcher-drive bit belong to nobody here: kept.
        data = bytearray(self.read(self.launcher))
        data[spawn_offset + 1] |= 0x01
        self.place("booklaunch.exe", data)
        _, _, spawn_field = pe_layout.path_resource(pe, data, "ZZZVLBSPAWNPATH")
        _, _, alt_field = pe_layout.path_resource(pe, data, "ZZZVLBALTPATH")
        longest = "R" * (spawn_field - 1)

        cases = [
            # name, options, spawn (flags, name), alt (flags, name)
            ("as built", [], (0x100, b"VL60"), (0, b"VL60RUN")),
            ("program names", ["--program", "RT\\MY RUNTIME", "--alt-program", "ALT"],
             (0x100, b"RT\\MY RUNTIME"), (0, b"ALT")),
            ("launcher drive", ["--program", "\\RT\\VL60", "--launcher-drive"],
             (0x101, b"\\RT\\VL60"), (1, b"VL60RUN")),
            ("longest name that fits", ["--program", longest], (0x100, longest.encode()),
             (0, b"VL60RUN")),
        ]
        for name, options, spawn, alt in cases:
            with self.subTest(name):
                out_path = self.path("out.exe")
                result = run_bookbind("bind", self.launcher, self.book, out_path, *options)
                self.assertEqual(result.returncode, 0, result.stderr)
                out = self.read(out_path)
                self.assert_finished_layout(out, len(data))
                for resource, (flags, program), field in (
                        ("ZZZVLBSPAWNPATH", spawn, spawn_field),
                        ("ZZZVLBALTPATH", alt, alt_field)):
                    (offset, size), = pe_layout.rcdata(pe, resource)
                    self.assertEqual(pe_layout.path_resource(pe, out, resource),
                                     (flags, program, field))
                    self.assertEqual(out[offset + 4 + len(program):offset + size],
                                     bytes(size - 4 - len(program)), "field not zero-filled")

        bound = self.path("drive.exe")
        run_bookbind("bind", self.launcher, self.book, bound, "--launcher-drive")
        data = self.read(bound)[:len(data)]
        self.place("booklaunch.exe", data)
        result = run_bookbind("bind", self.launcher, self.book, self.path("cleared.exe"),
                              "--no-launcher-drive")
        self.assertEqual(result.returncode, 0, result.stderr)
        out = self.read(self.path("cleared.exe"))
        self.assertEqual(pe_layout.path_resource(pe, out, "ZZZVLBSPAWNPATH")[0], 0x100)
        self.assertEqual(pe_layout.path_resource(pe, out, "ZZZVLBALTPATH")[0], 0)

    def test_refusals_leave_no_output(self):
        pe = pe_layout.load(self.read(self.launcher))
        _, _, spawn_field = pe_layout.path_resource(pe, self.read(self.launcher),
                                                    "ZZZVLBSPAWNPATH")
        _, _, alt_field = pe_layout.path_resource(pe, self.read(self.launcher), "ZZZVLBALTPATH")
        empty = self.place("empty.book", b"")
        os.mkdir(self.path("folder"))
        self.place("notes.txt", b"MZ but nothing else")
        out = self.path("out.exe")
        cases = [
            ("name without room for its NUL", ["--program", "N" * spawn_field],
             "is too long for ZZZVLBSPAWNPATH"),
            ("alternate name too long", ["--alt-program", "N" * alt_field],
             "is too long for ZZZVLBALTPATH"),
            ("empty name", ["--program", ""], "is empty"),
            ("empty book", ["--book", empty], "is empty"),
            ("missing book", ["--book", self.path("none.book")], "cannot open"),
            ("book is a folder", ["--book", self.path("folder")], "is a folder"),
            ("missing launcher", ["--launcher", self.path("none.exe")], "cannot open"),
            ("launcher not a PE file", ["--launcher", self.path("notes.txt")],
             "not a valid PE file"),
            ("output folder missing", ["--output", self.path("no/such/out.exe")], "cannot create"),
        ]
        for name, options, message in cases:
            with self.subTest(name):
                launcher, book, output, extra = self.launcher, self.book, out, []
                for key, value in zip(options[::2], options[1::2]):
                    if key == "--book":
                        book = value
                    elif key == "--launcher":
                        launcher = value
                    elif key == "--output":
                        output = value
                    else:
                        extra += [key, value]
                self.assert_refused(run_bookbind("bind", launcher, book, output, *extra), message)
                self.assert_folder_holds("booklaunch.exe", "tour.book", "empty.book", "folder",
                                         "notes.txt")

    def test_failed_bind_keeps_existing_output(self):
        self.place("tour.exe", b"previous output")
        self.place("empty.book", b"")
        result = run_bookbind("bind", self.launcher, self.path("empty.book"), self.path("tour.exe"))
        self.assert_refused(result, "is empty")
        self.assertEqual(self.read(self.path("tour.exe")), b"previous output")
        self.assert_folder_holds("booklaunch.exe", "tour.book", "empty.book", "tour.exe")

        result = run_bookbind("bind", self.launcher, self.book, self.path("tour.exe"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(self.read(self.path("tour.exe")).endswith(self.read(self.book)))

    def test_never_overwrites_an_input(self):
        launcher, book = self.read(self.launcher), self.read(self.book)
        for name, output in (("launcher", self.launcher), ("book", self.book)):
            with self.subTest(name):
                result = run_bookbind("bind", self.launcher, self.book, output)
                self.assert_refused(result, "would overwrite an input")
                self.assertEqual(self.read(self.launcher), launcher)
                self.assertEqual(self.read(self.book), book)
                self.assert_folder_holds("booklaunch.exe", "tour.book")

    def test_refuses_to_bind_twice(self):
        first = self.path("tour.exe")
        self.assertEqual(run_bookbind("bind", self.launcher, self.book, first).returncode, 0)
        result = run_bookbind("bind", first, self.book, self.path("twice.exe"))
        self.assert_refused(result, "already carries a book")
        self.assertFalse(os.path.exists(self.path("twice.exe")))

    def test_refuses_unfinished_launcher(self):
        data = bytearray(self.read(self.launcher))
        pe = pe_layout.load(data)
        (offset, _), = pe_layout.rcdata(pe, "ZZZVLBBOOKLOC")
        data[offset:offset + 4] = (len(data) + 512).to_bytes(4, "little")
        self.place("booklaunch.exe", data)
        result = run_bookbind("bind", self.launcher, self.book, self.path("tour.exe"))
        self.assert_refused(result, "is not a finished launcher")

    def test_refuses_launcher_without_resources(self):
        data = bytearray(self.read(self.launcher))
        pe = pe_layout.load(data)
        resources = pe.OPTIONAL_HEADER.DATA_DIRECTORY[2].get_file_offset()
        data[resources:resources + 8] = bytes(8)
        self.place("booklaunch.exe", data)
        result = run_bookbind("bind", self.launcher, self.book, self.path("tour.exe"))
        self.assert_refused(result, "has no resources")

    def test_usage_errors(self):
        cases = [
            ("no command", []),
            ("unknown command", ["glue"]),
            ("too few files", ["bind", self.launcher, self.book]),
            ("option without its name", ["bind", self.launcher, self.book, "o.exe", "--program"]),
            ("unknown option", ["bind", self.launcher, self.book, "o.exe", "--force"]),
            ("finish without a file", ["finish"]),
            ("pack without its book", ["pack", self.dir]),
            ("pack with an option", ["pack", self.dir, "b.vlb", "--icon", "x.ico"]),
        ]
        for name, args in cases:
            with self.subTest(name):
                result = run_bookbind(*args)
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage:", result.stderr)
                # The whole usage only when nothing was asked: a mistake stays on the screen.
                lines = result.stderr.splitlines()
                if args:
                    self.assertEqual(len(lines), 2, result.stderr)
                    self.assertTrue(lines[0].startswith("bookbind: "), lines)
                    self.assertIn("(bookbind --help tells more)", lines[1])
                else:
                    self.assertGreater(len(lines), 20)

    def test_help_is_the_whole_usage(self):
        for args in (["--help"], ["help"], ["bind", "--help"], ["pack", "x", "--help"]):
            with self.subTest(args=args):
                result = run_bookbind(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("  bookbind pack FOLDER BOOK.VLB\n", result.stdout)
                self.assertIn("      --copyright TEXT ", result.stdout)
                self.assertEqual(result.stderr, "")

    def test_refusals_name_their_file_and_explain_likely_mistakes(self):
        self.place("tour.vlb", b"VLBOOK 1\nentry a.vls 8\nversion\n\nend\n")
        self.place("notes.txt", b"just text")
        os.mkdir(self.path("folder"))
        bound = self.path("bound.exe")
        self.assertEqual(run_bookbind("bind", self.launcher, self.book, bound).returncode, 0)
        vlb, folder, out = self.path("tour.vlb"), self.path("folder"), self.path("out.exe")
        cases = [
            # name, command line, refusal, hint (None: no hint line)
            ("book where the launcher goes", ["bind", vlb, self.launcher, out],
             f"{vlb}: not a valid PE file",
             f"the launcher comes first, then the book: bookbind bind {self.launcher} {vlb} {out}"),
            ("text where the launcher goes", ["bind", self.path("notes.txt"), vlb, out],
             f"{self.path('notes.txt')}: not a valid PE file",
             "the launcher comes first, then the book: bookbind bind booklaunch.exe BOOK "
             "OUTPUT.exe"),
            ("folder as the book", ["bind", self.launcher, folder, out],
             f"{folder} is a folder, not a file",
             f"make a book of the folder first: bookbind pack {folder} BOOK.VLB"),
            ("launcher that carries a book", ["bind", bound, self.book, out],
             f"{bound} already carries a book", None),
            ("show of a book", ["show", vlb], f"{vlb}: not a valid PE file",
             f"{vlb} is a book that no launcher carries yet; bind it to one: "
             f"bookbind bind booklaunch.exe {vlb} BOOK.EXE"),
            ("extract of a book", ["extract", vlb, self.path("x.vlb")], vlb,
             f"{vlb} is a book that no launcher carries yet"),
            ("extract of the launcher", ["extract", self.launcher, self.path("x.vlb")],
             f"{self.launcher}: ", None),
            ("pack, the book first", ["pack", vlb, folder], f"{vlb} is a file, not a folder",
             f"the folder comes first: bookbind pack {folder} {vlb}"),
            ("pack of a missing folder", ["pack", self.path("none"), vlb],
             f"there is no folder {self.path('none')}", None),
        ]
        for name, args, refusal, hint in cases:
            with self.subTest(name):
                result = run_bookbind(*args)
                self.assertEqual(result.returncode, 1, result.stderr)
                lines = result.stderr.splitlines()
                self.assertTrue(lines[0].startswith("bookbind: "), lines)
                self.assertIn(refusal, lines[0])
                if hint is None:
                    self.assertEqual(len(lines), 1, lines)
                else:
                    self.assertEqual(len(lines), 2, lines)
                    self.assertTrue(lines[1].startswith("hint: " + hint), lines[1])
                self.assertFalse(os.path.exists(out))
                self.assertFalse(os.path.exists(self.path("x.vlb")))

    def test_each_command_says_what_it_wrote(self):
        launcher_size = len(self.read(self.launcher))
        book_size = len(self.read(self.book))
        total = launcher_size + book_size
        tour, again = self.path("tour.exe"), self.path("again.book")
        cases = [
            ("bind", ["bind", self.launcher, self.book, tour],
             f"wrote {tour} ({total} bytes): the launcher {self.launcher} and the book "
             f"{self.book} ({book_size} bytes)\n"),
            ("extract", ["extract", tour, again],
             f"wrote {again} ({book_size} bytes): the book that {tour} carries\n"),
        ]
        for name, args, line in cases:
            with self.subTest(name):
                result = run_bookbind(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, line)
        self.assertEqual(self.read(again), self.read(self.book))


class Pack(BinderCase):
    SCRIPT = (b"# the sample\r\ninit\r\nexpect 1\r\nstatic.load 0 EFFECT.WAV\r\n"
              b"stream.load 0 \"music.wav\"\r\nstream.play 0 0\r\nstatic.load 1 effect.wav\r\n"
              b"static.load 2 C:\\SOUNDS\\BELL.WAV\r\nstatic.load 3 \"\"\r\nwait-stream 0 9000\r\n")

    def setUp(self):
        super().setUp()
        self.folder = self.path("tour")
        os.mkdir(self.folder)
        os.mkdir(os.path.join(self.folder, "old"))
        self.files = {"tour.vls": self.SCRIPT, "effect.wav": b"RIFF effect" * 50,
                      "music.wav": bytes(range(256)) * 300, "notes.txt": b"not loaded"}
        for name, data in self.files.items():
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)

    def test_folder_becomes_the_book_the_runtime_reads(self):
        out = self.path("TOUR.VLB")
        result = run_bookbind("pack", self.folder, out)
        self.assertEqual(result.returncode, 0, result.stderr)
        # The script as written, then each file it loads once, under the folder's own name.
        expected = packed(("tour.vls", self.SCRIPT), ("effect.wav", self.files["effect.wav"]),
                          ("music.wav", self.files["music.wav"]))
        self.assertEqual(self.read(out), expected)
        self.assertEqual(result.stdout.splitlines(), [
            f"wrote {out} ({len(expected)} bytes): the script tour.vls and 2 files it loads "
            "(effect.wav, music.wav)",
            "left out: notes.txt (the script does not load it)",
            "not packed: line 8 loads C:\\SOUNDS\\BELL.WAV (VL60.EXE opens it where it lies)"])
        # What a bound book carries is that book, byte for byte.
        bound = self.path("TOUR.EXE")
        self.assertEqual(run_bookbind("bind", self.launcher, out, bound).returncode, 0)
        self.assertTrue(self.read(bound).endswith(expected))

    def test_refusals_name_the_file_and_the_line(self):
        script = os.path.join(self.folder, "tour.vls")
        cases = [
            # name, files to add (None removes), refusal
            ("no script", {"tour.vls": None}, f"{self.folder} holds no script"),
            ("two scripts", {"other.VLS": b"init\n"},
             f"{self.folder} holds 2 scripts (other.VLS, tour.vls)"),
            ("script the runtime refuses", {"tour.vls": b"init\nstatic.play 0\n"},
             f"{script}: script line 2: static.play takes 2 arguments, not 1"),
            ("loaded file missing", {"music.wav": None},
             f'{script}: line 5 loads "music.wav", which {self.folder} does not hold'),
            ("file in a sub-folder", {"tour.vls": b"static.load 0 old\\a.wav\n"},
             f'{script}: line 1 loads "old\\a.wav", which {self.folder} does not hold: a book '
             "packs only the files of its own folder"),
            ("name a book cannot hold", {"tour.vls": b'static.load 0 "my song.wav"\n',
                                         "my song.wav": b"RIFF"},
             f'{script}: line 1 loads "my song.wav": a book\'s files are named with letters, '
             "digits, '.', '_' and '-' only"),
            ("names that differ in case", {"Effect.wav": b"RIFF other"},
             f'{script}: line 4 loads "EFFECT.WAV", and {self.folder} holds Effect.wav, '
             "effect.wav, which differ only in case"),
            ("script whose name a book cannot hold", {"tour.vls": None, "my tour.vls": b"init\n"},
             f"{os.path.join(self.folder, 'my tour.vls')}: a book's files are named"),
        ]
        for name, changes, refusal in cases:
            with self.subTest(name):
                saved = {}
                for file, data in changes.items():
                    path = os.path.join(self.folder, file)
                    saved[file] = self.read(path) if os.path.exists(path) else None
                    if data is None:
                        os.remove(path)
                    else:
                        self.place(os.path.join("tour", file), data)
                try:
                    result = run_bookbind("pack", self.folder, self.path("TOUR.VLB"))
                    self.assert_refused(result, refusal)
                    self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                    self.assertFalse(os.path.exists(self.path("TOUR.VLB")))
                finally:
                    for file, data in saved.items():
                        path = os.path.join(self.folder, file)
                        if data is None:
                            os.remove(path)
                        else:
                            self.place(os.path.join("tour", file), data)

    def test_never_overwrites_what_it_packs(self):
        for name in ("tour.vls", "music.wav"):
            with self.subTest(name):
                target = os.path.join(self.folder, name)
                self.assert_refused(run_bookbind("pack", self.folder, target),
                                    "would overwrite an input")
                self.assertEqual(self.read(target), self.files[name])


class Finish(BinderCase):
    def test_trims_and_records_length(self):
        launcher = self.read(self.launcher)
        pe = pe_layout.load(launcher)
        (offset, _), = pe_layout.rcdata(pe, "ZZZVLBBOOKLOC")
        linked = bytearray(launcher + b"\0" * 100)
        linked[offset:offset + 4] = bytes(4)
        self.place("booklaunch.exe", linked)
        for run in ("first", "again"):
            with self.subTest(run):
                result = run_bookbind("finish", self.launcher)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.read(self.launcher), launcher)
                self.assert_folder_holds("booklaunch.exe", "tour.book")

    def test_refusals_leave_file_unchanged(self):
        launcher = self.read(self.launcher)
        bound = self.path("tour.exe")
        run_bookbind("bind", self.launcher, self.book, bound)
        cases = [
            ("section past the end", launcher[:-1], "runs past the end of the file"),
            ("carries a book", self.read(bound), "already carries a book"),
            ("only a DOS header", b"MZ" + bytes(100), "not a valid PE file"),
        ]
        for name, data, message in cases:
            with self.subTest(name):
                self.place("victim.exe", data)
                self.assert_refused(run_bookbind("finish", self.path("victim.exe")), message)
                self.assertEqual(self.read(self.path("victim.exe")), data)
                self.assert_folder_holds("booklaunch.exe", "tour.book", "tour.exe", "victim.exe")


class Show(BinderCase):
    def test_launcher_without_a_book_says_so(self):
        result = run_bookbind("show", self.launcher)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("book:              none: this is a launcher without a book "
                      "(bind one to it)\n", result.stdout)
        self.assertNotIn("upgrade", result.stdout)
        self.assertNotIn("refused", result.stdout)

    def test_describes_compiled_book(self):
        out = self.path("tour.exe")
        run_bookbind("bind", self.launcher, self.book, out, "--program", "\\RT\\VL60",
                     "--launcher-drive")
        result = run_bookbind("show", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        length = len(self.read(self.launcher))
        self.assertIn(f"book location:     {length}\n", result.stdout)
        self.assertIn(f"book:              {len(self.read(self.book))} bytes\n", result.stdout)
        self.assertIn("(correct)", result.stdout)
        self.assertIn('ZZZVLBSPAWNPATH: name "\\RT\\VL60"', result.stdout)
        self.assertIn("launcher drive on", result.stdout)


class WindowsBinder(BinderCase):
    def test_same_results_as_host_binder(self):
        linked = bytearray(self.read(self.launcher) + b"\0" * 7)
        (offset, _), = pe_layout.rcdata(pe_layout.load(linked), "ZZZVLBBOOKLOC")
        linked[offset:offset + 4] = bytes(4)
        self.place("linked.exe", linked)
        # The outputs exist beforehand: replacing a file must work on Windows too.
        os.mkdir(self.path("folder"))
        self.place(os.path.join("folder", "a.vls"), b"static.load 0 E.WAV\r\n")
        self.place(os.path.join("folder", "e.wav"), b"RIFF" * 1000)
        cases = [
            ("bind", ["booklaunch.exe", "tour.book"], ["--program", "\\RT\\VL60",
                                                       "--launcher-drive"]),
            ("bind without options", ["booklaunch.exe", "tour.book"], []),
            ("finish", ["linked.exe"], []),
            ("pack", ["folder"], []),
        ]
        for name, inputs, options in cases:
            with self.subTest(name):
                command = name.split()[0]
                outputs = {}
                for binder, run, convert in (("host", run_bookbind, lambda p: p),
                                             ("win", run_windows_bookbind, windows_path)):
                    out = self.place(binder + ".exe", b"stale")
                    if command == "finish":
                        shutil.copy(self.path(inputs[0]), out)
                        args = [convert(out)]
                    else:
                        args = [*(convert(self.path(i)) for i in inputs), convert(out), *options]
                    result = run(command, *args)
                    self.assertEqual(result.returncode, 0, f"{binder}: {result.stderr}")
                    outputs[binder] = self.read(out)
                self.assertEqual(outputs["win"], outputs["host"])
        self.assert_folder_holds("booklaunch.exe", "tour.book", "linked.exe", "host.exe",
                                 "win.exe", "folder")

    # Folders the ANSI code page cannot spell, and paths past Windows' MAX_PATH (260 characters,
    # its terminator included) below this test's folder, Z:\tmp\bookbind-test-XXXXXXXX.
    # Each with a word of its script for the names of what lies in it.
    FOLDERS = [
        ("Cyrillic", ["Книги"], "заметки"),
        ("CJK", ["書籍と音声"], "メモ"),
        ("past 260 characters", [f"Kapitel_{n}_Die_Ankunft_der_Reisenden_im_Kloster"
                                 for n in range(1, 6)], "notes"),
        ("Cyrillic past 260 characters", [f"Глава_{n}_Прибытие_путешественников_в_монастырь"
                                          for n in range(1, 6)], "заметки"),
    ]
    PRODUCT = "Экскурсия по собору, 大聖堂の案内"

    def test_every_command_in_any_folder(self):
        linked = bytearray(self.read(self.launcher) + b"\0" * 7)
        (offset, _), = pe_layout.rcdata(pe_layout.load(linked), "ZZZVLBBOOKLOC")
        linked[offset:offset + 4] = bytes(4)
        for name, parts, word in self.FOLDERS:
            with self.subTest(name):
                folder = os.path.join(self.dir, *parts)
                if "260" in name:
                    self.assertGreater(len(windows_path(os.path.join(folder, "TOUR.EXE"))), 260)
                os.makedirs(os.path.join(folder, word))
                for file, data in (("booklaunch.exe", self.read(self.launcher)),
                                   ("tour.book", self.read(self.book)), ("linked.exe", linked),
                                   (f"{word}/a.vls", b"static.load 0 E.WAV\r\n"),
                                   (f"{word}/e.wav", b"RIFF" * 1000),
                                   (f"{word}/{word}.txt", b"not loaded")):
                    with open(os.path.join(folder, file), "wb") as f:
                        f.write(data)
                steps = [
                    ("pack", [word], "TOUR.VLB", []),
                    ("bind", ["booklaunch.exe", "TOUR.VLB"], "TOUR.EXE",
                     ["--product", self.PRODUCT]),
                    ("extract", ["TOUR.EXE"], "again.vlb", []),
                    ("finish", [], "linked.exe", []),
                ]
                for binder in ("host", "win"):
                    os.mkdir(os.path.join(folder, binder))
                    shutil.copy(os.path.join(folder, "linked.exe"), os.path.join(folder, binder))
                for command, inputs, output, options in steps:
                    outputs = {}
                    for binder, run, convert in (("host", run_bookbind, lambda p: p),
                                                 ("win", run_windows_bookbind, windows_path)):
                        # The own file's name is a version text: one name for both binders.
                        def where(file):
                            mine = os.path.join(folder, binder, file)
                            return mine if os.path.exists(mine) else os.path.join(folder, file)
                        out = os.path.join(folder, binder, output)
                        args = [convert(where(i)) for i in inputs] + [convert(out)]
                        result = run(command, *args, *options)
                        self.assertEqual(result.returncode, 0,
                                         f"{binder} {command}: {result.stderr}")
                        if binder == "win" and command != "finish":
                            self.assertTrue(result.stdout.startswith(
                                f"wrote {shown_in_code_page(windows_path(out))} ("), result.stdout)
                        if binder == "win" and command == "pack":
                            self.assertIn(f"left out: {shown_in_code_page(word)}.txt ",
                                          result.stdout)
                        outputs[binder] = self.read(out)
                    self.assertEqual(outputs["win"], outputs["host"], command)
                for binder in ("host", "win"):
                    self.assertEqual(sorted(os.listdir(os.path.join(folder, binder))),
                                     ["TOUR.EXE", "TOUR.VLB", "again.vlb", "linked.exe"])
                bound = os.path.join(folder, "win", "TOUR.EXE")
                data = self.read(bound)
                length = pe_layout.book_location(pe_layout.load(data), data)
                self.assertEqual(pe_layout.version_info(pe_layout.load(data[:length]))[2]
                                 ["ProductName"], self.PRODUCT)
                self.assertEqual(self.read(os.path.join(folder, "win", "again.vlb")),
                                 self.read(os.path.join(folder, "win", "TOUR.VLB")))
                shown = run_windows_bookbind("show", windows_path(bound))
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertIn(f'  ProductName      "{shown_in_code_page(self.PRODUCT)}"\n',
                              shown.stdout.replace("\r\n", "\n"))

    def test_refusals_name_the_users_own_file(self):
        deep = os.path.join(self.dir, *self.FOLDERS[3][1])
        os.makedirs(deep)
        cyrillic = os.path.join(self.dir, "Книги")
        os.mkdir(cyrillic)
        cases = [
            # name, book, output, refusal (the file it names, Windows' reason)
            ("output folder missing", self.book, os.path.join(cyrillic, "Новые", "TOUR.EXE"),
             "cannot create {output}: ", "(error 3)"),
            ("deep output folder missing", self.book, os.path.join(deep, "Новые", "TOUR.EXE"),
             "cannot create {output}: ", "(error 3)"),
            ("book missing", os.path.join(cyrillic, "нет.book"), os.path.join(cyrillic, "TOUR.EXE"),
             "cannot open {book}: ", "(error 2)"),
            ("book is a folder", cyrillic, os.path.join(deep, "TOUR.EXE"), "{book} is a folder",
             ""),
        ]
        for name, book, output, refusal, error in cases:
            with self.subTest(name):
                result = run_windows_bookbind("bind", windows_path(self.launcher),
                                              windows_path(book), windows_path(output))
                self.assert_refused(result, refusal.format(
                    output=shown_in_code_page(windows_path(output)),
                    book=shown_in_code_page(windows_path(book))))
                self.assertIn(error, result.stderr)
                self.assertNotIn(".tmp", result.stderr)
                self.assertEqual(os.listdir(cyrillic), [])
                self.assertEqual(os.listdir(deep), [])

    def test_console_shows_names_in_any_script(self):
        folder = os.path.join(self.dir, "Книги")
        os.mkdir(folder)
        out = windows_path(os.path.join(folder, "Экскурсия.exe"))
        code, shown = run_windows_on_console(binder_fixture.WINDOWS_BOOKBIND, "bind",
                                             windows_path(self.launcher), windows_path(self.book),
                                             out)
        self.assertEqual(code, 0, shown)
        self.assertIn(f"wrote {out} (", shown)
        missing = windows_path(os.path.join(folder, "нет.book"))
        code, shown = run_windows_on_console(binder_fixture.WINDOWS_BOOKBIND, "bind",
                                             windows_path(self.launcher), missing, out)
        self.assertEqual(code, 1, shown)
        self.assertIn(f"bookbind: cannot open {missing}: ", shown)

    def test_program_names_in_the_ansi_code_page(self):
        # The launcher reads its program names with the ANSI calls: a name is written in the
        # code page, or refused where the code page cannot spell it.
        out = self.path("out.exe")
        result = run_windows_bookbind("bind", windows_path(self.launcher), windows_path(self.book),
                                      windows_path(out), "--program", "RT\\Café",
                                      encoding="cp1252")
        self.assertEqual(result.returncode, 0, result.stderr)
        data = self.read(out)
        self.assertEqual(pe_layout.path_resource(pe_layout.load(data), data, "ZZZVLBSPAWNPATH")[1],
                         b"RT\\Caf\xe9")
        self.assertIn('ZZZVLBSPAWNPATH: name "RT\\Café"',
                      run_windows_bookbind("show", windows_path(out), encoding="cp1252").stdout)
        os.remove(out)
        for option in ("--program", "--alt-program"):
            with self.subTest(option):
                result = run_windows_bookbind("bind", windows_path(self.launcher),
                                              windows_path(self.book), windows_path(out), option,
                                              "Книга")
                self.assert_refused(result, f'program name "{shown_in_code_page("Книга")}" cannot '
                                    "be spelled in this system's ANSI code page")
                self.assert_folder_holds("booklaunch.exe", "tour.book")

    def test_refusal(self):
        self.place("empty.book", b"")
        result = run_windows_bookbind("bind", windows_path(self.launcher),
                                      windows_path(self.path("empty.book")),
                                      windows_path(self.path("out.exe")))
        self.assert_refused(result, "is empty")
        self.assert_folder_holds("booklaunch.exe", "tour.book", "empty.book")


if __name__ == "__main__":
    binder_fixture.BOOKBIND, binder_fixture.LAUNCHER = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    if rest[:1] == ["--windows"]:
        binder_fixture.WINDOWS_BOOKBIND, rest = rest[1], rest[2:] or ["WindowsBinder"]
    else:
        del WindowsBinder
    unittest.main(argv=[sys.argv[0], *rest])
