"""scripts/release as a release manager uses it: two runs on one commit, in other folders.

Usage: release_test.py SOURCE_DIR BUILD_DIR VERSION
Clones SOURCE_DIR's last commit twice, runs each clone's scripts/release and checks that both
archives are the same bytes, that SHA256SUMS verifies, that the archive holds exactly what a
release holds, and that its programs, its README and its changes name VERSION, the project's,
with every program as BUILD_DIR built it.
"""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

import pefile

SOURCE_DIR = BUILD_DIR = VERSION = None

CONTENTS = [
    "booklaunch.exe", "mixdeck.dll", "mixdeck.h", "LICENSE", "CHANGELOG.md", "README.txt",
    "tools/bookbind.exe", "tools/bookexplain.exe", "tools/soundcheck.exe", "tools/VL60.EXE",
    "docs/README.md", "docs/book-format.md", "docs/bookbind.md", "docs/bookexplain.md",
    "docs/fuzzing.md", "docs/install.md", "docs/mixdeck.md", "docs/performance.md",
    "docs/soundcheck.md",
]
TOOLS = ["tools/bookbind.exe", "tools/bookexplain.exe", "tools/soundcheck.exe", "tools/VL60.EXE"]
# Every program is the file the build makes.
BUILT = {"booklaunch.exe": "launcher/booklaunch.exe", "mixdeck.dll": "sound/mixdeck.dll",
         "tools/bookbind.exe": "tools/bookbind/bookbind.exe",
         "tools/bookexplain.exe": "tools/bookexplain/bookexplain.exe",
         "tools/soundcheck.exe": "tools/soundcheck/soundcheck.exe",
         "tools/VL60.EXE": "tools/refhost/VL60.EXE"}


def release(folder):
    clone = os.path.join(folder, "clone")
    subprocess.run(["git", "clone", "-q", SOURCE_DIR, clone], check=True)
    result = subprocess.run([os.path.join(clone, "scripts", "release")], capture_output=True,
                            text=True, timeout=1200)
    if result.returncode != 0:
        raise AssertionError(f"scripts/release failed: {result.stdout[-2000:]}{result.stderr[-2000:]}")
    return os.path.join(clone, "dist")


def setUpModule():
    global scratch, dist, second_dist
    scratch = tempfile.TemporaryDirectory(prefix="release-test-")
    dist = release(os.path.join(scratch.name, "first"))
    second_dist = release(os.path.join(scratch.name, "somewhere", "else"))


def tearDownModule():
    scratch.cleanup()


class Release(unittest.TestCase):
    def setUp(self):
        self.top = f"vellora-delivery-{VERSION}-win32"
        self.archive = os.path.join(dist, self.top + ".zip")

    def member(self, name):
        with zipfile.ZipFile(self.archive) as z:
            return z.read(f"{self.top}/{name}")

    def test_two_runs_give_the_same_bytes(self):
        for name in (self.top + ".zip", "SHA256SUMS"):
            with open(os.path.join(dist, name), "rb") as a, \
                    open(os.path.join(second_dist, name), "rb") as b:
                self.assertTrue(a.read() == b.read(), f"{name} differs")

    def test_checksums_verify(self):
        result = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=dist, capture_output=True,
                                text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, f"{self.top}.zip: OK\n")

    def test_holds_what_a_release_holds(self):
        self.assertEqual(sorted(os.listdir(dist)), sorted([self.top + ".zip", "SHA256SUMS"]))
        with zipfile.ZipFile(self.archive) as z:
            self.assertIsNone(z.testzip())
            files = [i.filename for i in z.infolist() if not i.is_dir()]
        self.assertEqual(sorted(files), sorted(f"{self.top}/{name}" for name in CONTENTS))
        for name, built in BUILT.items():
            with open(os.path.join(BUILD_DIR, built), "rb") as f:
                self.assertTrue(self.member(name) == f.read(), f"{name} is not the built file")

    def test_everything_names_one_version(self):
        text = VERSION
        self.assertRegex(text, r"^\d+\.\d+\.\d+$")
        numbers = [int(n) for n in text.split(".")]
        for name in TOOLS:
            with self.subTest(name):
                image = pefile.PE(data=self.member(name))
                fixed = image.VS_FIXEDFILEINFO[0]
                self.assertEqual([fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                                  fixed.FileVersionLS >> 16], numbers)
                strings = {k.decode(): v.decode() for info in image.FileInfo[0]
                           if hasattr(info, "StringTable") for table in info.StringTable
                           for k, v in table.entries.items()}
                self.assertEqual(strings["FileVersion"], text)
                self.assertEqual(strings["ProductVersion"], text)
                self.assertEqual(strings["OriginalFilename"], os.path.basename(name))
        self.assertIn(b"\0" + text.encode() + b"\0", self.member("mixdeck.dll"))
        self.assertIn(f"Vellora book delivery {text}\r\n".encode(), self.member("README.txt"))
        # The newest entry comes first.
        entry = re.search(r"^## \[([^\]]+)\] - \d{4}-\d{2}-\d{2}$", self.member("CHANGELOG.md").decode(),
                          re.M)
        self.assertEqual(entry and entry.group(1), text)

    def test_readme_shows_in_windows_95_notepad(self):
        readme = self.member("README.txt")
        self.assertNotIn(b"\n", readme.replace(b"\r\n", b""), "a line end that is not CRLF")
        self.assertNotIn(b"\r", readme.replace(b"\r\n", b""), "a line end that is not CRLF")
        readme.decode("cp1252")
        for name in CONTENTS:
            if not name.startswith("docs/") and name != "README.txt":
                self.assertIn(name.replace("/", "\\").encode(), readme, f"{name} not described")

    def test_licence_lets_books_ship_the_files(self):
        licence = self.member("LICENSE").decode()
        self.assertTrue(licence.startswith("MIT License\n"), licence[:40])
        self.assertIn("Copyright (c)", licence)

    def test_archive_entries_carry_the_commit_time(self):
        commit = int(subprocess.run(["git", "-C", SOURCE_DIR, "log", "-1", "--format=%ct"],
                                    capture_output=True, text=True, check=True).stdout)
        with zipfile.ZipFile(self.archive) as z:
            times = {i.date_time for i in z.infolist()}
        expected = time.gmtime(commit)[:6]
        # Zip times have two-second steps.
        self.assertEqual(times, {expected[:5] + (expected[5] // 2 * 2,)})


if __name__ == "__main__":
    SOURCE_DIR, BUILD_DIR, VERSION = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
