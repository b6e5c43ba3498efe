"""scripts/release as a release manager uses it, and its archive as a Windows user uses it.

Usage: release_test.py SOURCE_DIR BUILD_DIR VERSION
Clones SOURCE_DIR's last commit twice, runs each clone's scripts/release and checks that both
archives are the same bytes, that SHA256SUMS verifies, that the archive holds exactly what a
release holds, and that its programs, its README and its changes name VERSION, the project's,
with every program and the sample book's sounds as BUILD_DIR built them. Its texts must open
cleanly in any Notepad and their links must lead to files of the archive. Last, a Windows user's
first hour: README's commands typed into cmd in a fresh prefix make the sample book and a book of
one's own, and both play (release_try.py, through scripts/run32).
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
    "booklaunch.exe", "mixdeck.dll", "mixdeck.h", "mixdeck_bind.h", "LICENSE", "CHANGELOG.md",
    "README.txt",
    "tools/bookbind.exe", "tools/bookexplain.exe", "tools/soundcheck.exe", "tools/VL60.EXE",
    "samples/tour/tour.vls", "samples/tour/effect.wav", "samples/tour/music.wav",
    "docs/index.txt", "docs/book-format.md", "docs/bookbind.md", "docs/bookexplain.md",
    "docs/install.md", "docs/mixdeck.md", "docs/soundcheck.md",
]
TOOLS = ["tools/bookbind.exe", "tools/bookexplain.exe", "tools/soundcheck.exe", "tools/VL60.EXE"]
# Every program and sound is the file the build makes.
BUILT = {"booklaunch.exe": "launcher/booklaunch.exe", "mixdeck.dll": "sound/mixdeck.dll",
         "tools/bookbind.exe": "tools/bookbind/bookbind.exe",
         "tools/bookexplain.exe": "tools/bookexplain/bookexplain.exe",
         "tools/soundcheck.exe": "tools/soundcheck/soundcheck.exe",
         "tools/VL60.EXE": "tools/refhost/VL60.EXE",
         "samples/tour/effect.wav": "samples/tour/effect.wav",
         "samples/tour/music.wav": "samples/tour/music.wav"}
TEXTS = [name for name in CONTENTS if not name.endswith((".exe", ".EXE", ".dll", ".wav"))]
# What belongs to the repository's own pages, not to a Windows user's.
DEVELOPER_WORDS = ["build/", "scripts/", "Linux", "wine-run", "ctest", "```sh", "host binder"]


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
        changes = self.member("CHANGELOG.md").decode().replace("\r\n", "\n")
        entry = re.search(r"^## \[([^\]]+)\] - \d{4}-\d{2}-\d{2}$", changes, re.M)
        self.assertEqual(entry and entry.group(1), text)

    def test_texts_show_in_windows_95_notepad(self):
        # CRLF alone, and ASCII: Notepad before Windows 10 shows an LF file as one line, and
        # before Windows 2000 it knows no UTF-8.
        for name in TEXTS:
            with self.subTest(name):
                text = self.member(name)
                self.assertTrue(text.endswith(b"\r\n"), "no line end at the end")
                self.assertNotIn(b"\n", text.replace(b"\r\n", b""), "a line end that is not CRLF")
                self.assertNotIn(b"\r", text.replace(b"\r\n", b""), "a line end that is not CRLF")
                outside = [(n, line) for n, line in enumerate(text.split(b"\r\n"), 1)
                           if any(b > 126 or (b < 32 and b != 9) for b in line)]
                self.assertEqual(outside, [], "characters outside ASCII")

    def test_readme_describes_every_file(self):
        readme = self.member("README.txt").decode("ascii")
        for name in CONTENTS:
            if name.startswith("samples/"):
                name = "samples/tour"
            if not name.startswith("docs/") and name != "README.txt":
                self.assertIn(name.replace("/", "\\"), readme, f"{name} not described")
        self.assertIn("docs\\index.txt", readme)

    def test_docs_speak_to_windows_users_and_their_links_work(self):
        names = set(CONTENTS)
        pages = [n for n in TEXTS if n.startswith("docs/") or n == "README.txt"]
        for name in pages:
            with self.subTest(name):
                text = self.member(name).decode("ascii")
                for word in DEVELOPER_WORDS:
                    self.assertNotIn(word, text)
                folder = os.path.dirname(name)
                # Markdown links, relative to the page; the index names pages of its folder.
                for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", text):
                    if re.match(r"[a-z]+://", target):
                        continue
                    self.assertIn(os.path.normpath(os.path.join(folder, target)), names, target)
                # Files named the Windows way: docs\install.md in README.txt, install.md in the
                # index.
                for target in re.findall(r"\b((?:docs|samples|tools)\\[\w.\\-]+)", text):
                    # As Windows resolves it: tools\..\booklaunch.exe is booklaunch.exe.
                    path = os.path.normpath(target.rstrip(".\\").replace("\\", "/"))
                    # A folder, a file, or a program named without its extension.
                    found = [n for n in names if n in (path, path + ".exe", path + ".EXE") or
                             n.startswith(path + "/")]
                    self.assertTrue(found, target)
        index = self.member("docs/index.txt").decode("ascii")
        for page in (n for n in CONTENTS if n.startswith("docs/") and n.endswith(".md")):
            self.assertIn("\r\n" + os.path.basename(page) + " ", index, f"{page} not in the index")

    def test_sample_book_is_a_folder_that_pack_takes(self):
        script = self.member("samples/tour/tour.vls").decode("ascii")
        loaded = re.findall(r"^(?:static|stream)\.load \d+ (\S+)", script, re.M)
        self.assertEqual(sorted(set(loaded)), ["effect.wav", "music.wav"])
        for name in ("effect.wav", "music.wav"):
            with self.subTest(name):
                sound = self.member("samples/tour/" + name)
                self.assertEqual((sound[:4], sound[8:16]), (b"RIFF", b"WAVEfmt "))
                # Plain PCM, 44100 Hz, 16-bit stereo.
                self.assertEqual(sound[20:24], bytes([1, 0, 2, 0]))
                self.assertEqual(int.from_bytes(sound[24:28], "little"), 44100)

    def test_a_windows_user_plays_the_sample_and_a_book_of_their_own(self):
        # Where this machine cannot run 32-bit programs, scripts/run32 runs it in the guest.
        result = subprocess.run(
            [os.path.join(SOURCE_DIR, "scripts", "run32"), "/usr/bin/python3",
             os.path.join(SOURCE_DIR, "tests", "scripts", "release_try.py"), self.archive],
            capture_output=True, text=True, timeout=1800, cwd=dist,
            env={**os.environ, "RUN32_SHARE": dist})
        print(result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout[-4000:] + result.stderr[-2000:])
        self.assertIn("every book played", result.stdout)

    def test_licence_lets_books_ship_the_files(self):
        licence = self.member("LICENSE").decode()
        self.assertTrue(licence.startswith("MIT License\r\n"), licence[:40])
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
