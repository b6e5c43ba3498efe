"""Every tool answers --version with its name and the project's version, and nothing else.

Usage: tool_versions_test.py VERSION NAME=PROGRAM...
A PROGRAM ending in .exe runs under Wine (WINE_RUN); any other is a host program.
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wine_programs  # noqa: E402

VERSION = None
PROGRAMS = []


class Versions(unittest.TestCase):
    def test_each_tool_names_itself_and_the_version(self):
        for name, program in PROGRAMS:
            with self.subTest(name):
                windows = program.lower().endswith(".exe")
                command = [*wine_programs.command(), program] if windows else [program]
                result = subprocess.run([*command, "--version"], capture_output=True, timeout=60,
                                        env={**os.environ, "WINE_RUN_TIMEOUT": "50"})
                self.assertEqual(result.returncode, 0, result.stderr)
                ending = b"\r\n" if windows else b"\n"
                self.assertEqual(result.stdout, f"{name} {VERSION}".encode() + ending)


if __name__ == "__main__":
    VERSION = sys.argv[1]
    PROGRAMS = [tuple(a.split("=", 1)) for a in sys.argv[2:]]
    unittest.main(argv=sys.argv[:1], verbosity=2)
