#!/usr/bin/env python3
"""Makes the WAV files of other programs (sample_waves.py), each accepted one with
its samples as sox reads them, and runs the reader test program on the folder
under Wine."""
import os
import subprocess
import sys
import tempfile

from sample_waves import make_samples

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wine_programs  # noqa: E402
from wine_programs import windows_path  # noqa: E402


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="mixdeck-samples-") as folder:
        make_samples(folder)
        env = dict(os.environ, MIXDECK_WAVE_SAMPLES=windows_path(folder))
        return subprocess.run([*wine_programs.command(), program], env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
