# shellcheck shell=bash
# Sourced by scripts/run32 after guest-image.sh: boots the guest for one command.
#
#   ensure_guest_prefix_template   a fresh 32-bit Wine prefix, made once per guest image in
#                                  the guest and kept beside the image: each new prefix in
#                                  the guest is a copy of it (seconds instead of a minute)
#   run_in_guest COMMAND...        boots the guest, runs COMMAND there (see scripts/run32)
#                                  and returns its exit code
#
# shellcheck disable=SC2154 # root comes from scripts/run32, guest_lib and guest_dir from guest-image.sh

_guest_env_excluded='^(PATH|HOME|PWD|OLDPWD|SHLVL|_|TERM|COLUMNS|LINES|USER|LOGNAME|HOSTNAME|SHELL|MAIL|TMPDIR|TMP|TEMP|DISPLAY|XAUTHORITY|LD_[A-Z_]*|XDG_[A-Z_]*|PULSE_[A-Z_]*|SSH_[A-Z_]*|PYENV[A-Z_]*|VIRTUAL_ENV|DBUS_[A-Z_]*|LS_COLORS)$'

# Folders shared with the guest: each once, and none that lies inside another.
_guest_shares() {
    local p
    {
        echo "$root"
        pwd -P
        tr ':' '\n' <<<"${RUN32_SHARE:-}"
    } | while IFS= read -r p; do
        [ -n "$p" ] && [ -d "$p" ] && (cd "$p" && pwd -P)
    done | sort -u | awk '{ for (i = 1; i <= n; i++) if (index($0, kept[i] "/") == 1) next; kept[++n] = $0; print }'
}

_guest_prefix_name() {
    echo "prefix-win32-$(cat "$guest_lib/wine-env.sh" "$guest_lib/guest-make-prefix.sh" |
        sha256sum | cut -c1-12).tar"
}

_guest_qemu_pid=
_guest_job=
_guest_stop() {
    if [ -n "$_guest_qemu_pid" ] && kill -0 "$_guest_qemu_pid" 2>/dev/null; then
        kill "$_guest_qemu_pid" 2>/dev/null || true
        local i
        for i in $(seq 50); do kill -0 "$_guest_qemu_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$_guest_qemu_pid" 2>/dev/null || true
    fi
    _guest_qemu_pid=
}

_guest_cleanup() {
    _guest_stop
    [ -n "$_guest_job" ] && rm -rf "$_guest_job"
    _guest_job=
}

run_in_guest() {
    local job
    job=$(mktemp -d "${TMPDIR:-/tmp}/run32.XXXXXX")
    _guest_job=$job
    trap '_guest_cleanup; exit 130' INT TERM
    cp "$guest_lib/guest-job.sh" "$job/"
    printf '%s\0' "$@" >"$job/argv"
    pwd -P >"$job/cwd"
    : >"$job/stdout"
    : >"$job/stderr"
    local name
    while IFS= read -r -d '' assignment; do
        name=${assignment%%=*}
        [[ $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || continue
        [[ $name =~ $_guest_env_excluded ]] && continue
        printf '%s\0' "$assignment"
    done < <(env -0) >"$job/env"

    local shares=() share
    while IFS= read -r share; do shares+=("$share"); done < <(_guest_shares)
    printf '%s\n' "${shares[@]}" >"$job/mounts"
    local tree sub
    for tree in "$root"/build/*/; do
        for sub in wineprefix run prefixes; do echo "${tree}$sub"; done
    done >"$job/local"
    local template
    template=$guest_dir/$(_guest_prefix_name)
    if [ -f "$template" ]; then
        ln "$template" "$job/prefix-win32.tar" 2>/dev/null || cp "$template" "$job/prefix-win32.tar"
    fi

    # Without -smap every 32-bit Wine process oopses the guest's kernel under TCG.
    # shellcheck disable=SC2054 # qemu's options take lists with commas
    local qemu=(qemu-system-x86_64 -accel tcg,thread=multi -smp 2 -m "${RUN32_MEMORY:-6144}"
        -cpu max,-smap -nodefaults -display none -no-reboot
        -kernel "$guest_dir/vmlinuz" -initrd "$guest_dir/initrd.img"
        -append "root=/dev/vda rw console=ttyS0 init=/sbin/run32-init quiet panic=1"
        -drive "file=$guest_dir/root.ext4,if=virtio,format=raw,snapshot=on"
        -serial "file:$job/console.log" -nic none
        -virtfs "local,path=$job,mount_tag=job,security_model=none")
    local i=0
    for share in "${shares[@]}"; do
        qemu+=(-virtfs "local,path=$share,mount_tag=share$i,security_model=none")
        i=$((i + 1))
    done

    local boot_limit=${RUN32_BOOT_TIMEOUT:-300} limit=${RUN32_TIMEOUT:-5400} start=$SECONDS
    "${qemu[@]}" >"$job/qemu.log" 2>&1 </dev/null &
    _guest_qemu_pid=$!
    {
        # shellcheck disable=SC2016 # the script's $1.. are its own arguments
        progress_status='' show_progress "booting the 32-bit guest" \
            bash -c 'until [ -f "$1/started" ] || ! kill -0 "$2" 2>/dev/null ||
                            [ $((SECONDS)) -ge "$3" ]; do sleep 0.5; done' _ "$job" \
            "$_guest_qemu_pid" "$boot_limit"
    } >&2
    if [ ! -f "$job/started" ]; then
        local why="did not come up within $boot_limit s"
        kill -0 "$_guest_qemu_pid" 2>/dev/null || why="ended before it came up"
        echo "run32: the guest $why; its console and qemu's output:" >&2
        tail -n 20 "$job/console.log" "$job/qemu.log" >&2 2>/dev/null || true
        _guest_cleanup
        trap - INT TERM
        return 125
    fi
    echo "   the guest is up after $(duration_text $((SECONDS - start)))" >&2

    tail -n +1 -f --pid="$_guest_qemu_pid" "$job/stdout" &
    local out_tail=$!
    tail -n +1 -f --pid="$_guest_qemu_pid" "$job/stderr" >&2 &
    local err_tail=$!
    local deadline=$((start + limit)) timed_out=
    while kill -0 "$_guest_qemu_pid" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            timed_out=1
            _guest_stop
            break
        fi
        sleep 1
    done
    wait "$_guest_qemu_pid" 2>/dev/null || true
    wait "$out_tail" "$err_tail" 2>/dev/null || true
    local status=125
    if [ -n "$timed_out" ]; then
        echo "run32: the command did not finish within $limit s in the guest; it was stopped" >&2
    elif [ -s "$job/status" ]; then
        status=$(cat "$job/status")
    else
        echo "run32: the guest ended without the command's exit code; its last words:" >&2
        tail -n 20 "$job/guest.log" "$job/console.log" >&2 2>/dev/null || true
    fi
    _guest_qemu_pid=
    _guest_cleanup
    trap - INT TERM
    return "$status"
}

ensure_guest_prefix_template() {
    local template
    template=$guest_dir/$(_guest_prefix_name)
    [ -f "$template" ] && return 0
    (
        flock 8
        [ -f "$template" ] && exit 0
        rm -f "$guest_dir"/prefix-win32-*.tar
        stage_begin "guest: making a 32-bit Wine prefix that later prefixes are copied from (once)"
        local out status=0
        out=$(mktemp -d "${TMPDIR:-/tmp}/run32-prefix.XXXXXX")
        RUN32_SHARE=$out progress_log=$out/log show_progress "making the prefix in the guest" \
            run_in_guest bash "$guest_lib/guest-make-prefix.sh" "$out/prefix.tar" || status=$?
        if [ "$status" -ne 0 ] || [ ! -s "$out/prefix.tar" ]; then
            echo "run32: making the guest's Wine prefix failed ($status):" >&2
            tail -n 20 "$out/log" >&2
            rm -rf "$out"
            exit 1
        fi
        mv "$out/prefix.tar" "$template"
        rm -rf "$out"
        stage_end
    ) 8>"$guest_dir.lock"
}
