#!/usr/bin/env python3
"""VL60.EXE under Wine, on books and set-ups that go wrong: each case checks the exit code and the
log line that explains it, and that a packed book's unpacked files are gone afterwards.
Environment (set by ctest): WINE_RUN, BUILD_DIR.
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wine_programs  # noqa: E402
from packed_book import packed  # noqa: E402
from wine_programs import windows_path  # noqa: E402

BUILD_DIR = os.path.realpath(os.environ["BUILD_DIR"])
WORK = os.path.join(BUILD_DIR, "tests", "refhost", "runtime_errors")


def run(name, book, with_library=True, book_name="book.vlb"):
    """Runs VL60.EXE on `book` (bytes, or None for a missing file); returns exit code and log."""
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(os.path.join(BUILD_DIR, "tools/refhost/VL60.EXE"), folder)
    if with_library:
        shutil.copy(os.path.join(BUILD_DIR, "sound/mixdeck.dll"), folder)
    book_path = os.path.join(folder, book_name)
    if book is not None:
        with open(book_path, "wb") as f:
            f.write(book)
    log_path = os.path.join(folder, "run.log")
    env = dict(os.environ, WINE_RUN_TIMEOUT="60")
    done = subprocess.run([*wine_programs.command(), os.path.join(folder, "VL60.EXE"),
                           windows_path(book_path), "--log", windows_path(log_path), "--quiet"],
                          env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=120, cwd=folder)
    with open(log_path, encoding="latin-1") as f:
        return done.returncode, f.read()


class RuntimeErrorsTest(unittest.TestCase):
    def test_each_failure_has_its_exit_code_and_reason(self):
        cases = [
            ("malformed script", b"version\n\nstatic.play 0\n", True, 1,
             "error: script line 3: static.play takes 2 arguments, not 1"),
            ("malformed packed book", b"VLBOOK 1\nentry s.vls 99\nversion\nend\n", True, 1,
             'error: book line 2: entry "s.vls" of 99 bytes runs past the end of the book'),
            ("missing book", None, True, 1, "error: cannot open the book"),
            ("no mixdeck.dll", b"version\n", False, 2, "error: cannot load mixdeck.dll"),
            ("failed expect", b"version\nexpect 1\nversion\n", True, 3,
             "line 2: expect 1: FAILED, line 1 answered"),
        ]
        for name, book, with_library, code, reason in cases:
            with self.subTest(name):
                exit_code, log = run(name.replace(" ", "_"), book, with_library)
                self.assertEqual(code, exit_code, log)
                self.assertIn(reason, log)
                self.assertTrue(log.rstrip().endswith(f"exit code {code}"), log)

    def test_packed_files_are_unpacked_for_the_run_and_removed_after_it(self):
        script = b"version\n"
        exit_code, log = run("packed", packed(("tour.vls", script), ("a.wav", b"RIFF")),
                             book_name="TOUR.BIN")
        self.assertEqual(0, exit_code, log)
        self.assertIn("line 1: version -> ", log)
        folder = re.search(r"unpacked 1 file to (C:\\\S+)", log)
        self.assertIsNotNone(folder, log)
        unix = os.path.join(BUILD_DIR, "wineprefix", "drive_c",
                            *folder.group(1)[3:].rstrip("\\").split("\\"))
        self.assertTrue(os.path.isdir(os.path.dirname(unix)), unix)
        self.assertFalse(os.path.exists(unix), unix)


if __name__ == "__main__":
    unittest.main()
