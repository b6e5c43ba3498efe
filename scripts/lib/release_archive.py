"""Writes the release archive of an installed tree, and its checksum.

Usage: release_archive.py STAGE VERSION_HEADER EPOCH OUTPUT_FOLDER
STAGE is what `cmake --install` wrote; VERSION_HEADER the build's project_version.h; EPOCH the
time every entry gets (the commit's). Writes OUTPUT_FOLDER/NAME-VERSION-win32.zip, whose entries
lie in a folder of that name, and OUTPUT_FOLDER/SHA256SUMS. The same tree, version and time give
the same bytes. Each file is written aside and renamed, so a failed run leaves no half file.
"""

import hashlib
import os
import re
import sys
import time
import zipfile

NAME = "vellora-delivery"
# MS-DOS attributes, as Windows' own archiver writes them.
FILE_ATTRIBUTES = 0x20
FOLDER_ATTRIBUTES = 0x10


def project_version(header):
    with open(header) as f:
        found = re.search(r'#define PROJECT_VERSION_TEXT "([^"]+)"', f.read())
    if not found:
        raise SystemExit(f"release_archive: no PROJECT_VERSION_TEXT in {header}")
    return found.group(1)


def entry(name, date_time, attributes):
    info = zipfile.ZipInfo(name, date_time)
    info.create_system = 0
    info.external_attr = attributes
    info.compress_type = zipfile.ZIP_DEFLATED if attributes == FILE_ATTRIBUTES else zipfile.ZIP_STORED
    return info


def write_archive(stage, top, date_time, archive):
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr(entry(top + "/", date_time, FOLDER_ATTRIBUTES), b"")
        for folder, folders, files in os.walk(stage):
            folders.sort()
            relative = os.path.relpath(folder, stage)
            prefix = top + "/" if relative == "." else f"{top}/{relative.replace(os.sep, '/')}/"
            for name in folders:
                z.writestr(entry(prefix + name + "/", date_time, FOLDER_ATTRIBUTES), b"")
            for name in sorted(files):
                with open(os.path.join(folder, name), "rb") as f:
                    z.writestr(entry(prefix + name, date_time, FILE_ATTRIBUTES), f.read(),
                               compresslevel=9)


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    stage, header, epoch, output = argv[1:]
    version = project_version(header)
    top = f"{NAME}-{version}-win32"
    # A zip entry's time has two-second steps and starts in 1980.
    date_time = time.gmtime(max(int(epoch), 315532800))[:6]
    os.makedirs(output, exist_ok=True)
    archive = os.path.join(output, top + ".zip")
    write_archive(stage, top, date_time, archive + ".part")
    os.replace(archive + ".part", archive)
    with open(archive, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    sums = os.path.join(output, "SHA256SUMS")
    with open(sums + ".part", "w", newline="\n") as f:
        f.write(f"{digest}  {top}.zip\n")
    os.replace(sums + ".part", sums)
    print(f"{archive}: {os.path.getsize(archive)} bytes, sha256 {digest}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
