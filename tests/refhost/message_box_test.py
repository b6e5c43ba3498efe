"""VL60.EXE's message boxes under Wine, read off the display: a failure shows one box that says
what went wrong and where the log is, --quiet shows none, and --help and --version show their
text in a box when there is no console to write to.

Usage: message_box_test.py VL60.EXE MIXDECK.DLL LAUNCHER.exe BOOKBIND CLOSE_DIALOG.exe
                           KEEP_DESKTOP.exe VERSION [unittest arguments]
Runs in a prefix of its own with a display, with the launcher end-to-end tests' way of reading
boxes (launcher_fixture.py).
"""

import os
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "launcher",
                                "e2e"))

import launcher_fixture as e2e  # noqa: E402
from launcher_fixture import host  # noqa: E402

setUpModule = e2e.setUpModule
tearDownModule = e2e.tearDownModule

VL60 = MIXDECK = VERSION = None
FOLDER = "C:\\e2e\\rt"
RUNTIME = FOLDER + "\\VL60.EXE"


class RuntimeBoxes(e2e.LauncherCase):
    def install(self, with_library):
        os.makedirs(host(FOLDER), exist_ok=True)
        shutil.copy(VL60, host(RUNTIME))
        if with_library:
            shutil.copy(MIXDECK, host(FOLDER + "\\mixdeck.dll"))

    def script(self, name, text):
        path = FOLDER + "\\" + name
        with open(host(path), "wb") as f:
            f.write(text)
        return path

    def test_failure_shows_one_box_with_reason_and_log(self):
        log = FOLDER + "\\book.log"
        cases = [
            # name, mixdeck.dll beside VL60.EXE, script, exit code, lines the box holds
            ("no mixdeck.dll", False, b"version\n", 2,
             ["VL60 cannot run the book.",
              "Cannot load mixdeck.dll (error 126). VL60.EXE loads the mixdeck.dll in its own "
              "folder first: put mixdeck.dll beside VL60.EXE."]),
            ("malformed script", True, b"version\nstatic.play 0\n", 1,
             ["VL60 cannot run the book.",
              "Script line 2: static.play takes 2 arguments, not 1."]),
            ("failed expect", True, b"version\nexpect 1\n", 3,
             ["The book's script stopped before its end.",
              "Line 2: expect 1: FAILED, line 1 answered"]),
        ]
        for name, with_library, text, exit_code, lines in cases:
            with self.subTest(name):
                self.reset()
                self.install(with_library)
                book = self.script("book.vls", text)
                code, message = self.launch(RUNTIME, book, box=True)
                self.assertEqual(code, exit_code)
                caption, shown = message
                self.assertEqual(caption, "VL60 - book.vls")
                for line in lines:
                    self.assertIn(line, shown)
                self.assertTrue(shown.endswith("\r\n\r\nThe log tells every step: " + log), shown)
                self.assertTrue(os.path.exists(host(log)))

    def test_quiet_shows_no_box(self):
        self.install(False)
        book = self.script("book.vls", b"version\n")
        for args in (["--quiet", book], [book, "--quiet"]):
            with self.subTest(args=args):
                started = time.monotonic()
                # launch() takes a run that has not ended after 15 s to show a box, and fails.
                code, message = self.launch(RUNTIME, *args)
                self.assertIsNone(message)
                self.assertEqual(code, 2)
                self.assertLess(time.monotonic() - started, 15)
                with open(host(FOLDER + "\\book.log"), encoding="latin-1") as f:
                    self.assertIn("error: cannot load mixdeck.dll", f.read())

    def test_failure_of_a_book_started_by_its_launcher(self):
        self.install(True)
        tour = "C:\\e2e\\books\\TOUR.EXE"
        # The launcher tests' book is no script.
        self.book(tour)
        self.settings(e2e.SETTINGS_PLACES[0], registered=FOLDER)
        code, message = self.launch(tour, box=True)
        self.assertEqual(code, 0, "the launcher started the runtime and ended")
        caption, shown = message
        self.assertEqual(caption, "VL60 - TOUR.EXE")
        self.assertIn('Script line 1: unknown command "VELLORA".', shown)
        self.assertTrue(shown.endswith("The log tells every step: C:\\e2e\\books\\TOUR.log"), shown)

    def test_help_and_version_without_a_console(self):
        self.install(False)
        cases = [("--version", f"VL60 {VERSION}\r\n"), ("--help", "usage: VL60 BOOK [ARGUMENTS...]")]
        for option, text in cases:
            with self.subTest(option):
                # A program that `start` runs gets no console: its text can only go into a box.
                code, message = self.launch("cmd", "/c", "start", "/wait", RUNTIME, option,
                                            box=True)
                self.assertEqual(code, 0)
                self.assertEqual(message[0], "VL60")
                self.assertTrue(message[1].startswith(text), message[1])

    def test_no_box_when_the_book_plays_to_its_end(self):
        # No sound device here: dsGetVersion needs none, and the script asks for nothing else.
        self.install(True)
        book = self.script("book.vls", b"version\n")
        code, message = self.launch(RUNTIME, book)
        self.assertIsNone(message)
        self.assertEqual(code, 0)


if __name__ == "__main__":
    (VL60, MIXDECK, e2e.LAUNCHER, e2e.BOOKBIND, e2e.CLOSE_DIALOG, e2e.KEEP_DESKTOP,
     VERSION) = sys.argv[1:8]
    unittest.main(argv=[sys.argv[0], *sys.argv[8:]], verbosity=2)
