"""A Windows user's first hour with the release archive, under Wine.

Usage: release_try.py ARCHIVE.zip
In a fresh Wine prefix that reports Windows 10, with nothing but the unzipped archive, the
commands of its README.txt are typed into cmd, in the archive's folder: they make the sample book
and a book of a folder of one's own, and start them with the reference runtime beside them, then
installed with ORVA.INI and the App Paths entry, then through win.ini's association. Each start
must play: the runtime's log ends with exit code 0, mixdeck.dll's trace shows the stream played
to its end, and the null sink heard the music (the sample's) or every frame of the book's sounds
in order (one's own). Every command run is a line of README.txt. Runs where 32-bit Windows
programs run (scripts/run32); prints what it did and exits with 0 when every book played.
"""

import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

SOURCE_DIR = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "refhost"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts", "lib"))

import recording  # noqa: E402

_spec = importlib.util.spec_from_file_location(
    "main_report", os.path.join(SOURCE_DIR, "scripts", "lib", "main-report.py"))
main_report = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(main_report)

SERVICES = os.path.join(SOURCE_DIR, "scripts", "services")
WINE_RUN = os.path.join(SOURCE_DIR, "scripts", "wine-run")
APP_PATHS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\VL60.EXE"
# A user's own book: a short sound for a static slot and a longer one for a stream slot, each
# frame of which says which sound and where in it it lies (tests/refhost/recording.py). Under
# Wine the sound path may lose the first second or so that a fresh process plays (more on a busy
# machine), so the script waits a second after init, and the door is heard twice: before the
# theme, where the platform may cut it, and after it, where it must be whole.
DOOR, THEME = (2, recording.RATE // 2), (5, 3 * recording.RATE)
OWN_SCRIPT = b"""# My book: a door, the theme, the door again.\r
init\r
expect 1\r
wait 1000\r
static.load 0 door.wav\r
expect 1\r
stream.load 0 theme.wav\r
expect 1\r
static.play 0 0\r
expect 1\r
wait 800\r
stream.play 0 0\r
expect 1\r
wait-stream 0 15000\r
expect 1\r
static.stop 0\r
expect 1\r
static.play 0 0\r
expect 1\r
wait 800\r
kill\r
"""
# The sound path now and then spoils a recording (docs/performance.md); the books' faults come
# back in every run.
ATTEMPTS = 3


class Failed(Exception):
    pass


class User:
    """Types README's commands into cmd in the unzipped archive's folder."""

    def __init__(self, home, archive):
        self.home = home
        self.env = dict(os.environ, WINE_RUN_TIMEOUT="120", WINE_RUN_NEEDS="sound")
        self.env.pop("DISPLAY", None)
        drive_c = os.path.join(home, "wineprefix", "drive_c")
        self.run([SERVICES, "start", home, "win32", "sound"])
        # Unpacked as Explorer's Extract All would: into a folder of the user's, here one whose
        # name has a blank.
        books = os.path.join(drive_c, "My Books")
        os.makedirs(books)
        with zipfile.ZipFile(archive) as z:
            top = z.namelist()[0].split("/")[0]
            z.extractall(books)
        self.folder = os.path.join(books, top)
        self.windows_folder = "C:\\My Books\\" + top
        with open(os.path.join(self.folder, "README.txt"), encoding="ascii") as f:
            self.readme = f.read()
        self.readme_lines = {line.strip() for line in self.readme.splitlines()}
        self.wine("reg", "add", r"HKCU\Software\Wine", "/v", "Version", "/t", "REG_SZ", "/d",
                  "win10", "/f")
        self.pulse = {"XDG_RUNTIME_DIR": os.path.join(home, "run", "xdg"),
                      "PULSE_SERVER": "unix:" + os.path.join(home, "run", "xdg", "pulse",
                                                            "native")}

    def run(self, command, **kwargs):
        # Output goes through a file: Wine's services inherit pipes and keep them open.
        with tempfile.TemporaryFile() as out:
            done = subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, env=self.env,
                                  timeout=600, **kwargs)
            out.seek(0)
            return done.returncode, out.read().decode("cp1252")

    def wine(self, *args):
        code, output = self.run([WINE_RUN, self.home, "win32", *args], cwd=self.folder)
        if code != 0:
            raise Failed(f"{' '.join(args)} ended with {code}: {output}")
        return output

    def typed(self, command, trace=None):
        """Types one line of README.txt into cmd, as a user does; its output. The command must
        end with errorlevel 0."""
        if command not in self.readme_lines:
            raise Failed(f"README.txt has no line {command!r}")
        env = dict(self.env)
        if trace:
            env["MIXDECK_TRACE"] = trace
        prompt = self.windows_folder + ">"
        with tempfile.TemporaryFile() as out:
            code = subprocess.run([WINE_RUN, self.home, "win32", "cmd"],
                                  input=f"{command}\r\nexit %ERRORLEVEL%\r\n".encode("cp1252"),
                                  stdout=out, stderr=subprocess.STDOUT, env=env,
                                  cwd=self.folder, timeout=600).returncode
            out.seek(0)
            output = out.read().decode("cp1252")
        # What cmd shows: its banner, then a prompt before each command's output.
        lines = [line.removeprefix(prompt) for line in output.splitlines()
                 if not line.startswith("Microsoft Windows ")]
        shown = "\n".join(line for line in lines if line.strip())
        print(prompt + command)
        print("".join(f"    {line}\n" for line in shown.splitlines()), end="")
        if code != 0:
            raise Failed(f"{command!r} ended with errorlevel {code}")
        return shown

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def start_book(self, command, log_name, trace_name, record):
        """Starts a book as README says; (its log, mixdeck.dll's trace, what was heard)."""
        log, trace = self.path(log_name), self.path(trace_name)
        for old in (log, trace):
            if os.path.exists(old):
                os.remove(old)
        heard = os.path.join(self.home, "heard.wav")
        recorder = recording.Recorder(heard, {**self.env, **self.pulse}) if record else None
        try:
            # The launcher starts the runtime and ends; the runtime's last line is its exit code.
            self.typed(command, trace=self.windows_folder + "\\" + trace_name)
            deadline = time.monotonic() + 90
            text = ""
            while time.monotonic() < deadline and not re.search(r"exit code \d+", text):
                time.sleep(0.2)
                if os.path.exists(log):
                    with open(log, encoding="cp1252") as f:
                        text = f.read()
            time.sleep(0.5)
        finally:
            if recorder:
                recorder.stop()
        if not re.search(r"exit code 0\s*$", text):
            raise Failed(f"{command}: the runtime did not end with exit code 0:\n{text}")
        with open(trace, encoding="cp1252") as f:
            traced = f.read()
        for line in (r"dsInit\(window 0x[0-9A-F]+\) = 1", r"dsStreamPlay\(slot 0, loop 0\) = 1",
                     r"stream 0: stopped at the end of its data", r"dsKill\(\)"):
            if not re.search(line, traced):
                raise Failed(f"{command}: mixdeck.dll's trace lacks {line}:\n{traced}")
        return text, traced, heard if record else None

    def stop(self):
        self.run([SERVICES, "stop", self.home, "win32"])


def sample_heard(user, heard):
    music = main_report.wav_data(user.path("samples", "tour", "music.wav"))
    recorded = main_report.wav_data(heard)
    runs = main_report.music_runs(recorded, music)
    return main_report.describe_music(recorded, runs, len(music) // main_report.FRAME)


# Wrong data fails at once; missing sound may be the platform's, and the start is tried again.
WRONG_DATA = ("heard again", "stale", "beyond", "foreign")


def own_heard(heard):
    """What was wrong with what was heard: (wrong data, missing sound)."""
    samples = recording.read_recording(heard)
    segments = recording.segments(samples, {DOOR[0], THEME[0]})
    findings = recording.Findings()
    recording.check_no_foreign(segments, findings)
    recording.check_order(segments, THEME[0], THEME[1], False, findings)
    theme = [s for s in segments if s.kind == "data" and s.tag == THEME[0]]
    if theme and theme[-1].last != THEME[1] - 1:
        findings.error(f"the theme ends at frame {theme[-1].last}, not {THEME[1] - 1}")
    if theme:
        first_door = [s for s in segments
                      if s.kind == "data" and s.tag == DOOR[0] and s.end <= theme[0].start]
        if first_door and first_door[-1].last >= DOOR[1]:
            findings.error(f"the door's frame {first_door[-1].last} lies beyond its end")
        after = [s for s in segments if s.start >= theme[-1].end]
        if recording.check_order(after, DOOR[0], DOOR[1], False, findings):
            findings.error("the door after the theme was heard again")
        last_door = [s for s in after if s.kind == "data" and s.tag == DOOR[0]]
        if last_door and last_door[-1].last != DOOR[1] - 1:
            findings.error(f"the door after the theme ends at frame {last_door[-1].last}")
    for text, _ in findings.skips:
        findings.note("platform skip: " + text)
    wrong = [e for e in findings.errors if any(w in e for w in WRONG_DATA)]
    missing = [e for e in findings.errors if e not in wrong]
    return findings.notes, wrong, missing


def played(attempt_once):
    """Runs a start until it was heard unspoilt by the platform, at most ATTEMPTS times."""
    for attempt in range(1, ATTEMPTS + 1):
        verdict = attempt_once()
        if verdict is None:
            return
        print(f"  attempt {attempt}: {verdict}")
    raise Failed(f"not heard as it plays in {ATTEMPTS} attempts")


def try_the_sample(user):
    user.typed(r"tools\bookbind pack samples\tour TOUR.VLB")
    user.typed(r"tools\bookbind bind booklaunch.exe TOUR.VLB TOUR.EXE")
    user.typed(r"copy tools\VL60.EXE .")

    def once():
        log, _, heard = user.start_book("TOUR.EXE", "TOUR.log", "tour-trace.txt", True)
        if not re.search(r"wait-stream 0 30000 -> 1 \(stopped", log):
            raise Failed(f"the sample's stream did not end by itself:\n{log}")
        whole, text = sample_heard(user, heard)
        print(f"  the sample's music: {text}")
        return None if whole else text

    played(once)
    shown = user.typed("type TOUR.log")
    if "exit code 0" not in shown:
        raise Failed("type TOUR.log does not show the exit code")


def try_a_book_of_ones_own(user):
    user.typed("mkdir mybook")
    user.typed(r"copy samples\tour\tour.vls mybook\mybook.vls")
    # What the user does in Notepad and Explorer: the script rewritten, the sounds put in.
    with open(user.path("mybook", "mybook.vls"), "wb") as f:
        f.write(OWN_SCRIPT)
    for name, (tag, frames) in (("door.wav", DOOR), ("theme.wav", THEME)):
        recording.write_wav(user.path("mybook", name), recording.encoded_frames(tag, frames))
    checked = user.typed(r"tools\soundcheck mybook\*.wav")
    if checked.count("static slot: yes") != 2 or checked.count("stream slot: yes") != 2:
        raise Failed("soundcheck does not take both sounds")
    packed = user.typed(r"tools\bookbind pack mybook MYBOOK.VLB")
    if "the script mybook.vls and 2 files it loads (door.wav, theme.wav)" not in packed:
        raise Failed("pack did not take the script and both sounds")
    user.typed(r'tools\bookbind bind booklaunch.exe MYBOOK.VLB MYBOOK.EXE --product "My book"')

    def once():
        _, _, heard = user.start_book("MYBOOK.EXE", "MYBOOK.log", "mybook-trace.txt", True)
        notes, wrong, missing = own_heard(heard)
        for text in notes:
            print(f"  {text}")
        if wrong:
            raise Failed("my book was heard wrong: " + "; ".join(wrong))
        return "; ".join(missing) or None

    played(once)


def try_the_other_ways(user):
    # The user deletes the copy beside the book, which would be found first.
    os.remove(user.path("VL60.EXE"))
    for command in (r"mkdir C:\Vellora", r"copy tools\VL60.EXE C:\Vellora",
                    r"copy mixdeck.dll C:\Vellora", r"echo [registered apps]>C:\Vellora\ORVA.INI",
                    r"echo VL60=C:\Vellora\>>C:\Vellora\ORVA.INI",
                    f'reg add "{APP_PATHS}" /ve /d "C:\\Vellora\\VL60.EXE" /f'):
        user.typed(command)
    log, _, _ = user.start_book("MYBOOK.EXE", "MYBOOK.log", "mybook-trace.txt", False)
    if not re.search(r'command line: C:\\Vellora\\VL60 "', log):
        raise Failed(f"with ORVA.INI and App Paths the book did not start C:\\Vellora\\VL60:\n{log}")
    print("  started C:\\Vellora\\VL60 through ORVA.INI and the App Paths entry")

    # Without them, only win.ini's association is left.
    user.wine("reg", "delete", APP_PATHS, "/f")
    drive_c = os.path.join(user.home, "wineprefix", "drive_c")
    os.remove(os.path.join(drive_c, "Vellora", "ORVA.INI"))
    user.typed(r'reg add "HKCU\Software\Microsoft\Windows NT\CurrentVersion\Extensions" /v vlb '
               r'/d "C:\Vellora\VL60.EXE ^.vlb" /f')
    explained = user.typed(r"tools\bookexplain MYBOOK.EXE")
    if not re.search(r"starts +\[C:\\Vellora\\VL60.EXE\]", explained):
        raise Failed("bookexplain does not report the start through win.ini")
    log, _, _ = user.start_book("MYBOOK.EXE", "MYBOOK.log", "mybook-trace.txt", False)
    if not re.search(r'command line: C:\\Vellora\\VL60.EXE +"', log):
        raise Failed(f"through win.ini the book did not start C:\\Vellora\\VL60.EXE:\n{log}")
    print("  started C:\\Vellora\\VL60.EXE through win.ini's association, kept in the registry")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    home = tempfile.mkdtemp(prefix="release-try-")
    user = None
    try:
        user = User(home, sys.argv[1])
        for step in (try_the_sample, try_a_book_of_ones_own, try_the_other_ways):
            print(f"== {step.__name__.replace('_', ' ')}")
            step(user)
        print("every book played")
        return 0
    except Failed as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        if user:
            user.stop()
        else:
            subprocess.run([SERVICES, "stop", home, "win32"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
