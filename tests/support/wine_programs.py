"""Windows programs under Wine, for the host-side test scripts: the command that runs one in the
test's prefix, the name under which Wine sees a host path, and a run whose output comes back
whole. A test script finds this module by putting tests/support on its sys.path."""

import os
import shlex
import subprocess
import tempfile


def command():
    """The command line that runs a Windows program in this test's prefix (WINE_RUN, which
    add_wine_test sets: scripts/wine-run, its build folder and architecture)."""
    return shlex.split(os.environ["WINE_RUN"])


def windows_path(path):
    """The name under which Wine's drive Z: shows a host path."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run(*args, env=None, cwd=None, timeout=None, text=False, errors=None, merged=False):
    """Runs a Windows program (args: the program and its arguments) to its end; answers a
    CompletedProcess with its output: bytes, or text in the locale's encoding (newlines made
    "\\n", decoding errors handled as `errors` says) with `text`. With `merged`, standard error
    goes into standard output. scripts/wine-run ends a program at WINE_RUN_TIMEOUT; `timeout` is
    the caller's own limit on top of that.

    Output goes through files, not pipes: Wine's service processes, started on the way, inherit
    their starter's output and keep it open long after the program has ended."""
    mode = "w+" if text else "w+b"
    with tempfile.TemporaryFile(mode, errors=errors) as out, \
            tempfile.TemporaryFile(mode, errors=errors) as err:
        done = subprocess.run([*command(), *args], stdout=out, stderr=out if merged else err,
                              env=env, cwd=cwd, timeout=timeout)
        out.seek(0)
        err.seek(0)
        done.stdout = out.read()
        done.stderr = None if merged else err.read()
    return done
