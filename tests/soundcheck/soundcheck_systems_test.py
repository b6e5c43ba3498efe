#!/usr/bin/env python3
"""soundcheck_systems_test.py VERSION SOUNDCHECK PROJECT_VERSION

soundcheck on the systems the books run on. VERSION is Wine's name of the Windows version the
prefix reports (win95, nt40); needs WINE_RUN (set by add_wine_test with a prefix of the test's
own). Over files the library's own checks refuse, what soundcheck says needs no sound device; for
a file it takes, the device answers yes or is missing (unknown), and the rest of the report is the
file's. Then --version.
"""
import os
import shlex
import struct
import subprocess
import sys
import tempfile
import unittest

VERSION = SOUNDCHECK = PROJECT_VERSION = None


def wine(*args):
    command = shlex.split(os.environ["WINE_RUN"]) + list(args)
    return subprocess.run(command, capture_output=True)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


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

    def test_version(self):
        shown = wine(SOUNDCHECK, "--version")
        self.assertEqual((shown.returncode, shown.stdout, shown.stderr),
                         (0, f"soundcheck {PROJECT_VERSION}\r\n".encode(), b""))


if __name__ == "__main__":
    VERSION, SOUNDCHECK, PROJECT_VERSION = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)
