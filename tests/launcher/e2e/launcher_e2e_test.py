"""End-to-end tests of the real launcher under Wine (the fixtures: launcher_fixture.py).

Usage: launcher_e2e_test.py LAUNCHER.exe BOOKBIND RECORD_ARGS.exe CLOSE_DIALOG.exe
                            REMOVE_RESOURCE.exe KEEP_DESKTOP.exe BOOKEXPLAIN.exe
                            [unittest arguments]
Needs WINE_RUN and BUILD_DIR (set by add_wine_test) and a display for the
message boxes. Each setup is explained by bookexplain first: what it reports
must be what the launcher then does, and it must start nothing itself.
"""

import os
import re
import shutil
import sys
import unittest

import launcher_fixture as e2e
from launcher_fixture import (APP_PATHS, EXTENSIONS, MSG_CORRUPT_RESOURCE, MSG_CORRUPT_RUNTIME,
                              MSG_MISSING_RESOURCE, MSG_NOT_FOUND, MSG_REFUSED, ROOT,
                              SETTINGS_PLACES, ExplainedCase, LauncherCase, host, reg,
                              report_lines, reported_outcome, wine)

setUpModule = e2e.setUpModule
tearDownModule = e2e.tearDownModule


def command_tail(command_line):
    """What follows the program name and the blanks after it."""
    if command_line.startswith(b'"'):
        end = command_line.find(b'"', 1)
        rest = command_line[end + 1:] if end >= 0 else b""
    else:
        end = command_line.find(b" ")
        rest = command_line[end:] if end >= 0 else b""
    return rest.lstrip(bytes(range(1, 33)))


class RuntimeSearch(ExplainedCase):
    def test_program_paths(self):
        tour = "C:\\e2e\\books\\TOUR.EXE"
        quoted = b' "C:\\e2e\\books\\TOUR.EXE" '
        cases = [
            # name, runtime directory in C:\windows\ORVA.INI, runtimes, bind options,
            # the runtime expected to start, its command line
            ("VL60 in the runtime directory", "C:\\e2e\\rt",
             ["C:\\e2e\\rt\\VL60.EXE", "C:\\e2e\\rt\\VL60RUN.EXE"], [],
             "C:\\e2e\\rt\\VL60.EXE", b"C:\\e2e\\rt\\VL60" + quoted),
            ("VL60RUN when VL60 is missing", "C:\\e2e\\rt\\", ["C:\\e2e\\rt\\VL60RUN.EXE"], [],
             "C:\\e2e\\rt\\VL60RUN.EXE", b"C:\\e2e\\rt\\VL60RUN" + quoted),
            ("bare name beside the launcher after the runtime directory", "C:\\e2e\\rt",
             ["C:\\e2e\\books\\VL60RUN.EXE"], [],
             "C:\\e2e\\books\\VL60RUN.EXE", b"VL60RUN" + quoted),
            ("no settings file: bare VL60", None, ["C:\\e2e\\books\\VL60.EXE"], [],
             "C:\\e2e\\books\\VL60.EXE", b"VL60" + quoted),
            # A program path with blanks is quoted, so that no C:\e2e\Vellora.exe can start.
            ("runtime directory with a blank, cut at its comma", "C:\\e2e\\Vellora Runtime,6.5",
             ["C:\\e2e\\Vellora Runtime\\VL60.EXE"], [],
             "C:\\e2e\\Vellora Runtime\\VL60.EXE", b'"C:\\e2e\\Vellora Runtime\\VL60"' + quoted),
            ("names bound in, relative to the launcher's drive", None,
             ["C:\\e2e\\rt\\MYRT.EXE"], ["--program", "\\e2e\\rt\\MYRT", "--launcher-drive"],
             "C:\\e2e\\rt\\MYRT.EXE", b"C:\\e2e\\rt\\MYRT" + quoted),
        ]
        for name, directory, runtimes, options, started, expected in cases:
            with self.subTest(name):
                self.reset()
                if directory is not None:
                    self.settings(SETTINGS_PLACES[0], registered=directory)
                for runtime in runtimes:
                    self.runtime(runtime)
                self.book(tour, *options)
                self.assert_started(tour, started, expected)
                for other in set(runtimes) - {started}:
                    self.assertIsNone(self.recorded(other, wait=0), f"{other} started too")

    def test_settings_file_search_order(self):
        tour = self.book("C:\\e2e\\books\\TOUR.EXE")
        self.assertEqual(reg("add", APP_PATHS, "/ve", "/d", "C:\\e2e\\app\\VL60.EXE", "/f"), 0)
        places = [
            ("App Paths folder", host("C:\\e2e\\app\\ORVA.INI"), "C:\\e2e\\rt_app"),
            ("beside the launcher", host("C:\\e2e\\books\\ORVA.INI"), "C:\\e2e\\rt_book"),
            ("Windows folder's orva\\runtime", SETTINGS_PLACES[1], "C:\\e2e\\rt_sub"),
            ("Windows folder", SETTINGS_PLACES[0], "C:\\e2e\\rt_win"),
        ]
        for _, path, directory in places:
            self.settings(path, registered=directory)
            self.runtime(directory + "\\VL60.EXE")
        # Each place wins while it holds the file; then it is taken away.
        for name, path, directory in places:
            with self.subTest(name):
                self.assert_started(tour, directory + "\\VL60.EXE",
                                    directory.encode() + b'\\VL60 "C:\\e2e\\books\\TOUR.EXE" ')
                os.remove(path)
                os.remove(host(directory + "\\VL60.EXE.cmdline"))

    def test_fallbacks(self):
        tour = "C:\\e2e\\books\\TOUR.EXE"
        quoted = b' "C:\\e2e\\books\\TOUR.EXE" '
        cases = [
            # name, win.ini [extensions] vlb, settings full program path, runtime, command line
            ("file association, blank before the caret kept",
             "C:\\e2e\\assoc\\VL60.EXE ^.vlb", None,
             "C:\\e2e\\assoc\\VL60.EXE", b"C:\\e2e\\assoc\\VL60.EXE " + quoted),
            ("file association with a quoted path holding blanks",
             '"C:\\e2e\\Program Files\\Vellora\\VL60.EXE" ^.vlb', None,
             "C:\\e2e\\Program Files\\Vellora\\VL60.EXE",
             b'"C:\\e2e\\Program Files\\Vellora\\VL60.EXE" ' + quoted),
            ("settings file's full program path", None, "C:\\e2e\\full\\VL60.EXE",
             "C:\\e2e\\full\\VL60.EXE", b"C:\\e2e\\full\\VL60.EXE" + quoted),
            ("settings file's full program path with blanks, quoted", None,
             "C:\\e2e\\Full Path\\VL60.EXE", "C:\\e2e\\Full Path\\VL60.EXE",
             b'"C:\\e2e\\Full Path\\VL60.EXE"' + quoted),
            ("full program path after a failed file association",
             "C:\\e2e\\gone\\VL60.EXE ^.vlb", "C:\\e2e\\full\\VL60.EXE",
             "C:\\e2e\\full\\VL60.EXE", b"C:\\e2e\\full\\VL60.EXE" + quoted),
        ]
        for name, association, full_path, runtime, expected in cases:
            with self.subTest(name):
                self.reset()
                self.book(tour)
                self.runtime(runtime)
                if association is not None:
                    self.assertEqual(reg("add", EXTENSIONS, "/v", "vlb", "/d", association, "/f"),
                                     0)
                if full_path is not None:
                    self.settings(SETTINGS_PLACES[0], load_information=full_path)
                self.assert_started(tour, runtime, expected)


class CommandLine(ExplainedCase):
    def test_arguments_passed_through(self):
        args = ["first", "second arg", "x\\y", "%PATH%", 'q"uote', "ünï"]
        # Wine turns the argument list into a command line; the tail of that line,
        # seen by a program started directly, is what the runtime must receive.
        probe = self.runtime("C:\\e2e\\probe\\PROBE.EXE")
        code, _ = wine(probe, *args)
        self.assertEqual(code, 0)
        tail = command_tail(self.recorded(probe))
        self.assertTrue(tail.startswith(b'first "second arg"'), tail)

        self.settings(SETTINGS_PLACES[0], registered="C:\\e2e\\rt")
        runtime = self.runtime("C:\\e2e\\rt\\VL60.EXE")
        tour = self.book("C:\\e2e\\books\\TOUR.EXE")
        self.assert_started(tour, runtime,
                            b'C:\\e2e\\rt\\VL60 "C:\\e2e\\books\\TOUR.EXE" ' + tail, *args)

    def test_blanks_and_accented_letters_in_launcher_path(self):
        self.settings(SETTINGS_PLACES[0], registered="C:\\e2e\\Bücher Ära\\rt")
        runtime = self.runtime("C:\\e2e\\Bücher Ära\\rt\\VL60.EXE")
        tour = self.book("C:\\e2e\\Bücher Ära\\Tour é.exe")
        self.assert_started(
            tour, runtime,
            '"C:\\e2e\\Bücher Ära\\rt\\VL60" "C:\\e2e\\Bücher Ära\\Tour é.exe" '.encode("cp1252"))


class SelfStartGuard(ExplainedCase):
    def test_launcher_named_like_runtime_is_not_started(self):
        self.settings(SETTINGS_PLACES[0], registered="C:\\e2e\\rt")
        launcher = self.book("C:\\e2e\\rt\\VL60.EXE")
        alternate = self.runtime("C:\\e2e\\rt\\VL60RUN.EXE")
        self.assert_started(launcher, alternate, b'C:\\e2e\\rt\\VL60RUN "C:\\e2e\\rt\\VL60.EXE" ')

    def test_bare_name_within_launcher_name_is_skipped(self):
        launcher = self.book("C:\\e2e\\books\\MYVL60BK.EXE")
        vl60 = self.runtime("C:\\e2e\\books\\VL60.EXE")
        alternate = self.runtime("C:\\e2e\\books\\VL60RUN.EXE")
        self.assert_started(launcher, alternate, b'VL60RUN "C:\\e2e\\books\\MYVL60BK.EXE" ')
        self.assertIsNone(self.recorded(vl60, wait=0))

    def test_every_attempt_refused(self):
        launcher = self.book("C:\\e2e\\books\\VL60.EXE", "--alt-program", "VL6")
        self.assert_message(launcher, 2, "VL60 Startup System", MSG_REFUSED)


class FolderNames(ExplainedCase):
    """Books in folders whose names the ANSI code page (1252 here) can and cannot spell: the
    runtime must get a path it can open, and the settings file beside the book must be found."""

    # Book names the code page spells, and the captions they give.
    CAPTION_CASES = [
        ("spellable name", "TOUR.EXE", "TOUR Startup System"),
        ("long spellable name", "Caf\u00e9 Tour Guide.exe", "Caf\u00e9 Tour Guide Startup System"),
    ]

    RUNTIME = "C:\\e2e\\rt\\VL60.EXE"

    def book_in(self, folder, name="TOUR.EXE"):
        """A book in C:\\e2e\\<folder>, with the settings file beside it naming C:\\e2e\\rt."""
        win_folder = "C:\\e2e\\" + folder
        self.settings(host(win_folder + "\\ORVA.INI"), registered="C:\\e2e\\rt")
        return self.book(win_folder + "\\" + name)

    def book_opened(self, win_runtime):
        with open(host(win_runtime) + ".cmdline.book", "rb") as f:
            return f.read()

    def test_runtime_opens_the_book(self):
        # A spellable path is passed on as it is; any other as its short form.
        short_form = rb'C:\\e2e\\[!-~]*~[!-~]*\\TOUR\.EXE'
        cases = [
            ("plain", "Books", re.escape(b"C:\\e2e\\Books\\TOUR.EXE")),
            ("accented, in the code page", "Caf\u00e9",
             re.escape("C:\\e2e\\Caf\u00e9\\TOUR.EXE".encode("cp1252"))),
            ("Polish: best-fit look-alikes", "Ksi\u0105\u017cki", short_form),
            ("Cyrillic", "\u041a\u043d\u0438\u0433\u0438", short_form),
            ("CJK", "\u66f8\u7c4d", short_form),
            ("emoji", "Ordner \U0001F3B5", short_form),
        ]
        for name, folder, book_path in cases:
            with self.subTest(name):
                self.reset()
                runtime = self.runtime(self.RUNTIME)
                tour = self.book_in(folder)
                outcome = reported_outcome(self.explain(tour))
                code, _ = self.launch(tour)
                self.assertEqual(code, 0)
                line = self.recorded(runtime)
                self.assertRegex(line, rb"^C:\\e2e\\rt\\VL60 \"" + book_path + rb'\" $')
                self.assertEqual(self.book_opened(runtime), b"opened")
                self.assertEqual(outcome, {"starts": runtime, "command line": line.decode("cp1252"),
                                           "exit code": "0"})

    def test_self_start_guard_in_an_unspellable_folder(self):
        folder = "\u041a\u043d\u0438\u0433\u0438"
        runtime = self.runtime(self.RUNTIME)
        self.assert_launched_at_all(self.book_in(folder))
        short_folder = self.recorded(runtime).split(b'"')[1].rsplit(b"\\", 1)[0].decode()
        # The runtime directory is the book's own folder, and the book is named like the runtime.
        self.reset()
        self.settings(host("C:\\e2e\\" + folder + "\\ORVA.INI"), registered=short_folder)
        launcher = self.book("C:\\e2e\\" + folder + "\\VL60.EXE")
        alternate = self.runtime("C:\\e2e\\" + folder + "\\VL60RUN.EXE")
        expected = f'{short_folder}\\VL60RUN "{short_folder}\\VL60.EXE" '
        outcome = reported_outcome(self.explain(launcher))
        LauncherCase.assert_started(self, launcher, alternate, expected.encode())
        self.assertEqual(outcome, {"starts": short_folder + "\\VL60RUN.EXE",
                                   "command line": expected, "exit code": "0"})

    def assert_launched_at_all(self, win_launcher):
        code, _ = self.launch(win_launcher)
        self.assertEqual(code, 0)

    def test_report_names_the_unicode_path_and_the_form_passed_on(self):
        runtime = self.runtime(self.RUNTIME)
        tour = self.book_in("\u041a\u043d\u0438\u0433\u0438")
        lines = report_lines(self.explain(tour))
        cyrillic = "C:\\e2e\\<U+041A><U+043D><U+0438><U+0433><U+0438>\\TOUR.EXE"
        self.assertIn(("book", "[" + cyrillic + "]"), lines)
        self.assertIn(("own path", "[C:\\e2e\\?????\\TOUR.EXE]"), lines)
        self.assertIn(("own path, Unicode",
                       "[" + cyrillic + "]: the code page (1252) cannot spell it"), lines)
        short = [text for label, text in lines if label == "short form"]
        self.assertEqual(len(short), 1, lines)
        self.assertRegex(short[0], r"^\[(C:\\e2e\\[!-~]*~[!-~]*\\TOUR\.EXE)\]: "
                                   r"the launcher goes on with \[\1\]$")
        self.assertIn(("looks for", "[" + short[0][1:short[0].index("]")].rsplit("\\", 1)[0] +
                       "\\ORVA.INI]: there"), lines)
        self.assert_launched_at_all(tour)
        self.assertIsNotNone(self.recorded(runtime))
        self.assertEqual(self.book_opened(runtime), b"opened")

    def test_captions_keep_the_books_own_name(self):
        for name, book_name, caption in self.CAPTION_CASES:
            with self.subTest(name):
                self.reset()
                tour = self.book_in("\u041a\u043d\u0438\u0433\u0438", book_name)
                self.assert_message(tour, 2, caption, MSG_NOT_FOUND)


class DeepFolders(ExplainedCase):
    """Books whose path is too long for the ANSI call (259 characters): the runtime gets the
    short form where that fits, and else nothing starts and the book says why."""

    RUNTIME = FolderNames.RUNTIME
    book_in = FolderNames.book_in
    book_opened = FolderNames.book_opened
    CAPTION_CASES = FolderNames.CAPTION_CASES

    PLAIN = "Kapitel_{}_Eine_lange_Ueberschrift_fuer_dieses_Kapitel"
    # "Chapter N: a long title of this chapter about a walk through the old town"
    CYRILLIC = ("\u0413\u043b\u0430\u0432\u0430_{}_\u0414\u043b\u0438\u043d\u043d\u043e\u0435_"
                "\u043d\u0430\u0437\u0432\u0430\u043d\u0438\u0435_\u044d\u0442\u043e\u0439_"
                "\u0433\u043b\u0430\u0432\u044b_\u043e_\u043f\u0440\u043e\u0433\u0443\u043b\u043a\u0435_"
                "\u043f\u043e_\u0441\u0442\u0430\u0440\u043e\u043c\u0443_\u0433\u043e\u0440\u043e\u0434\u0443")
    MSG_TOO_LONG = ("The path of the folder that holds this book is too long to be passed to the "
                    "Vellora runtime system.\r\nPlease move the book to a folder with a shorter "
                    "path, such as C:\\Books.")

    @staticmethod
    def folders(pattern, past=None, count=None):
        """Folders below C:\\e2e named by pattern, until a book in them passes past characters,
        or count of them."""
        names = []
        while (count is None and len("C:\\e2e\\" + "\\".join(names) + "\\TOUR.EXE") <= past) or \
                (count is not None and len(names) < count):
            names.append(pattern.format(len(names) + 1))
        return "\\".join(names)

    def test_runtime_opens_the_book_by_its_short_form(self):
        cases = [
            ("plain letters past 260", self.PLAIN, 260),
            ("plain letters past 520", self.PLAIN, 520),
            ("Cyrillic past 260", self.CYRILLIC, 260),
            ("Cyrillic past 520", self.CYRILLIC, 520),
        ]
        for name, pattern, past in cases:
            with self.subTest(name):
                self.reset()
                runtime = self.runtime(self.RUNTIME)
                tour = self.book_in(self.folders(pattern, past))
                self.assertGreater(len(tour), past)
                lines = report_lines(self.explain(tour))
                code, _ = self.launch(tour)
                self.assertEqual(code, 0, self.launch_report())
                line = self.recorded(runtime)
                match = re.match(rb'^C:\\e2e\\rt\\VL60 "(C:\\e2e(?:\\[!-~]{1,12})+\\TOUR\.EXE)" $',
                                 line)
                self.assertTrue(match, line)
                self.assertLess(len(match.group(1)), 260)
                self.assertEqual(self.book_opened(runtime), b"opened")
                # The settings file beside the book was found through the short form too.
                short = match.group(1).decode("ascii")
                self.assertIn(("looks for", f"[{short.rsplit(chr(92), 1)[0]}\\ORVA.INI]: there"),
                              lines)
                self.assertIn(("short form", f"[{short}]: the launcher goes on with [{short}]"),
                              lines)
                unicode = [text for label, text in lines if label == "own path, Unicode"]
                self.assertEqual(len(unicode), 1, lines)
                self.assertRegex(unicode[0], rf"^\[C:\\e2e\\.*\\TOUR\.EXE\]: {len(tour)} "
                                             r"characters, too long for the ANSI call \(at most "
                                             r"259\)$")
                start = lines.index(("Outcome", "")) + 1
                self.assertEqual(lines[start:], [
                    ("starts", f"[{runtime}]"), ("command line", f"[{line.decode('ascii')}]"),
                    ("exit code", "0")])

    def test_no_short_form_that_fits(self):
        # Even the short names of 28 folders pass 259 characters.
        for name, book_name, caption in self.CAPTION_CASES:
            with self.subTest(name):
                self.reset()
                runtime = self.runtime(self.RUNTIME)
                tour = self.book_in(self.folders(self.PLAIN, count=28), book_name)
                self.assert_message(tour, 2, caption, self.MSG_TOO_LONG)
                self.assertIsNone(self.recorded(runtime, wait=0))


class Failures(ExplainedCase):
    def test_launch_errors(self):
        tour = "C:\\e2e\\books\\TOUR.EXE"
        cases = [
            # name, runtimes (path, content), message, runtimes that must not start
            ("nothing installed", [], MSG_NOT_FOUND, []),
            # Any failure other than "not found" ends the search at once.
            ("runtime that is not a program", [("C:\\e2e\\books\\VL60.EXE", b"garbage"),
                                               ("C:\\e2e\\books\\VL60RUN.EXE", None)],
             MSG_CORRUPT_RUNTIME, ["C:\\e2e\\books\\VL60RUN.EXE"]),
        ]
        for name, runtimes, text, not_started in cases:
            with self.subTest(name):
                self.reset()
                for path, content in runtimes:
                    self.runtime(path, content)
                self.book(tour)
                self.assert_message(tour, 2, "TOUR Startup System", text)
                for path in not_started:
                    self.assertIsNone(self.recorded(path, wait=0), f"{path} started")

    def test_damaged_launcher(self):
        cases = [
            ("ZZZVLBFLAGS", MSG_CORRUPT_RESOURCE),
            ("ZZZVLBSPAWNPATH", MSG_MISSING_RESOURCE),
            ("ZZZVLBALTPATH", MSG_MISSING_RESOURCE),
        ]
        for resource, text in cases:
            with self.subTest(resource):
                self.reset()
                damaged = "C:\\e2e\\books\\DAMAGED.EXE"
                os.makedirs(host("C:\\e2e\\books"))
                shutil.copy(e2e.LAUNCHER, host(damaged))
                code, _ = wine(e2e.REMOVE_RESOURCE, damaged, "10", resource)
                self.assertEqual(code, 0)
                self.assert_message(damaged, 1, "DAMAGED Startup System", text)


class Report(ExplainedCase):
    """What bookexplain shows of the steps, beyond the outcome the other cases compare."""

    def assert_steps(self, output, expected):
        """expected: (label, text start) pairs that must appear in this order."""
        lines = iter(report_lines(output))
        for label, start in expected:
            self.assertTrue(any(l == label and t.startswith(start) for l, t in lines),
                            f"no {label!r} line starting {start!r} in order in\n"
                            f"{output.decode('cp1252')}")

    def test_steps(self):
        tour = "C:\\e2e\\books\\TOUR.EXE"
        app_key = "[HKEY_LOCAL_MACHINE\\" + APP_PATHS.split("\\", 1)[1] + "]"
        cases = [
            # name, setup, bound launcher, bind options, expected (label, text start) lines
            ("registry, settings file beside the book, failed attempts, full program path",
             self.fallback_setup, tour, [],
             [("own path", "[C:\\e2e\\books\\TOUR.EXE]"),
              ("resource", "ZZZVLBFlags: 4 bytes: 00 00 00 00"),
              ("registry key", app_key + ": opened"),
              ("registry value", f"default value of {app_key}: [C:\\e2e\\app\\VL60.EXE]"),
              ("looks for", "[C:\\e2e\\app\\ORVA.INI]: not there"),
              ("looks for", "[C:\\e2e\\books\\ORVA.INI]: there"),
              ("settings value", "section [registered apps], key [VL60] of "
                                 "[C:\\e2e\\books\\ORVA.INI]: [C:\\e2e\\rt]"),
              ("resource", "ZZZVLBSPAWNPATH: 157 bytes: flags 0x00000000, program name [VL60]"),
              ("CreateProcessA", '[C:\\e2e\\rt\\VL60 "C:\\e2e\\books\\TOUR.EXE" ]'),
              ("  program file", "no file for [C:\\e2e\\rt\\VL60]"),
              ("  result", "fails: error 2"),
              ("resource", "ZZZVLBALTPATH: 160 bytes: flags 0x00000000, program name [VL60RUN]"),
              ("CreateProcessA", '[VL60RUN "C:\\e2e\\books\\TOUR.EXE" ]'),
              ("win.ini value", "section [extensions], key [vlb]: none, read from the "
                                "registry: this system keeps win.ini's [extensions] in [" +
                                EXTENSIONS.replace("HKCU", "HKEY_CURRENT_USER") + "]"),
              ("settings value", "section [Vellora Load Information], key [VL60] of "
                                 "[C:\\e2e\\books\\ORVA.INI]: [C:\\e2e\\full\\VL60.EXE]"),
              ("CreateProcessA", '[C:\\e2e\\full\\VL60.EXE "C:\\e2e\\books\\TOUR.EXE" ]'),
              ("  program file", "[C:\\e2e\\full\\VL60.EXE]: a "),
              ("  result", "starts it")]),
            ("self-start guard, then a runtime that is not a program", self.guard_setup,
             "C:\\e2e\\rt\\VL60.EXE", [],
             [("self-start guard", "refuses [C:\\e2e\\rt\\VL60]: it could be this book's own file"),
              ("CreateProcessA", '[C:\\e2e\\rt\\VL60RUN "C:\\e2e\\rt\\VL60.EXE" ]'),
              ("  program file", "[C:\\e2e\\rt\\VL60RUN.EXE]: not a program"),
              ("  result", "fails: error 193"),
              ("message box", "caption [VL60 Startup System], text [Vellora runtime system is "
                              "corrupt.]")]),
            ("names bound in on the book's drive", lambda: None, tour,
             ["--program", "\\e2e\\rt\\MYRT", "--launcher-drive"],
             [("resource", "ZZZVLBSPAWNPATH: 157 bytes: flags 0x00000001, program name "
                           "[\\e2e\\rt\\MYRT], taken on the book's own drive"),
              ("CreateProcessA", '[C:\\e2e\\rt\\MYRT "C:\\e2e\\books\\TOUR.EXE" ]')]),
        ]
        for name, setup, launcher, options, expected in cases:
            with self.subTest(name):
                self.reset()
                setup()
                self.book(launcher, *options)
                output = self.explain(launcher)
                self.assert_steps(output, expected)
                # Error texts name what they are about instead of leaving an insert unfilled.
                self.assertNotIn(b"%1", output)

    def test_error_texts_name_their_file(self):
        self.guard_setup()
        launcher = self.book("C:\\e2e\\rt\\VL60.EXE")
        results = [text for label, text in report_lines(self.explain(launcher))
                   if label == "  result" and "error 193" in text]
        self.assertEqual(len(results), 1)
        self.assertIn("C:\\e2e\\rt\\VL60RUN.EXE", results[0])

    def fallback_setup(self):
        self.assertEqual(reg("add", APP_PATHS, "/ve", "/d", "C:\\e2e\\app\\VL60.EXE", "/f"), 0)
        self.settings(host("C:\\e2e\\books\\ORVA.INI"), registered="C:\\e2e\\rt",
                      load_information="C:\\e2e\\full\\VL60.EXE")
        self.runtime("C:\\e2e\\full\\VL60.EXE")

    def guard_setup(self):
        self.settings(SETTINGS_PLACES[0], registered="C:\\e2e\\rt")
        self.runtime("C:\\e2e\\rt\\VL60RUN.EXE", b"garbage")

    def test_refuses_what_it_cannot_explain(self):
        os.makedirs(ROOT)
        with open(host("C:\\e2e\\NOTES.TXT"), "wb") as f:
            f.write(b"not a program")
        cases = [
            # name, arguments, exit code
            ("no book", [], 2),
            ("no such file", ["C:\\e2e\\MISSING.EXE"], 1),
            ("not a program", ["C:\\e2e\\NOTES.TXT"], 1),
        ]
        for name, args, exit_code in cases:
            with self.subTest(name):
                code, output = wine(e2e.BOOKEXPLAIN, *args)
                self.assertEqual(code, exit_code)
                self.assertEqual(output, b"")


if __name__ == "__main__":
    (e2e.LAUNCHER, e2e.BOOKBIND, e2e.RECORD_ARGS, e2e.CLOSE_DIALOG, e2e.REMOVE_RESOURCE,
     e2e.KEEP_DESKTOP, e2e.BOOKEXPLAIN) = sys.argv[1:8]
    unittest.main(argv=[sys.argv[0], *sys.argv[8:]], verbosity=2)
