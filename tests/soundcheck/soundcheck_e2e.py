#!/usr/bin/env python3
"""soundcheck_e2e.py SOUNDCHECK PROBE CASE_FILES DLL PROJECT_VERSION

soundcheck.exe against the shipped mixdeck.dll on the real sound device (the null sink). Over the
WAV fixtures (written by CASE_FILES) and the files sox and espeak-ng make, each file's answer for a
static and a stream slot must be the one that the DLL's dsStaticLoad and dsStreamLoad give (PROBE
asks them). Prints the sound check of the espeak-ng file. `--version` names PROJECT_VERSION."""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sound"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wine_programs  # noqa: E402
from sample_waves import make_samples  # noqa: E402
from wine_programs import windows_path  # noqa: E402

ESPEAK = "accept-espeak-pipe.wav"


def wine(*args):
    return wine_programs.run(*args, text=True, errors="replace")


def library_answers(output):
    """{file: (static, stream)} from the probe's "1 0 FILE" lines."""
    answers = {}
    for line in output.splitlines():
        taken_static, taken_stream, name = line.split(" ", 2)
        answers[name] = ("yes" if taken_static == "1" else "no",
                         "yes" if taken_stream == "1" else "no")
    return answers


def check_reports(output):
    """{file: (static, stream, report)} from soundcheck's reports, one per file."""
    reports = {}
    for block in output.strip().split("\n\n"):
        lines = block.splitlines()
        answer = {}
        for kind in ("static", "stream"):
            found = [re.match(rf"  {kind} slot: (yes|no|unknown)\b", line) for line in lines]
            answer[kind] = next((m.group(1) for m in found if m), "missing")
        reports[lines[0]] = (answer["static"], answer["stream"], block)
    return reports


def main():
    soundcheck, probe, case_files, dll, version = sys.argv[1:6]
    problems = []
    shown = wine(soundcheck, "--version")
    if (shown.returncode, shown.stdout) != (0, f"soundcheck {version}\n"):
        problems.append(f"--version: exit code {shown.returncode}, output {shown.stdout!r}")
    with tempfile.TemporaryDirectory(prefix="soundcheck-") as folder:
        make_samples(folder)
        written = wine(case_files, windows_path(folder))
        if written.returncode:
            sys.exit(f"wave_case_files failed: {written.stderr}")
        names = sorted(n for n in os.listdir(folder) if n.endswith(".wav"))
        files = [windows_path(os.path.join(folder, n)) for n in names]
        library = wine(probe, windows_path(dll), *files)
        if library.returncode:
            sys.exit(f"the library's answers could not be had: {library.stderr.strip()}")
        checked = wine(soundcheck, *files)
        expected = library_answers(library.stdout)
        reports = check_reports(checked.stdout)
        for path in files:
            want, got = expected.get(path), reports.get(path)
            if not want or not got:
                problems.append(f"{path}: no answer (library {want}, soundcheck {got and got[:2]})")
            elif got[:2] != want:
                problems.append(f"{path}: the library answers static {want[0]}, stream {want[1]}; "
                                f"soundcheck says\n{got[2]}")
        if checked.returncode != 1:
            problems.append(f"soundcheck exit code {checked.returncode}, not 1 (files refused)")
        espeak = reports.get(windows_path(os.path.join(folder, ESPEAK)), ("", "", ""))[2]
        for part in ("static slot: yes", "stream slot: yes",
                     "PCM, 1 channel, 22050 Hz, 16 bits", "2147479552 declared",
                     "'data' (2147479552 bytes) at 36"):
            if part not in espeak:
                problems.append(f"the espeak-ng file's report lacks {part!r}")
        taken = [sum(a[i] == "yes" for a in expected.values()) for i in (0, 1)]
        print(f"{len(files)} files; the library takes {taken[0]} into a static slot and "
              f"{taken[1]} into a stream slot")
        print(f"the sound check of the espeak-ng file:\n{espeak}")
    for problem in problems:
        print(f"DISAGREEMENT: {problem}")
    print(f"soundcheck agrees with mixdeck.dll on {len(files) - len(problems)} of {len(files)} "
          "files" if not problems else f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
