#!/usr/bin/python3
"""Runs a fuzz target over its saved corpus, then a few seconds beyond it.

usage: fuzz_smoke.py TARGET CORPUS SCRATCH [SECONDS]

Inputs found in the extra seconds go to SCRATCH (emptied first), never into
the saved corpus; a crash leaves its input in SCRATCH as crash-*.
"""
import shutil
import subprocess
import sys
from pathlib import Path


def main() -> int:
    target, corpus, scratch = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    seconds = sys.argv[4] if len(sys.argv) > 4 else "5"
    shutil.rmtree(scratch, ignore_errors=True)
    (scratch / "new").mkdir(parents=True)
    # libFuzzer runs every saved input first, then mutates them.
    run = subprocess.run([target, f"-max_total_time={seconds}", "-timeout=10",
                          "-rss_limit_mb=2048", "-print_final_stats=1",
                          f"-artifact_prefix={scratch}/", str(scratch / "new"), str(corpus)])
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
