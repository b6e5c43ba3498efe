"""scripts/run32 as its callers see it: exit code, output, folders and environment pass
through, a 32-bit Windows program runs, and a guest that does not come up or does not finish
fails with 125 and says why.

Usage: run32_test.py SOURCE_DIR BUILD_DIR [unittest arguments]
BUILD_DIR is the 32-bit tree. Where this machine runs 32-bit programs itself, run32 runs the
command directly and the guest's own failures cannot occur; those cases then check nothing more.
"""

import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = BUILD_DIR = None


def emulated():
    """Whether run32 boots the guest: this machine does not run 32-bit programs itself."""
    return subprocess.run([os.path.join(SOURCE_DIR, "scripts", "lib", "native-32-bit")]
                          ).returncode != 0


def run32(*args, env=None, cwd=None, timeout=1800):
    return subprocess.run([os.path.join(SOURCE_DIR, "scripts", "run32"), *args],
                          capture_output=True, text=True, env={**os.environ, **(env or {})},
                          cwd=cwd, timeout=timeout)


class Run32Test(unittest.TestCase):
    def test_exit_code_output_folders_and_environment_pass_through(self):
        with tempfile.TemporaryDirectory() as here, tempfile.TemporaryDirectory() as shared:
            with open(os.path.join(shared, "in.txt"), "w") as f:
                f.write("from the host\n")
            script = ('pwd; cat "$SHARED/in.txt"; echo "value=$RUN32_TEST_VALUE"; '
                      'echo "display=${DISPLAY:-none}"; echo to stderr >&2; '
                      'echo written > out.txt; exit 7')
            done = run32("bash", "-c", script, cwd=here,
                         env={"RUN32_SHARE": shared, "SHARED": shared,
                              "RUN32_TEST_VALUE": "a b  c", "DISPLAY": ":99"})
            self.assertEqual(done.returncode, 7, done.stderr)
            self.assertEqual(done.stdout.splitlines(),
                             [os.path.realpath(here), "from the host", "value=a b  c",
                              "display=" + ("none" if emulated() else ":99")])
            self.assertIn("to stderr", done.stderr)
            with open(os.path.join(here, "out.txt")) as f:
                self.assertEqual(f.read(), "written\n")

    def test_a_32_bit_windows_program_runs_and_returns_its_exit_code(self):
        # The build's services are stopped again, as a test run's last step would.
        script = ('"$1/scripts/wine-run" "$2" win32 cmd /c exit 3; code=$?; '
                  '"$1/scripts/services" stop "$2" win32; exit $code')
        done = run32("bash", "-c", script, "_", SOURCE_DIR, BUILD_DIR,
                     env={"WINE_RUN_TIMEOUT": "300"})
        self.assertEqual(done.returncode, 3, done.stderr)

    def test_a_guest_that_does_not_come_up_in_time_fails(self):
        if not emulated():
            return
        done = run32("true", env={"RUN32_BOOT_TIMEOUT": "1"})
        self.assertEqual(done.returncode, 125)
        self.assertIn("did not come up within 1 s", done.stderr)

    def test_a_command_that_does_not_finish_in_time_is_stopped(self):
        if not emulated():
            return
        done = run32("sleep", "600", env={"RUN32_TIMEOUT": "60"})
        self.assertEqual(done.returncode, 125)
        self.assertIn("did not finish within 60 s", done.stderr)


if __name__ == "__main__":
    SOURCE_DIR, BUILD_DIR = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
