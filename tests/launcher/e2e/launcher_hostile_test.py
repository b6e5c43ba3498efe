"""Hostile input for the real launcher under Wine: long own paths, long argument
tails, odd settings and profile values, damaged path resources.

Usage: launcher_hostile_test.py LAUNCHER.exe BOOKBIND RECORD_ARGS.exe CLOSE_DIALOG.exe
                                REMOVE_RESOURCE.exe KEEP_DESKTOP.exe [unittest arguments]
Runs in a prefix of its own with a display; the fixtures and the way of running
the launcher are those of launcher_fixture.py.
"""

import sys
import unittest

import pefile

import launcher_fixture as e2e
from launcher_fixture import (EXTENSIONS, MSG_CORRUPT_RESOURCE, MSG_NOT_FOUND, MSG_REFUSED,
                              SETTINGS_PLACES, host, reg)

setUpModule = e2e.setUpModule
tearDownModule = e2e.tearDownModule

MSG_TOO_LONG = "The arguments are too long to pass to the Vellora runtime system."

TOUR = "C:\\e2e\\books\\TOUR.EXE"
QUOTED_TOUR = b' "C:\\e2e\\books\\TOUR.EXE" '
# CreateProcessA's limit, terminator included.
COMMAND_LINE_SIZE = 32767


def long_launcher_path(length):
    """A launcher path of exactly length characters, three folders deep."""
    folders = "C:\\e2e\\long\\" + "a" * 100 + "\\" + "b" * 100 + "\\"
    name = "T" * (length - len(folders) - 4) + ".EXE"
    return folders + name


def tail_text(length):
    """An argument tail without blanks or quotes, which Wine passes on as it stands,
    made of every other printable character so that a shifted byte shows."""
    alphabet = "".join(chr(c) for c in range(33, 127) if chr(c) != '"')
    return (alphabet * (length // len(alphabet) + 1))[:length]


class Launcher(e2e.LauncherCase):
    def assert_outcome(self, launcher, runtime, expected, message, *args):
        """Either the runtime started with the expected command line, or the
        launcher showed (caption, text, exit code) and started nothing."""
        if message is None:
            self.assert_started(launcher, runtime, expected, *args)
        else:
            caption, text, exit_code = message
            code, shown = self.launch(launcher, *args, box=True)
            self.assertEqual(shown, (caption, text))
            self.assertEqual(code, exit_code, self.launch_report())
            if runtime is not None:
                self.assertIsNone(self.recorded(runtime, wait=0), f"{runtime} started")


class LauncherPath(Launcher):
    def test_launcher_path_length(self):
        # GetModuleFileNameA is given 260 characters: a path that needs them all comes back cut,
        # and a cut path names some other file. The runtime then gets the path's short form,
        # which the Unicode calls give.
        short_form = rb'C:\\e2e\\long(?:\\[!-~]{1,12}){3}'
        for length in (259, 260, 261):
            with self.subTest(length=length):
                self.reset()
                self.settings(SETTINGS_PLACES[0], registered="C:\\e2e\\rt")
                runtime = self.runtime("C:\\e2e\\rt\\VL60.EXE")
                launcher = self.book(long_launcher_path(length))
                self.assertEqual(len(launcher), length)
                code, _ = self.launch(launcher)
                self.assertEqual(code, 0, self.launch_report())
                line = self.recorded(runtime)
                if length < 260:
                    self.assertEqual(line, b'C:\\e2e\\rt\\VL60 "' + launcher.encode() + b'" ')
                else:
                    self.assertRegex(line, rb'^C:\\e2e\\rt\\VL60 "' + short_form + rb'" $')


class ArgumentTail(Launcher):
    def test_tail_up_to_the_limit(self):
        prefix = b"C:\\e2e\\rt\\VL60" + QUOTED_TOUR
        longest = COMMAND_LINE_SIZE - 1 - len(prefix)
        cases = [
            # tail length, message when the runtime's command line does not fit
            (783, None),
            (16384, None),
            (longest, None),
            (longest + 1, ("TOUR Startup System", MSG_TOO_LONG, 2)),
            # Still within the launcher's own command line.
            (longest + 10, ("TOUR Startup System", MSG_TOO_LONG, 2)),
        ]
        for length, message in cases:
            with self.subTest(length=length):
                self.reset()
                self.settings(SETTINGS_PLACES[0], registered="C:\\e2e\\rt")
                runtime = self.runtime("C:\\e2e\\rt\\VL60.EXE")
                self.book(TOUR)
                tail = tail_text(length)
                self.assert_outcome(TOUR, runtime, prefix + tail.encode(), message, tail)


class SettingsValues(Launcher):
    def test_runtime_directory_values(self):
        beside = "C:\\e2e\\books\\"
        cases = [
            # name, [registered apps] VL60, runtimes, runtime expected to start, its program
            # path in the command line
            ("quoted directory with a blank", '"C:\\e2e\\q rt"',
             ["C:\\e2e\\q rt\\VL60.EXE"], "C:\\e2e\\q rt\\VL60.EXE", b'"C:\\e2e\\q rt\\VL60"'),
            ("several commas", 'C:\\e2e\\rt,6.5,"x y",z', ["C:\\e2e\\rt\\VL60.EXE"],
             "C:\\e2e\\rt\\VL60.EXE", b"C:\\e2e\\rt\\VL60"),
            ("caret in the directory", "C:\\e2e\\r^t", ["C:\\e2e\\r^t\\VL60.EXE"],
             "C:\\e2e\\r^t\\VL60.EXE", b"C:\\e2e\\r^t\\VL60"),
            ("quote inside the directory: bare names next", 'C:\\e2e\\a"b',
             [beside + "VL60RUN.EXE"], beside + "VL60RUN.EXE", b"VL60RUN"),
            ("300 characters, comma early", "C:\\e2e\\rt," + "x" * 290,
             ["C:\\e2e\\rt\\VL60.EXE"], "C:\\e2e\\rt\\VL60.EXE", b"C:\\e2e\\rt\\VL60"),
            # Read cut at 262 characters: the program paths would not fit, so only
            # the bare names are tried.
            ("300-character directory", "C:\\e2e\\" + "d" * 293, [beside + "VL60.EXE"],
             beside + "VL60.EXE", b"VL60"),
        ]
        for name, value, runtimes, started, program in cases:
            with self.subTest(name):
                self.reset()
                self.settings(SETTINGS_PLACES[0], registered=value)
                for runtime in runtimes:
                    self.runtime(runtime)
                self.book(TOUR)
                self.assert_started(TOUR, started, program + QUOTED_TOUR)

    def test_fallback_values(self):
        # A value naming nothing ends in the "not found" message; one naming the
        # launcher itself must not start it again.
        not_found = ("TOUR Startup System", MSG_NOT_FOUND, 2)
        refused = ("TOUR Startup System", MSG_REFUSED, 2)
        cases = [
            # name, win.ini vlb, [Vellora Load Information] VL60, runtime,
            # its command line's program path, or the message
            ("association cut at its first caret", "C:\\e2e\\assoc\\VL60.EXE ^.vlb^x", None,
             "C:\\e2e\\assoc\\VL60.EXE", b"C:\\e2e\\assoc\\VL60.EXE ", None),
            ("association that is only a caret", "^.vlb", None, None, None, refused),
            ("association with a comma", "C:\\e2e\\assoc\\VL60.EXE,1 ^.vlb", None,
             "C:\\e2e\\assoc\\VL60.EXE", None, not_found),
            ("300-character association", "C:\\e2e\\assoc\\VL60.EXE " + "x" * 280 + " ^.vlb",
             None, "C:\\e2e\\assoc\\VL60.EXE", None, not_found),
            ("association naming the launcher", '"' + TOUR + '" ^.vlb', None, None, None,
             refused),
            ("quoted full path with a blank", None, '"C:\\e2e\\Full Path\\VL60.EXE"',
             "C:\\e2e\\Full Path\\VL60.EXE", b'"C:\\e2e\\Full Path\\VL60.EXE"', None),
            ("caret in the full path", None, "C:\\e2e\\fu^ll\\VL60.EXE",
             "C:\\e2e\\fu^ll\\VL60.EXE", b"C:\\e2e\\fu^ll\\VL60.EXE", None),
            ("full path not cut at its comma", None, "C:\\e2e\\full\\VL60.EXE,1",
             "C:\\e2e\\full\\VL60.EXE", None, not_found),
            ("300-character full path", None, "C:\\e2e\\full\\" + "f" * 288,
             None, None, not_found),
            ("full path naming the launcher", None, TOUR, None, None, refused),
        ]
        for name, association, full_path, runtime, program, message in cases:
            with self.subTest(name):
                self.reset()
                self.book(TOUR)
                if runtime is not None:
                    self.runtime(runtime)
                if association is not None:
                    self.assertEqual(reg("add", EXTENSIONS, "/v", "vlb", "/d", association, "/f"),
                                     0)
                if full_path is not None:
                    self.settings(SETTINGS_PLACES[0], load_information=full_path)
                expected = None if program is None else program + QUOTED_TOUR
                self.assert_outcome(TOUR, runtime, expected, message)


class PatchedLauncher:
    """A copy of the launcher whose RCDATA resources can be rewritten in place."""

    def __init__(self, path):
        self.path = path
        self.pe = pefile.PE(path)
        self.entries = {}
        self.ranges = []
        for kind in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for name in kind.directory.entries:
                for language in name.directory.entries:
                    data = language.data.struct
                    start = self.pe.get_offset_from_rva(data.OffsetToData)
                    label = str(name.name) if kind.id == pefile.RESOURCE_TYPE["RT_RCDATA"] else ""
                    self.ranges.append((label, start, start + data.Size))
                    if label:
                        self.entries[label] = data

    def data_range(self, name):
        entry = self.entries[name]
        start = self.pe.get_offset_from_rva(entry.OffsetToData)
        return start, start + entry.Size

    def set_size(self, name, size):
        self.entries[name].Size = size

    def fill_name(self, name, text):
        """Fills the name field to its end without a terminator, and the bytes just
        past it with non-zero bytes as far as no resource the launcher reads
        lies there, so that reading past the end shows."""
        start, end = self.data_range(name)
        field = text.encode()
        if len(field) != end - start - 4:
            raise ValueError(f"{name} holds {end - start - 4} name bytes")
        self.pe.set_bytes_at_offset(start + 4, field)
        for offset in range(end, end + 8):
            if any(label != "ZZZVLBBOOKLOC" and first <= offset < last
                   for label, first, last in self.ranges):
                break
            self.pe.set_bytes_at_offset(offset, b"X")

    def name_length(self, name):
        start, end = self.data_range(name)
        return end - start - 4

    def save(self):
        data = self.pe.write()
        self.pe.close()
        with open(self.path, "wb") as f:
            f.write(data)


class DamagedResources(Launcher):
    # Missing resources are covered by launcher_e2e_test.py.
    def test_path_resources(self):
        beside = "C:\\e2e\\books\\"
        cases = [
            # name, resource, "size" or "unterminated", value, runtimes beside the launcher,
            # runtime expected to start and its program path, or the message
            ("spawn path of 3 bytes", "ZZZVLBSPAWNPATH", "size", 3, ["VL60.EXE"], None, None,
             MSG_CORRUPT_RESOURCE),
            ("spawn path of 0 bytes", "ZZZVLBSPAWNPATH", "size", 0, ["VL60.EXE"], None, None,
             MSG_CORRUPT_RESOURCE),
            # Found at the second attempt, after the first has run.
            ("alternate path of 3 bytes", "ZZZVLBALTPATH", "size", 3, ["VL60RUN.EXE"], None,
             None, MSG_CORRUPT_RESOURCE),
            # An empty name leaves the launcher's own path as the first token.
            ("spawn path with the flag word only", "ZZZVLBSPAWNPATH", "size", 4,
             ["VL60RUN.EXE"], "VL60RUN.EXE", b"VL60RUN", None),
            ("spawn path without terminator", "ZZZVLBSPAWNPATH", "unterminated", None, [],
             None, None, None),
            ("alternate path without terminator", "ZZZVLBALTPATH", "unterminated", None, [],
             None, None, None),
        ]
        for name, resource, damage, value, runtimes, started, program, text in cases:
            with self.subTest(name):
                self.reset()
                self.book(TOUR)
                patched = PatchedLauncher(host(TOUR))
                if damage == "size":
                    patched.set_size(resource, value)
                else:
                    # A name of the field's full length, which is a program here.
                    length = patched.name_length(resource)
                    started = "N" * (length - 4) + ".EXE"
                    program = started.encode()
                    patched.fill_name(resource, started)
                    runtimes = [started]
                patched.save()
                for runtime in runtimes:
                    self.runtime(beside + runtime)
                if text is None:
                    self.assert_started(TOUR, beside + started, program + QUOTED_TOUR)
                else:
                    self.assert_message(TOUR, 1, "TOUR Startup System", text)
                    for runtime in runtimes:
                        self.assertIsNone(self.recorded(beside + runtime, wait=0))


if __name__ == "__main__":
    (e2e.LAUNCHER, e2e.BOOKBIND, e2e.RECORD_ARGS, e2e.CLOSE_DIALOG, e2e.REMOVE_RESOURCE,
     e2e.KEEP_DESKTOP) = sys.argv[1:7]
    unittest.main(argv=[sys.argv[0], *sys.argv[7:]], verbosity=2)
