"""The book binder as its tests run it: the host binder, the Windows one under Wine, and a
test case with a folder of its own holding the launcher and a book. The programs below are set
by the test that uses this."""

import os
import pty
import re
import select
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


def run_windows_on_console(program, *args):
    """What a Windows program shows on a console: Wine gives one to a program whose output is a
    terminal, and draws it there in UTF-8. Cursor movements are taken out; each "erase, one
    to the right" is how it draws a blank."""
    master, slave = pty.openpty()
    process = subprocess.Popen([*wine_programs.command(), program, *args], stdin=slave,
                               stdout=slave, stderr=slave,
                               env={**os.environ, "WINE_RUN_TIMEOUT": "60", "LC_ALL": "C.UTF-8"})
    os.close(slave)
    drawn = b""
    try:
        while True:
            ready, _, _ = select.select([master], [], [], 90)
            if not ready:
                raise AssertionError(f"no end of output: {drawn!r}")
            try:
                piece = os.read(master, 65536)
            except OSError:  # the terminal's far end closed
                break
            if not piece:
                break
            drawn += piece
        process.wait(timeout=30)
    finally:
        os.close(master)
        if process.poll() is None:
            process.kill()
            process.wait()
    text = drawn.decode("utf-8").replace("\x1b[K\x1b[1C", " ")
    return process.returncode, re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text).replace("\r", "")


def shown_in_code_page(text, code_page="cp1252"):
    """Text as the Windows binder writes it to a file or pipe: in the ANSI code page (Wine's, with
    a UTF-8 host locale, is 1252), each character it cannot spell as <U+XXXX>."""
    shown = ""
    for c in text:
        try:
            c.encode(code_page)
            shown += c
        except UnicodeEncodeError:
            shown += f"<U+{ord(c):04X}>"
    return shown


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
