"""The real launcher under Wine, as its end-to-end tests set it up and run it: compiled books
bound by the host binder, stand-in runtimes that record their command line, settings files,
registry and win.ini values, the launcher run to its end with its message box read off the
display and closed, and bookexplain's reports read back.

Needs WINE_RUN and BUILD_DIR (set by add_wine_test) and a display for the message boxes. Every
case works below C:\\e2e, in the build's own prefix, and removes what it put into the registry,
the Windows folder and the profile. The programs below are set by the test that uses this.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import wine_programs  # noqa: E402

LAUNCHER = BOOKBIND = RECORD_ARGS = CLOSE_DIALOG = REMOVE_RESOURCE = KEEP_DESKTOP = None
BOOKEXPLAIN = None

DRIVE_C = os.path.join(os.environ.get("BUILD_DIR", ""), "wineprefix", "drive_c")
ROOT = os.path.join(DRIVE_C, "e2e")
WINDOWS = os.path.join(DRIVE_C, "windows")
APP_PATHS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\VL60.EXE"
# win.ini's [extensions] section lives here on NT, through IniFileMapping.
EXTENSIONS = r"HKCU\Software\Microsoft\Windows NT\CurrentVersion\Extensions"
SETTINGS_PLACES = [os.path.join(WINDOWS, "ORVA.INI"),
                   os.path.join(WINDOWS, "orva", "runtime", "ORVA.INI")]

MSG_NOT_FOUND = ("This executable requires the Orvanta Vellora runtime system.  "
                 "Please make sure these files are installed and in the PATH.")
MSG_REFUSED = ("This executable requires the Orvanta Vellora authoring or runtime system.\r\n"
               "Please make sure these files are installed and in the PATH.")
MSG_CORRUPT_RUNTIME = "Vellora runtime system is corrupt."
MSG_MISSING_RESOURCE = "Missing an internal resource."
MSG_CORRUPT_RESOURCE = "Resource is corrupt."

# Wine needs a UTF-8 host locale to pass non-ASCII names through; its ANSI
# code page stays 1252. Every Wine process here gets the display, so that the
# prefix's desktop is made with a display driver.
WINE_ENV = {**os.environ, "LC_ALL": "C.UTF-8", "WINE_RUN_TIMEOUT": "30",
            "WINE_RUN_NEEDS": "display"}


def host(win_path):
    """Host path of a C:\\e2e\\... Windows path."""
    assert win_path.startswith("C:\\")
    return os.path.join(DRIVE_C, *win_path[3:].split("\\"))


def wine(*args, timeout=40):
    """Runs a Windows program to its end; (exit code, stdout bytes)."""
    done = wine_programs.run(*args, env=WINE_ENV, cwd=work_folder(), timeout=timeout)
    return done.returncode, done.stdout


def work_folder():
    # The launcher's current folder, C:\, where no bare runtime name is found.
    return DRIVE_C


desktop_keeper = None


def setUpModule():
    # One desktop for the whole run, with a display driver: see
    # tests/support/keep_desktop.cpp. A desktop made without one goes away
    # with its last user, so the next try gets a new one.
    global desktop_keeper
    for attempt in range(4):
        log = tempfile.TemporaryFile()
        desktop_keeper = subprocess.Popen(
            [*wine_programs.command(), KEEP_DESKTOP, "900"], stdout=log,
            stderr=subprocess.DEVNULL, env={**WINE_ENV, "WINE_RUN_TIMEOUT": "960"}, cwd=DRIVE_C)
        deadline = time.monotonic() + 60
        while desktop_keeper.poll() is None and time.monotonic() < deadline:
            log.seek(0)
            if b"ready" in log.read():
                return
            time.sleep(0.1)
        tearDownModule()
        time.sleep(3)
    raise RuntimeError("no Wine desktop with a display driver")


def stop(process):
    """Ends a wine-run process: its time limit passes the termination on to Wine."""
    process.terminate()
    try:
        process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def tearDownModule():
    stop(desktop_keeper)


def services_state():
    """What a failure may owe to the prefix's services: whether its server and display
    still run, the desktop keeper's state, and the tails of the services' logs."""
    run = os.path.join(os.environ.get("BUILD_DIR", ""), "run")
    lines = []
    for service in ("wineserver", "xvfb"):
        try:
            with open(os.path.join(run, service + ".pid")) as f:
                pid = int(f.read())
            os.kill(pid, 0)
            lines.append(f"{service} {pid} runs")
        except (OSError, ValueError) as error:
            lines.append(f"{service}: {error}")
        try:
            with open(os.path.join(run, service + ".log"), "rb") as f:
                lines.append(f"{service}.log ends {f.read()[-500:]!r}")
        except OSError:
            pass
    if desktop_keeper:
        lines.append(f"desktop keeper exit code {desktop_keeper.poll()}")
    return "; ".join(lines)


def reg(*args):
    code, _ = wine("reg", *args)
    return code


class LauncherCase(unittest.TestCase):
    def setUp(self):
        self.reset()
        self.addCleanup(self.reset)

    def reset(self):
        shutil.rmtree(ROOT, ignore_errors=True)
        for path in SETTINGS_PLACES:
            if os.path.exists(path):
                os.remove(path)
        shutil.rmtree(os.path.join(WINDOWS, "orva"), ignore_errors=True)
        reg("delete", APP_PATHS, "/f")
        reg("delete", EXTENSIONS, "/v", "vlb", "/f")

    # --- fixtures ---------------------------------------------------------

    def book(self, win_path, *bind_options):
        """A compiled book at win_path: the launcher with a small book bound to it."""
        path = host(win_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        book = os.path.join(ROOT, "book.bin")
        with open(book, "wb") as f:
            f.write(b"VELLORA BOOK" * 100)
        result = subprocess.run([BOOKBIND, "bind", LAUNCHER, book, path, *bind_options],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return win_path

    def runtime(self, win_path, content=None):
        """A stand-in runtime that records its command line in <path>.cmdline."""
        path = host(win_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content is None:
            shutil.copy(RECORD_ARGS, path)
        else:
            with open(path, "wb") as f:
                f.write(content)
        return win_path

    def settings(self, host_path, registered=None, load_information=None):
        """An ORVA.INI with the runtime directory and/or the full program path."""
        lines = []
        if registered is not None:
            lines += ["[registered apps]", "VL60=" + registered]
        if load_information is not None:
            lines += ["[Vellora Load Information]", "VL60=" + load_information]
        os.makedirs(os.path.dirname(host_path), exist_ok=True)
        with open(host_path, "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))

    def recorded(self, win_runtime, wait=10):
        """The command line the runtime at win_runtime was started with, or None."""
        path = host(win_runtime) + ".cmdline"
        deadline = time.monotonic() + wait
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                return None
            time.sleep(0.1)
        with open(path, "rb") as f:
            return f.read()

    # --- running the launcher ----------------------------------------------

    def launch(self, win_launcher, *args, box=False):
        """Runs the launcher; (exit code, (caption, text) of its message box or None).

        When no box is expected, a launcher that has not ended after a while is
        taken to show one, which is read, closed and reported."""
        with tempfile.TemporaryFile() as out:
            # Wine's errors go with the launcher's output, for a failure to show.
            process = subprocess.Popen(
                [*wine_programs.command(), win_launcher, *args],
                stdout=out, stderr=out, env={**WINE_ENV, "WINEDEBUG": "fixme-all"},
                cwd=work_folder())
            try:
                message = None
                if box:
                    try:
                        message = self.close_box()
                    except AssertionError:
                        out.seek(0)
                        raise AssertionError(f"no message box; launcher exit code {process.poll()}, "
                                             f"output {out.read()[-2000:]!r}; {services_state()}")
                else:
                    try:
                        process.wait(timeout=15)
                    except subprocess.TimeoutExpired:
                        message = self.close_box()
                        self.fail(f"unexpected message box {message}")
                code = process.wait(timeout=30)
                out.seek(0)
                self.last_output = out.read()[-2000:]
                return code, message
            finally:
                if process.poll() is None:
                    stop(process)

    def launch_report(self):
        return f"launcher output {self.last_output!r}; {services_state()}"

    def close_box(self):
        code, output = wine(CLOSE_DIALOG, "15000")
        self.assertEqual(code, 0, "no message box appeared")
        caption, text = output.decode("cp1252").split("\n", 1)
        return caption.removeprefix("CAPTION:"), text.removeprefix("TEXT:")

    def assert_started(self, win_launcher, win_runtime, expected, *args):
        code, _ = self.launch(win_launcher, *args)
        self.assertEqual(code, 0, self.launch_report())
        self.assertEqual(self.recorded(win_runtime), expected)

    def assert_message(self, win_launcher, exit_code, caption, text):
        code, message = self.launch(win_launcher, box=True)
        self.assertEqual(message, (caption, text))
        self.assertEqual(code, exit_code, self.launch_report())


# bookexplain's report: a label column, then bracketed texts whose control
# characters are spelled out.
LABEL_WIDTH = 18
SPELLED = {"<CR>": "\r", "<LF>": "\n", "<TAB>": "\t"}


def unbracket(value):
    assert value.startswith("[") and value.endswith("]"), value
    return re.sub(r"<CR>|<LF>|<TAB>|<0x([0-9A-F]{2})>",
                  lambda m: SPELLED.get(m.group(0)) or chr(int(m.group(1), 16)), value[1:-1])


def report_lines(output):
    """(label, text) for every line of a bookexplain report."""
    return [(line[:LABEL_WIDTH].rstrip(), line[LABEL_WIDTH:])
            for line in output.decode("cp1252").split("\r\n") if line]


def reported_outcome(output):
    """The outcome part of a report, as {label: text}."""
    lines = report_lines(output)
    start = lines.index(("Outcome", "")) + 1
    return {label: unbracket(text) if text.startswith("[") else text
            for label, text in lines[start:]}


def recorded_command_lines():
    return set(glob.glob(os.path.join(ROOT, "**", "*.cmdline"), recursive=True))


class ExplainedCase(LauncherCase):
    """Every setup is explained first; the outcome bookexplain reports must be
    what the launcher then does."""

    def explain(self, win_launcher, *args):
        """Runs bookexplain on win_launcher; its whole output."""
        before = recorded_command_lines()
        code, output = wine(BOOKEXPLAIN, win_launcher, *args)
        self.assertEqual(code, 0, output)
        self.assertEqual(recorded_command_lines(), before, "bookexplain started a program")
        return output

    def assert_started(self, win_launcher, win_runtime, expected, *args):
        outcome = reported_outcome(self.explain(win_launcher, *args))
        super().assert_started(win_launcher, win_runtime, expected, *args)
        self.assertEqual(outcome, {"starts": win_runtime,
                                   "command line": self.recorded(win_runtime).decode("cp1252"),
                                   "exit code": "0"})

    def assert_message(self, win_launcher, exit_code, caption, text):
        outcome = reported_outcome(self.explain(win_launcher))
        code, message = self.launch(win_launcher, box=True)
        self.assertEqual(outcome, {"message box": message[1], "caption": message[0],
                                   "exit code": str(code)})
        self.assertEqual(message, (caption, text))
        self.assertEqual(code, exit_code, self.launch_report())
