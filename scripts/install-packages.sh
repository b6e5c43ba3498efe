#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again:
# it does nothing when everything is already there.
set -euo pipefail
# shellcheck source=lib/progress.sh
. "$(dirname "$0")/lib/progress.sh"

packages=(g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 pulseaudio pulseaudio-utils
          xvfb sox espeak-ng googletest python3-pefile imagemagick fonts-dejavu-core
          # Windows' headers for the host builds of the deliverables' code (the fuzz targets)
          libwine-dev
          # another toolchain for the older launchers the upgrade tests build, and the binder's
          # fuzz targets (libFuzzer and the sanitizer runtimes come with clang)
          clang lld llvm libclang-rt-dev
          # the guest in which 32-bit programs run where this machine cannot (scripts/run32)
          qemu-system-x86 mmdebstrap e2fsprogs
          # the linters of the Python and shell code (scripts/lint)
          pyflakes3 shellcheck)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing ${#missing[@]} Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
log=$(mktemp "${TMPDIR:-/tmp}/install-packages.XXXXXX")
status_file=$log.status
trap 'rm -f "$log" "$status_file"' EXIT

# apt's machine-readable status lines, as one short line each.
_install() {
    apt-get install -y -q --no-install-recommends -o APT::Status-Fd=3 "${missing[@]}" \
        3> >(awk -F: '/^dlstatus/ { printf "downloading: %d%%\n", $3; fflush() }
                      /^pmstatus/ { printf "installing: %d%%\n", $3; fflush() }' >"$status_file")
}
progress_log=$log show_progress "reading the package lists" apt-get update -q ||
    { tail -n 20 "$log" >&2; exit 1; }
progress_log=$log progress_status=$status_file show_progress "downloading and installing" _install ||
    { tail -n 20 "$log" >&2; exit 1; }
