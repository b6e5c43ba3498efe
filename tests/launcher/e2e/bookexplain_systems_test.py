"""bookexplain on the systems the books run on: Windows 95 and NT 4.

Usage: bookexplain_systems_test.py VERSION LAUNCHER.exe BOOKBIND RECORD_ARGS.exe BOOKEXPLAIN.exe
                                   [unittest arguments]
VERSION is Wine's name of the Windows version the prefix reports (win95, nt40). Needs WINE_RUN
and BUILD_DIR (set by add_wine_test with a prefix of the test's own). For each way of finding
the runtime, and for none, what bookexplain reports must be what the launcher then does. No
display: a message box returns at once, and the launcher's exit code tells that it showed one.
"""

import os
import shutil
import sys
import unittest

import launcher_fixture as e2e

VERSION = None
TOUR = "C:\\e2e\\books\\TOUR.EXE"
QUOTED = b' "C:\\e2e\\books\\TOUR.EXE" '

# The e2e cases read message boxes off a display; these need none.
e2e.WINE_ENV = {**e2e.WINE_ENV, "WINE_RUN_NEEDS": ""}


def setUpModule():
    code, _ = e2e.wine("reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/t", "REG_SZ",
                       "/d", VERSION, "/f")
    if code != 0:
        raise RuntimeError(f"could not set the prefix's Windows version to {VERSION}")


class OnThisSystem(e2e.LauncherCase):
    def reset(self):
        # Registry values are taken away by the cases that set them: each Wine process costs.
        shutil.rmtree(e2e.ROOT, ignore_errors=True)
        for path in e2e.SETTINGS_PLACES:
            if os.path.exists(path):
                os.remove(path)

    def reg_value(self, key, *value):
        self.assertEqual(e2e.reg("add", key, *value, "/f"), 0)
        self.addCleanup(e2e.reg, "delete", key, *value[:2] if value[0] == "/v" else (), "/f")

    def explained_outcome(self):
        before = e2e.recorded_command_lines()
        code, output = e2e.wine(BOOKEXPLAIN, TOUR)
        self.assertEqual(code, 0, output)
        self.assertEqual(e2e.recorded_command_lines(), before, "bookexplain started a program")
        self.report = e2e.report_lines(output)
        return e2e.reported_outcome(output)

    def launched_code(self):
        code, message = self.launch(TOUR)
        self.assertIsNone(message)
        return code

    def test_runtime_found(self):
        def by_registry():
            self.reg_value(e2e.APP_PATHS, "/ve", "/d", "C:\\e2e\\app\\VL60.EXE")
            self.settings(e2e.host("C:\\e2e\\app\\ORVA.INI"), registered="C:\\e2e\\rt")

        def by_settings_file():
            self.settings(e2e.SETTINGS_PLACES[0], registered="C:\\e2e\\rt")

        def by_win_ini():
            self.reg_value(e2e.EXTENSIONS, "/v", "vlb", "/d", "C:\\e2e\\rt\\VL60.EXE ^.vlb")

        cases = [
            # name, setup, the runtime expected to start, its command line
            ("App Paths key naming the settings file's folder", by_registry,
             "C:\\e2e\\rt\\VL60.EXE", b"C:\\e2e\\rt\\VL60" + QUOTED),
            ("settings file in the Windows folder", by_settings_file,
             "C:\\e2e\\rt\\VL60.EXE", b"C:\\e2e\\rt\\VL60" + QUOTED),
            ("win.ini file association", by_win_ini,
             "C:\\e2e\\rt\\VL60.EXE", b"C:\\e2e\\rt\\VL60.EXE " + QUOTED),
        ]
        for name, setup, runtime, expected in cases:
            with self.subTest(name):
                self.reset()
                setup()
                self.runtime(runtime)
                self.book(TOUR)
                outcome = self.explained_outcome()
                self.assertEqual(self.launched_code(), 0)
                self.assertEqual(self.recorded(runtime), expected)
                self.assertEqual(outcome, {"starts": runtime,
                                           "command line": expected.decode("cp1252"),
                                           "exit code": "0"})
                if setup == by_win_ini:
                    # Wine keeps win.ini's [extensions] in the registry whatever version it
                    # reports, as NT does.
                    self.assertIn(("win.ini value", "section [extensions], key [vlb]: "
                                   "[C:\\e2e\\rt\\VL60.EXE ^.vlb], read from the registry: this "
                                   "system keeps win.ini's [extensions] in [HKEY_CURRENT_USER\\"
                                   "Software\\Microsoft\\Windows NT\\CurrentVersion\\Extensions]"),
                                  self.report)
                self.doCleanups()

    def test_runtime_missing(self):
        self.book(TOUR)
        outcome = self.explained_outcome()
        self.assertEqual(self.launched_code(), 2)
        self.assertEqual(e2e.recorded_command_lines(), set())
        self.assertEqual(outcome, {"message box": e2e.MSG_NOT_FOUND,
                                   "caption": "TOUR Startup System", "exit code": "2"})


if __name__ == "__main__":
    VERSION, e2e.LAUNCHER, e2e.BOOKBIND, e2e.RECORD_ARGS, BOOKEXPLAIN = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0], *sys.argv[6:]], verbosity=2)
