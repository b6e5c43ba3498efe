#!/usr/bin/env python3
"""Runs the real dsGetVersion under the Windows versions Wine can pretend to be.

Usage: version_probe_e2e.py PROBE_PROGRAM MIXDECK_DLL PLANTED_LIBRARY
Needs WINE_RUN and BUILD_DIR from the test registration. The Windows version is
a setting of the whole prefix: it is put back as it was, whatever happens.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wine_programs  # noqa: E402
from wine_programs import windows_path  # noqa: E402

WINE_KEY = r"HKCU\Software\Wine"
DEFAULT_OVERRIDES = "mscoree,mshtml="

# (Wine's name for the version, what GetVersionExA reports: platform major.minor, answer)
VERSIONS = [
    ("nt40", "2 4.0", 0x300),
    ("win98", "1 4.10", 0x600),
    ("win2k", "2 5.0", 0x600),
    ("win7", "2 6.1", 0x600),
]

build_dir = os.environ["BUILD_DIR"]
failures = []


def wine(args, display=False, overrides=None, cwd=None):
    """Runs a Windows program; answers its exit code and output."""
    env = dict(os.environ, WINE_RUN_NEEDS="display" if display else "", WINE_RUN_TIMEOUT="60")
    if overrides:
        env["WINEDLLOVERRIDES"] = DEFAULT_OVERRIDES + ";" + overrides
    done = wine_programs.run(*args, env=env, cwd=cwd, timeout=120, text=True, merged=True)
    return done.returncode, done.stdout


def current_version():
    code, text = wine(["reg", "query", WINE_KEY, "/v", "Version"])
    if code != 0:
        return None
    for line in text.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[0] == "Version" and fields[1] == "REG_SZ":
            return fields[2]
    raise RuntimeError("unreadable Version value:\n" + text)


def set_version(version):
    if version is None:
        code, text = wine(["reg", "delete", WINE_KEY, "/v", "Version", "/f"])
    else:
        code, text = wine(["reg", "add", WINE_KEY, "/v", "Version", "/t", "REG_SZ",
                           "/d", version, "/f"])
    if code != 0:
        raise RuntimeError(f"could not set the Windows version to {version}:\n{text}")


def check(label, command, os_expected, answer, display=False, overrides=None, cwd=None):
    code, text = wine(command, display, overrides, cwd)
    report = dict(line.split(" ", 1) for line in text.splitlines() if " " in line)
    print(f"{label}: {text.strip()!r}")
    problems = []
    if code != 0:
        problems.append(f"exit code {code}")
    if report.get("os") != os_expected:
        problems.append(f"GetVersionExA reported {report.get('os')!r}, not {os_expected!r}")
    expected = f"0x{answer:X} 0x{answer:X}"
    if report.get("answers") != expected:
        problems.append(f"answers {report.get('answers')!r}, expected {expected!r}")
    # DINPUT.DLL is loaded and freed again within each call. (DDRAW.DLL cannot
    # be checked the same way: Wine keeps it loaded after its FreeLibrary.)
    if report.get("dinput_loaded") != "0":
        problems.append("DINPUT.DLL still loaded after the calls")
    for problem in problems:
        failures.append(f"{label}: {problem}")


def run_all(program, mixdeck, planted_library):
    command = [program, windows_path(mixdeck)]
    for version, os_expected, answer in VERSIONS:
        set_version(version)
        check(version, command, os_expected, answer)
        check(f"{version} with a display", command, os_expected, answer, display=True)

    # Components missing: Wine can disable its own DLLs.
    set_version("nt40")
    check("nt40 without DINPUT.DLL", command, "2 4.0", 0x200, overrides="dinput=")
    set_version("win98")
    check("win98 without DINPUT.DLL", command, "1 4.10", 0x200, overrides="dinput=")
    check("win98 without DDRAW.DLL", command, "1 4.10", 0, overrides="ddraw=")

    # Copies of a DLL without the entry points, planted beside the program and in
    # its current folder, must not be taken for the system's. Wine would prefer
    # its own DLLs anyway; "n,b" makes it load a planted one, as Windows does.
    plant = tempfile.mkdtemp(prefix="version_probe_plant.", dir=build_dir)
    try:
        planted_command = [shutil.copy(program, plant), windows_path(mixdeck)]
        for name in ("DDRAW.DLL", "DINPUT.DLL"):
            shutil.copyfile(planted_library, os.path.join(plant, name))
        set_version("nt40")
        check("nt40 with a planted DINPUT.DLL", planted_command, "2 4.0", 0x300,
              overrides="dinput=n,b", cwd=plant)
        set_version("win98")
        check("win98 with planted DDRAW.DLL and DINPUT.DLL", planted_command, "1 4.10", 0x600,
              overrides="ddraw,dinput=n,b", cwd=plant)
    finally:
        shutil.rmtree(plant, ignore_errors=True)


def main():
    program, mixdeck, planted_library = sys.argv[1:4]
    original = current_version()
    try:
        run_all(program, mixdeck, planted_library)
    finally:
        set_version(original)
        if current_version() != original:
            failures.append(f"the Windows version was not restored to {original!r}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
