# shellcheck shell=bash
# Sourced by the run scripts: the build's private Wine prefix and the services
# (wineserver, PulseAudio with a null sink, Xvfb) that Windows programs need.
# Every service is started on first need, once per build folder, and its PID is
# kept under $run_dir so that stop_services ends exactly what was started here.

# Arguments: build folder, Wine architecture (win32 or win64).
# WINE_PREFIX_TEMPLATE_WIN32 / _WIN64: an archive of a fresh prefix of that
# architecture; a new prefix is then a copy of it instead of a wineboot.

wine_env_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=progress.sh
. "$wine_env_lib/progress.sh"

mkdir -p "${1:?build folder}"
build_dir=$(cd "$1" && pwd)
export WINEARCH=${2:?win32 or win64}
run_dir=$build_dir/run
mkdir -p "$run_dir"

export WINEPREFIX=$build_dir/wineprefix
export WINEDEBUG=${WINEDEBUG:--all}
if [ "$WINEARCH" = win64 ]; then
    wine_loader=/usr/lib/wine/wine64
    wine_server=/usr/lib/wine/wineserver64
else
    wine_loader=/usr/lib/wine/wine
    wine_server=/usr/lib/wine/wineserver32
fi
export WINESERVER=$wine_server
# No Mono or Gecko installers: nothing here needs them and there is no network.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export XDG_RUNTIME_DIR=$run_dir/xdg
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
mkdir -p "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"

_locked() { # run "$@" while holding the build's service lock
    # From /: a service outlives the caller's folder, which a test may remove
    # (Xvfb runs its keymap compiler there, which fails without it).
    (
        cd /
        flock 9
        "$@"
    ) 9>"$run_dir/lock"
}

_alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

_start_prefix() {
    if [ "$WINEARCH" = win32 ] && ! "$wine_env_lib/native-32-bit"; then
        echo "wine-env: this machine cannot execute 32-bit programs; run 32-bit Windows" \
            "programs and the win32 tree's Wine tests through scripts/run32" >&2
        return 1
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        local template_var=WINE_PREFIX_TEMPLATE_${WINEARCH^^}
        if [ -n "${!template_var:-}" ]; then
            # A copy of a fresh prefix of the same Wine: seconds instead of a minute.
            if ! { mkdir -p "$WINEPREFIX" && tar -C "$WINEPREFIX" -xf "${!template_var}"; }; then
                echo "wine-env: could not copy the prefix ${!template_var}" >&2
                return 1
            fi
        else
            {
                echo "wine-env: making the Wine prefix $WINEPREFIX (takes a while, once)"
                progress_log=/dev/null show_progress "making the Wine prefix" \
                    timeout 600 "$wine_loader" wineboot -i 9>&-
            } >&2 || { echo "wine-env: wineboot failed" >&2; return 1; }
            timeout 120 "$wine_server" -w
        fi
    fi
    if ! _alive "$run_dir/wineserver.pid"; then
        # A persistent server makes each later Wine process start in a tenth of a second.
        # Its output goes to a file: it would otherwise hold the caller's pipes open.
        "$wine_server" -f -p >"$run_dir/wineserver.log" 2>&1 </dev/null 9>&- &
        echo $! >"$run_dir/wineserver.pid"
        sleep 0.2
        # The first Wine process starts the prefix's services (winedevice.exe and
        # others), which inherit its output and live as long as the server: start
        # them from a process whose output goes nowhere.
        timeout 120 "$wine_loader" cmd /c exit >/dev/null 2>&1 </dev/null 9>&- || true
    fi
}

_start_sound() {
    if _alive "$run_dir/pulseaudio.pid" && pactl info >/dev/null 2>&1; then return 0; fi
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
        --use-pid-file=yes \
        --load="module-null-sink sink_name=null" \
        --load="module-native-protocol-unix" >"$run_dir/pulseaudio.log" 2>&1 9>&- || true
    local i
    for i in $(seq 50); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! pactl info >/dev/null 2>&1; then
        echo "wine-env: PulseAudio did not start (see $run_dir/pulseaudio.log)" >&2
        return 1
    fi
    cat "$XDG_RUNTIME_DIR/pulse/pid" >"$run_dir/pulseaudio.pid"
}

_start_display() {
    if _alive "$run_dir/xvfb.pid"; then return 0; fi
    local fd_file=$run_dir/xvfb.display
    rm -f "$fd_file"
    Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$fd_file" 2>"$run_dir/xvfb.log" </dev/null 9>&- &
    echo $! >"$run_dir/xvfb.pid"
    local i
    for i in $(seq 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    [ -s "$fd_file" ] || { echo "wine-env: Xvfb did not start" >&2; return 1; }
}

ensure_prefix() { _locked _start_prefix; }
ensure_sound() { _locked _start_sound; }
ensure_display() {
    _locked _start_display
    DISPLAY=:$(head -n1 "$run_dir/xvfb.display")
    export DISPLAY
}

_stop_pid() {
    local f=$run_dir/$1.pid
    if _alive "$f"; then
        kill "$(cat "$f")" 2>/dev/null || true
        local i
        for i in $(seq 50); do kill -0 "$(cat "$f")" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$(cat "$f")" 2>/dev/null || true
    fi
    rm -f "$f"
}

# stop_service wineserver|pulseaudio|xvfb: ends one service started for this build.
stop_service() {
    # The server first ends the Wine processes it serves.
    if [ "$1" = wineserver ] && _alive "$run_dir/wineserver.pid"; then
        timeout 20 "$wine_server" -k >/dev/null 2>&1 || true
    fi
    _stop_pid "$1"
}

stop_services() {
    stop_service wineserver
    stop_service pulseaudio
    stop_service xvfb
}
