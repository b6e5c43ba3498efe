#!/usr/bin/env python3
"""soundcheck_systems_test.py VERSION SOUNDCHECK PROJECT_VERSION

soundcheck on the systems the books run on. VERSION is Wine's name of the Windows version the
prefix reports (win95, nt40); needs WINE_RUN (set by add_wine_test with a prefix of the test's
own). Over files the library's own checks refuse, what soundcheck says needs no sound device; for
a file it takes, the device answers yes or is missing (unknown), and the rest of the report is the
file's. Then --version.
"""
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wine_programs  # noqa: E402
from wine_programs import windows_path  # noqa: E402

VERSION = SOUNDCHECK = PROJECT_VERSION = None


def wine(*args):
    # Wine needs a UTF-8 host locale to pass names outside its code page (1252 here) through.
    return wine_programs.run(*args, env={**os.environ, "LC_ALL": "C.UTF-8"})


def wave(tag=1, outer=b"RIFF", frames=1000):
    fmt = struct.pack("<HHIIHH", tag, 1, 8000, 8000, 1, 8)
    data = bytes(range(256)) * (frames // 256) + bytes(frames % 256)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt +
            b"data" + struct.pack("<I", len(data)) + data)
    return outer + struct.pack("<I", len(body)) + body


def setUpModule():
    result = wine("reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/t", "REG_SZ", "/d",
                  VERSION, "/f")
    if result.returncode != 0:
        raise RuntimeError(f"could not set the prefix's Windows version to {VERSION}")


class OnThisSystem(unittest.TestCase):
    def test_reports(self):
        with tempfile.TemporaryDirectory(prefix="soundcheck-") as folder:
            def path(name):
                return windows_path(os.path.join(folder, name))

            files = {"taken.wav": wave(), "float.wav": wave(tag=3),
                     "rifx.wav": wave(outer=b"RIFX")}
            for name, image in files.items():
                with open(os.path.join(folder, name), "wb") as out:
                    out.write(image)
            checked = wine(SOUNDCHECK, path("float.wav"), path("rifx.wav"),
                           path("missing.wav"), path("taken.wav"))
            self.assertEqual(checked.returncode, 1, checked.stderr)
            reports = checked.stdout.decode("ascii").split("\r\n\r\n")
            self.assertEqual(reports[:3], [
                f"{path('float.wav')}\r\n"
                "  static slot: no: format tag 0x0003 (IEEE float): only tag 1, plain PCM, is "
                "taken; convert it to 16-bit PCM, e.g. sox IN.wav -e signed-integer -b 16 "
                "OUT.wav\r\n"
                "  stream slot: no: as for the static slot\r\n"
                "  format:      IEEE float (tag 0x0003), 1 channel, 8000 Hz, 8 bits (1-byte "
                "blocks, 8000 bytes/s)\r\n"
                "  chunks:      'fmt ' (16 bytes) at 12",
                f"{path('rifx.wav')}\r\n"
                "  static slot: no: big-endian RIFF ('RIFX'): only little-endian RIFF files are "
                "taken\r\n"
                "  stream slot: no: as for the static slot",
                f"{path('missing.wav')}\r\n"
                "  static slot: no: no such file\r\n"
                "  stream slot: no: as for the static slot",
            ])
            taken = reports[3].split("\r\n")
            self.assertEqual(taken[0], path("taken.wav"))
            for line, kind in ((taken[1], "static"), (taken[2], "stream")):
                self.assertRegex(line, rf"^  {kind} slot: (yes|unknown: the library takes the "
                                       rf"file and asks for a {kind} buffer of \d+ bytes)")
            self.assertEqual(taken[3:], [
                "  format:      PCM, 1 channel, 8000 Hz, 8 bits (1-byte blocks, 8000 bytes/s)",
                "  duration:    0.125 s",
                "  data:        1000 bytes, as declared",
                "  chunks:      'fmt ' (16 bytes) at 12, 'data' (1000 bytes) at 36",
                "",
            ])

    def test_names_the_code_page_cannot_spell(self):
        """On NT the Unicode command line: a file in a Cyrillic folder is checked through its
        short form and named as the user knows it. Windows 95 has no Unicode file calls, and
        soundcheck reads the ANSI command line there, as before."""
        unmatched = ("\r\n  static slot: no: no file matches this pattern\r\n"
                     "  stream slot: no: as for the static slot\r\n")
        with tempfile.TemporaryDirectory(prefix="soundcheck-") as folder:
            books = os.path.join(folder, "\u041a\u043d\u0438\u0433\u0438")
            os.mkdir(books)
            with open(os.path.join(books, "taken.wav"), "wb") as out:
                out.write(wave())
            checked = wine(SOUNDCHECK, windows_path(books) + "\\*.wav",
                           windows_path(books) + "\\*.wave")
            self.assertEqual(checked.returncode, 1, checked.stderr)
            reports = checked.stdout.decode("ascii").split("\r\n\r\n")
            if VERSION == "win95":
                self.assertEqual(reports, [windows_path(folder) + "\\?????\\*.wav" + unmatched[:-2],
                                           windows_path(folder) + "\\?????\\*.wave" + unmatched])
                return
            shown = windows_path(folder) + "\\<U+041A><U+043D><U+0438><U+0433><U+0438>"
            taken = reports[0].split("\r\n")
            self.assertEqual(taken[0], shown + "\\taken.wav")
            for line, kind in ((taken[1], "static"), (taken[2], "stream")):
                self.assertRegex(line, rf"^  {kind} slot: (yes|unknown: the library takes the "
                                       rf"file and asks for a {kind} buffer of \d+ bytes)")
            self.assertEqual(taken[3:5], [
                "  format:      PCM, 1 channel, 8000 Hz, 8 bits (1-byte blocks, 8000 bytes/s)",
                "  duration:    0.125 s"])
            self.assertEqual(reports[1], shown + "\\*.wave" + unmatched)

    def test_version(self):
        shown = wine(SOUNDCHECK, "--version")
        self.assertEqual((shown.returncode, shown.stdout, shown.stderr),
                         (0, f"soundcheck {PROJECT_VERSION}\r\n".encode(), b""))


if __name__ == "__main__":
    VERSION, SOUNDCHECK, PROJECT_VERSION = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)
