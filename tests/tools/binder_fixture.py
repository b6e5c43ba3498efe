"""The book binder as its tests run it: the host binder, the Windows one under Wine, and a
test case with a folder of its own holding the launcher and a book. The programs below are set
by the test that uses this."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import pe_layout

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wine_programs  # noqa: E402

BOOKBIND = None
LAUNCHER = None
WINDOWS_BOOKBIND = None


def run_bookbind(*args):
    return subprocess.run([BOOKBIND, *args], capture_output=True, text=True, timeout=60)


def run_windows(program, *args, encoding="utf-8"):
    """Runs a Windows program under Wine; its output decoded from `encoding`."""
    # Wine needs a UTF-8 host locale to pass non-ASCII arguments through.
    result = wine_programs.run(program, *args, timeout=90,
                               env={**os.environ, "WINE_RUN_TIMEOUT": "60", "LC_ALL": "C.UTF-8"})
    result.stdout = result.stdout.decode(encoding)
    result.stderr = result.stderr.decode(encoding)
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
