#!/usr/bin/env python3
"""Runs unload_host under Wine and judges how it ended.

Usage: unload_host_run.py UNLOAD_HOST MIXDECK_DLL free|exit
Needs WINE_RUN from the test registration.

Both modes end the process with a DirectSound device still open: the library
leaves it to the process when freed without dsKill, and ExitProcess comes while
it plays. Wine 8 then sometimes crashes in its own thread teardown (the Unix
process dies of SIGSEGV in ntdll.so's pthread_exit, after every Windows thread
has stopped); a plain DirectSound program that exits without releasing its
device does the same, about one run in eight. Such a run is tried again, but
only when the host had already reported its verdict; a run passes only when
it ends cleanly with exit code 0.
"""

import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wine_programs  # noqa: E402

ATTEMPTS = 4
VERDICTS = {
    "free": "unload_host: freed twice while playing",
    "exit": "unload_host: exiting while playing",
}


def run_once(host, dll, mode):
    """Answers the exit code (negative for a signal) and the output."""
    # The registration asks for the sound service; each attempt gets its own time limit.
    env = dict(os.environ, WINE_RUN_TIMEOUT="60")
    done = wine_programs.run(host, dll, mode, env=env, timeout=120, text=True, merged=True)
    return done.returncode, done.stdout


def teardown_crash(code, output, mode):
    died_of_segv = code in (-signal.SIGSEGV, 128 + signal.SIGSEGV)
    return died_of_segv and VERDICTS[mode] in output


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in VERDICTS:
        sys.exit(__doc__)
    host, dll, mode = sys.argv[1:]
    for attempt in range(1, ATTEMPTS + 1):
        code, output = run_once(host, dll, mode)
        sys.stdout.write(output)
        if code == 0:
            return 0
        if not teardown_crash(code, output, mode):
            print(f"unload_host ended with {code}")
            return 1
        print(f"attempt {attempt}: Wine crashed in its process teardown after the verdict")
    print(f"Wine crashed in its teardown on all {ATTEMPTS} attempts")
    return 1


if __name__ == "__main__":
    sys.exit(main())
