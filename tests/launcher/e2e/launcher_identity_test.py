"""The real launcher under Wine, bound with the book's own icon and version
texts: the copy, whose resource section the binder rebuilt, starts the runtime
exactly as the plain copy does.

Usage: launcher_identity_test.py LAUNCHER.exe BOOKBIND RECORD_ARGS.exe CLOSE_DIALOG.exe
                                 KEEP_DESKTOP.exe [unittest arguments]
Runs in a prefix of its own with a display; the fixtures and the way of running
the launcher are those of launcher_fixture.py.
"""

import os
import shutil
import sys
import tempfile
import unittest

# The icon files of the binder's tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

import icon_files  # noqa: E402
import launcher_fixture as e2e  # noqa: E402
from launcher_fixture import SETTINGS_PLACES  # noqa: E402

setUpModule = e2e.setUpModule
tearDownModule = e2e.tearDownModule

TOUR = "C:\\e2e\\books\\TOUR.EXE"
QUOTED_TOUR = b' "C:\\e2e\\books\\TOUR.EXE" '
VERSION = ["--product", "Tour of the Abbey", "--company", "Ära Press",
           "--description", "A guided tour", "--version", "2.1.0.17"]


class BookIdentity(e2e.LauncherCase):
    def setUp(self):
        super().setUp()
        folder = tempfile.mkdtemp(prefix="launcher-identity-")
        self.addCleanup(shutil.rmtree, folder)
        self.drawn = os.path.join(folder, "drawn.ico")
        with open(self.drawn, "wb") as f:
            f.write(icon_files.drawn_icon())
        self.magick = os.path.join(folder, "magick.ico")
        icon_files.magick_icon(self.magick)

    def test_runtime_started_as_from_plain_copy(self):
        vl60 = b"C:\\e2e\\rt\\VL60" + QUOTED_TOUR + b"first second"
        cases = [
            # name, bind options, runtime expected to start, its command line
            ("plain copy", [], "C:\\e2e\\rt\\VL60.EXE", vl60),
            ("icon and version", ["--icon", self.drawn, *VERSION], "C:\\e2e\\rt\\VL60.EXE", vl60),
            ("ImageMagick's icon", ["--icon", self.magick], "C:\\e2e\\rt\\VL60.EXE", vl60),
            ("version texts only", VERSION[:6], "C:\\e2e\\rt\\VL60.EXE", vl60),
            ("icon, version and program names relative to the launcher's drive",
             ["--icon", self.drawn, *VERSION, "--program", "\\e2e\\rt\\MYRT", "--launcher-drive"],
             "C:\\e2e\\rt\\MYRT.EXE", b"C:\\e2e\\rt\\MYRT" + QUOTED_TOUR + b"first second"),
        ]
        for name, options, runtime, expected in cases:
            with self.subTest(name):
                self.reset()
                self.settings(SETTINGS_PLACES[0], registered="C:\\e2e\\rt")
                self.runtime(runtime)
                self.book(TOUR, *options)
                self.assert_started(TOUR, runtime, expected, "first", "second")


if __name__ == "__main__":
    (e2e.LAUNCHER, e2e.BOOKBIND, e2e.RECORD_ARGS, e2e.CLOSE_DIALOG,
     e2e.KEEP_DESKTOP) = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0], *sys.argv[6:]], verbosity=2)
