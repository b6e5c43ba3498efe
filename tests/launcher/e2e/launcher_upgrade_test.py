"""Older compiled books and their upgrades under Wine: in each setup the
upgraded book starts exactly the command line its old launcher's resources
call for, or shows the old book's own message and caption, as the old file
does; and bookexplain reports the same outcome for both.

Usage: launcher_upgrade_test.py LAUNCHER.exe BOOKBIND RECORD_ARGS.exe CLOSE_DIALOG.exe
                                KEEP_DESKTOP.exe BOOKEXPLAIN.exe OLD_LAUNCHERS_DIR
                                [unittest arguments]
The older launchers are 32-bit programs (tests/tools/old_launchers); the
fixtures and the way of running a launcher are those of launcher_fixture.py.
"""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))

import launcher_fixture as e2e  # noqa: E402
import pe_layout  # noqa: E402
from launcher_fixture import APP_PATHS, EXTENSIONS, SETTINGS_PLACES, host, reg  # noqa: E402

setUpModule = e2e.setUpModule
tearDownModule = e2e.tearDownModule

OLD_LAUNCHERS = None


class OldResources:
    """What an old launcher's resources call for: its first program name, the
    settings section and key of the runtime directory, its caption format and
    its message for a runtime that is not found."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        pe = pe_layout.load(data)
        _, self.program, _ = pe_layout.path_resource(pe, data, "ZZZVLBSPAWNPATH")
        texts = {id: text
                 for (id, _), text in pe_layout.string_texts(pe_layout.resources(pe, data)).items()}
        self.section, self.key = texts[4], texts[5]
        self.caption, self.not_found = texts[1], texts[102]


class Upgraded(e2e.ExplainedCase):
    def place(self, fixture, win_path, upgraded):
        """The old compiled book, or its upgrade, at win_path."""
        old = os.path.join(OLD_LAUNCHERS, fixture + ".exe")
        path = host(win_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.exists(path):
            os.remove(path)
        if not upgraded:
            shutil.copy(old, path)
            return win_path
        result = subprocess.run([e2e.BOOKBIND, "upgrade", old, path, "--launcher", e2e.LAUNCHER],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return win_path

    def settings_for(self, path, old, directory):
        with open(path, "wb") as f:
            f.write(f"[{old.section}]\r\n{old.key}={directory}\r\n".encode("cp1252"))

    def test_same_start_as_the_old_launcher(self):
        book = "C:\\e2e\\books\\TOUR.EXE"
        quoted = b' "C:\\e2e\\books\\TOUR.EXE" '
        # Every fixture once, every way of finding the runtime once: the guest's
        # Wine is slow.
        cases = [
            # fixture, setup: "settings", "registry" or "win.ini"
            ("german-1252", "settings"),
            ("icon-french", "settings"),
            ("reordered", "settings"),
            ("lld-msvc", "registry"),
            ("signed", "win.ini"),
        ]
        for fixture, setup in cases:
            old = OldResources(os.path.join(OLD_LAUNCHERS, fixture + ".exe"))
            name = old.program.decode("cp1252")
            if setup == "settings":
                runtime = "C:\\e2e\\rt\\" + name + ".EXE"
                expected = b"C:\\e2e\\rt\\" + old.program + quoted
            elif setup == "registry":
                runtime = "C:\\e2e\\rt_app\\" + name + ".EXE"
                expected = b"C:\\e2e\\rt_app\\" + old.program + quoted
            else:
                runtime = "C:\\e2e\\assoc\\RT.EXE"
                expected = b"C:\\e2e\\assoc\\RT.EXE " + quoted
            for upgraded in (False, True):
                with self.subTest(fixture=fixture, setup=setup, upgraded=upgraded):
                    self.reset()
                    if setup == "settings":
                        self.settings_for(SETTINGS_PLACES[0], old, "C:\\e2e\\rt")
                    elif setup == "registry":
                        self.assertEqual(reg("add", APP_PATHS, "/ve", "/d",
                                             "C:\\e2e\\app\\VL60.EXE", "/f"), 0)
                        os.makedirs(host("C:\\e2e\\app"))
                        self.settings_for(host("C:\\e2e\\app\\ORVA.INI"), old, "C:\\e2e\\rt_app")
                    else:
                        self.assertEqual(reg("add", EXTENSIONS, "/v", "vlb", "/d",
                                             "C:\\e2e\\assoc\\RT.EXE ^.vlb", "/f"), 0)
                    self.runtime(runtime)
                    self.place(fixture, book, upgraded)
                    self.assert_started(book, runtime, expected)

    def test_same_message_as_the_old_launcher(self):
        book = "C:\\e2e\\books\\TOUR.EXE"
        for fixture in ["german-1252"]:
            old = OldResources(os.path.join(OLD_LAUNCHERS, fixture + ".exe"))
            for upgraded in (False, True):
                with self.subTest(fixture=fixture, upgraded=upgraded):
                    self.reset()
                    self.place(fixture, book, upgraded)
                    self.assert_message(book, 2, old.caption.replace("%s", "TOUR"),
                                        old.not_found)


if __name__ == "__main__":
    (e2e.LAUNCHER, e2e.BOOKBIND, e2e.RECORD_ARGS, e2e.CLOSE_DIALOG, e2e.KEEP_DESKTOP,
     e2e.BOOKEXPLAIN, OLD_LAUNCHERS) = sys.argv[1:8]
    unittest.main(argv=[sys.argv[0], *sys.argv[8:]], verbosity=2)
