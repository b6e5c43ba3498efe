# shellcheck shell=bash
# Runs in the 32-bit guest (scripts/run32): makes a fresh 32-bit Wine prefix the
# way every prefix of the project is made and packs it into ARCHIVE, from which
# later prefixes in the guest are copied.
# Usage: guest-make-prefix.sh ARCHIVE
set -euo pipefail
archive=$1
folder=/tmp/prefix-template
rm -rf "$folder"
# shellcheck source=wine-env.sh
. "$(dirname "$0")/wine-env.sh" "$folder" win32
ensure_prefix
stop_services
# The prefix holds byte-for-byte copies of Wine's own DLLs, some 600 MB, which the
# loader takes from Wine's folder anyway: links to them make the copy a matter of
# seconds under emulation.
wine_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows
find "$WINEPREFIX/drive_c" -type f -size +4k | while IFS= read -r file; do
    own=$wine_dlls/${file##*/}
    if [ -f "$own" ] && cmp -s "$file" "$own"; then ln -sf "$own" "$file"; fi
done
tar -C "$WINEPREFIX" -cf "$archive" .
