# shellcheck shell=bash
# Sourced by scripts/run32: the Debian guest in which 32-bit Wine runs on machines
# whose kernel cannot execute 32-bit code. ensure_guest_image builds it when it is
# missing or stale and sets guest_dir to the folder that holds vmlinuz, initrd.img
# and root.ext4.
#
# The image is cached outside the work tree, under $RUN32_CACHE (default
# ~/.cache/vellora-run32), in a folder named after a digest of what goes into it:
# this file, the guest's first process and the machine's Debian sources. Any
# change there builds a new image and removes the old one.

guest_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=progress.sh
. "$guest_lib/progress.sh"

guest_packages=(
    # the kernel and what boots it
    linux-image-amd64 initramfs-tools kmod
    # 32-bit Wine and the services the tests start
    wine32:i386 pulseaudio pulseaudio-utils xvfb
    # what the tests and their scripts use
    cmake python3 python3-pefile sox espeak-ng imagemagick procps psmisc
)

# The machine's own Debian entries, so that the guest installs from where the host does.
_guest_sources() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && grep -q 'debian\.org/debian' "$f" && { cat "$f"; echo; }
    done
    [ -f /etc/apt/sources.list ] && grep -E '^deb .*debian\.org/debian' /etc/apt/sources.list
    return 0
}

_guest_key() {
    {
        cat "${BASH_SOURCE[0]}" "$guest_lib/guest-init"
        _guest_sources
    } | sha256sum | cut -c1-16
}

_build_guest_image() { # folder
    local dir=$1 work=$1.work
    rm -rf "$work"
    mkdir -p "$work"
    local sources=$work/sources
    _guest_sources >"$sources"
    [ -s "$sources" ] || echo "deb http://deb.debian.org/debian bookworm main" >"$sources"
    local include
    include=$(IFS=,; echo "${guest_packages[*]}")

    stage_begin "guest: installing Debian with 32-bit Wine into a folder (takes about 7 minutes)"
    # shellcheck disable=SC2016 # the hook's $1 is mmdebstrap's: the new root
    progress_log=$work/mmdebstrap.log progress_status=$work/mmdebstrap.log \
        show_progress "installing the guest's packages" \
        mmdebstrap --verbose --variant=minbase --architectures=amd64,i386 --include="$include" \
        --customize-hook='install -m 0755 '"$guest_lib/guest-init"' "$1/sbin/run32-init"' \
        bookworm "$work/root" "$sources" ||
        {
            echo "run32: building the guest failed; the last lines of $work/mmdebstrap.log:" >&2
            tail -n 30 "$work/mmdebstrap.log" >&2
            return 1
        }
    stage_end

    stage_begin "guest: packing the image"
    cp "$work"/root/boot/vmlinuz-* "$work/vmlinuz"
    cp "$work"/root/boot/initrd.img-* "$work/initrd.img"
    local size_mb
    size_mb=$(($(du -sm "$work/root" | cut -f1) * 5 / 4 + 512))
    progress_log=$work/mkfs.log show_progress "writing root.ext4" \
        mkfs.ext4 -q -F -L run32 -d "$work/root" "$work/root.ext4" "${size_mb}M" ||
        {
            echo "run32: packing the guest image failed (see $work/mkfs.log)" >&2
            return 1
        }
    rm -rf "$work/root"
    mv "$work" "$dir"
    stage_end
}

ensure_guest_image() {
    local cache=${RUN32_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vellora-run32}
    mkdir -p "$cache"
    guest_dir=$cache/$(_guest_key)
    if [ -f "$guest_dir/root.ext4" ]; then return 0; fi
    (
        flock 8
        [ -f "$guest_dir/root.ext4" ] && exit 0
        echo "== run32: no guest image for this setup in $cache; building one"
        local old
        for old in "$cache"/*/; do
            [ "${old%/}" != "$guest_dir" ] && rm -rf "$old"
        done
        _build_guest_image "$guest_dir"
    ) 8>"$cache/lock"
}
