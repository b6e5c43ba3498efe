"""Tests of the book binder against the built launcher.

Usage: bookbind_test.py BOOKBIND LAUNCHER.exe [--windows BOOKBIND.exe] [unittest arguments]
Without --windows the host binder is tested; with it, the Windows binder is run
under Wine (WINE_RUN) and compared with the host binder.
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

import pe_layout

BOOKBIND = None
LAUNCHER = None
WINDOWS_BOOKBIND = None


def run_bookbind(*args):
    return subprocess.run([BOOKBIND, *args], capture_output=True, text=True, timeout=60)


def windows_path(path):
    """The name under which Wine's drive Z: shows a host path."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_windows(program, *args, encoding="utf-8"):
    """Runs a Windows program under Wine; its output decoded from `encoding`."""
    # Output goes through files: Wine's service processes inherit pipes and keep
    # them open long after the program has ended. Wine needs a UTF-8 host locale
    # to pass non-ASCII arguments through.
    wine = shlex.split(os.environ["WINE_RUN"])
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run([*wine, program, *args], stdout=out, stderr=err, timeout=90,
                                env={**os.environ, "WINE_RUN_TIMEOUT": "60", "LC_ALL": "C.UTF-8"})
        out.seek(0)
        err.seek(0)
        result.stdout = out.read().decode(encoding)
        result.stderr = err.read().decode(encoding)
    return result


def run_windows_bookbind(*args, encoding="utf-8"):
    return run_windows(WINDOWS_BOOKBIND, *args, encoding=encoding)


class BinderCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="bookbind-test-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.launcher = self.place("booklaunch.exe", self.read(LAUNCHER))
        # More than one read buffer of the binder, and of odd length.
        self.book = self.place("tour.book", bytes(range(256)) * 600 + b"odd")

    def path(self, name):
        return os.path.join(self.dir, name)

    def place(self, name, data):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def assert_refused(self, result, message):
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(message, result.stderr)

    def assert_folder_holds(self, *names):
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(names))

    def assert_finished_layout(self, data, launcher_length):
        pe = pe_layout.load(data)
        self.assertEqual(pe_layout.book_location(pe, data), launcher_length)
        self.assertEqual(pe_layout.sections_end(pe), launcher_length)
        self.assertTrue(pe_layout.checksum_ok(pe), "header checksum does not match the file")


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
        ]
        for name, args in cases:
            with self.subTest(name):
                result = run_bookbind(*args)
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage:", result.stderr)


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
        cases = [
            ("bind", ["booklaunch.exe", "tour.book"], ["--program", "\\RT\\VL60",
                                                       "--launcher-drive"]),
            ("bind without options", ["booklaunch.exe", "tour.book"], []),
            ("finish", ["linked.exe"], []),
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
                                 "win.exe")

    def test_refusal(self):
        self.place("empty.book", b"")
        result = run_windows_bookbind("bind", windows_path(self.launcher),
                                      windows_path(self.path("empty.book")),
                                      windows_path(self.path("out.exe")))
        self.assert_refused(result, "is empty")
        self.assert_folder_holds("booklaunch.exe", "tour.book", "empty.book")


if __name__ == "__main__":
    BOOKBIND, LAUNCHER = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    if rest[:1] == ["--windows"]:
        WINDOWS_BOOKBIND, rest = rest[1], rest[2:] or ["WindowsBinder"]
    else:
        del WindowsBinder
    unittest.main(argv=[sys.argv[0], *rest])
