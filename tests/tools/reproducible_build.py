"""Builds the shipped files a second time, elsewhere and later, and compares the bytes.

Usage: reproducible_build.py SOURCE_DIR BUILD_DIR TOOLCHAIN_FILE TARGET=FILE...
Copies the sources to a new folder, configures and builds them there in another
time zone and locale, and checks that each target's file, at the same place
below the new build folder as FILE below BUILD_DIR, equals FILE. Prints the
first differing offsets of a file that does not match.
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile


def copy_sources(source, destination):
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True, check=True).stdout
    for name in filter(None, listed.decode().split("\0")):
        origin = os.path.join(source, name)
        if not os.path.isfile(origin):
            continue
        target = os.path.join(destination, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(origin, target)


def first_differences(a, b, most=8):
    with open(a, "rb") as f:
        left = f.read()
    with open(b, "rb") as f:
        right = f.read()
    found = [i for i in range(min(len(left), len(right))) if left[i] != right[i]][:most]
    return len(left), len(right), found


def main(argv):
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    source, first_build, toolchain = argv[1:4]
    pairs = [a.split("=", 1) for a in argv[4:]]
    with tempfile.TemporaryDirectory(prefix="second-build-") as scratch:
        sources = os.path.join(scratch, "elsewhere", "sources")
        build = os.path.join(scratch, "another", "tree")
        copy_sources(source, sources)
        env = {**os.environ, "TZ": "Pacific/Kiritimati", "LC_ALL": "C.UTF-8"}
        subprocess.run(["cmake", "-S", sources, "-B", build, "--toolchain",
                        os.path.join(sources, os.path.relpath(toolchain, source)),
                        "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DBUILD_TESTING=OFF"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "-j2", "--target", *[t for t, _ in pairs]],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        failed = False
        for target, built in pairs:
            again = os.path.join(build, os.path.relpath(built, first_build))
            if not os.path.isfile(again):
                print(f"{target}: the second build made no {again}")
                failed = True
            elif filecmp.cmp(built, again, shallow=False):
                print(f"{target}: {os.path.getsize(built)} bytes, identical")
            else:
                size, size_again, offsets = first_differences(built, again)
                print(f"{target}: differs ({size} and {size_again} bytes; first differing "
                      f"offsets {', '.join(hex(o) for o in offsets)})")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
