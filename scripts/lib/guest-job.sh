# shellcheck shell=bash
# Runs inside the 32-bit guest, once per boot, from the job folder the host shares
# as /run/job (scripts/run32 writes it): mounts the host's folders at their own
# paths, takes the caller's environment and folder, runs the command and leaves
# its output and exit code in the job folder.
set -u
job=/run/job
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root
date +%s >"$job/started"

i=0
while IFS= read -r path; do
    mkdir -p "$path"
    # Cached: Wine reads a program's sections with single large reads, which come back
    # short without the page cache (a big test program then runs into zeros).
    mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,cache=loose "share$i" "$path" ||
        echo "run32 guest: could not mount $path" >>"$job/stderr"
    i=$((i + 1))
done <"$job/mounts"

# Wine prefixes and the services' sockets and PIDs stay in the guest's memory: sockets do not
# work on the shared folders, and a prefix there would be slow. Tests reach them at the same
# paths as on the host.
while IFS= read -r path; do
    mkdir -p "$path" && mount -t tmpfs -o mode=0755 tmpfs "$path"
done <"$job/local"

while IFS= read -r -d '' assignment; do
    export "${assignment?}"
done <"$job/env"
[ -f "$job/prefix-win32.tar" ] && export WINE_PREFIX_TEMPLATE_WIN32=$job/prefix-win32.tar
# Under emulation Wine's sound thread now and then runs tens of milliseconds late, and the
# PulseAudio streams' default buffers are shorter than that: without more of them the sink plays
# silence dozens of times a second. 60 ms gave none in trials.
export PULSE_LATENCY_MSEC=${PULSE_LATENCY_MSEC:-60}

args=()
while IFS= read -r -d '' arg; do args+=("$arg"); done <"$job/argv"

status=0
cd "$(cat "$job/cwd")" && "${args[@]}" >>"$job/stdout" 2>>"$job/stderr" </dev/null || status=$?
echo "$status" >"$job/status"
