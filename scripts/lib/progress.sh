# shellcheck shell=bash
# Sourced by the run scripts: says what a step is doing and shows that it is moving.
#
#   stage_begin "what"     prints "== what" and starts the clock
#   stage_end              prints the stage's duration
#   show_progress "what" COMMAND...
#                          runs COMMAND (output to $progress_log when set) and, while it
#                          runs, shows the time so far and the last line of
#                          $progress_status (when set): rewritten in place on a terminal,
#                          a plain line every $progress_every seconds (default 20) otherwise.
#
# Nothing here writes control sequences unless standard output is a terminal.

_stage_names=()
_stage_starts=()

duration_text() { # seconds -> "42 s" or "3 min 05 s"
    local s=$1
    if [ "$s" -lt 60 ]; then echo "$s s"; else printf '%d min %02d s\n' $((s / 60)) $((s % 60)); fi
}

stage_begin() {
    _stage_names+=("$1")
    _stage_starts+=("$SECONDS")
    echo "== $1"
}

stage_end() {
    local i=$((${#_stage_names[@]} - 1))
    [ "$i" -ge 0 ] || return 0
    echo "   ${_stage_names[$i]}: $(duration_text $((SECONDS - _stage_starts[i])))"
    unset "_stage_names[$i]" "_stage_starts[$i]"
    _stage_names=("${_stage_names[@]}")
    _stage_starts=("${_stage_starts[@]}")
}

_progress_status_text() {
    [ -n "${progress_status:-}" ] && [ -s "$progress_status" ] || return 0
    local line
    line=$(tail -n 1 "$progress_status" 2>/dev/null | tr -d '\r' | cut -c1-50)
    [ -n "$line" ] && printf ' (%s)' "$line"
}

# show_progress WHAT COMMAND...: the command's exit code is returned. The command runs in this
# shell's scope, so the locals here carry a prefix of their own.
show_progress() {
    local _sp_what=$1
    shift
    local _sp_start=$SECONDS _sp_pid _sp_status=0
    if [ -n "${progress_log:-}" ]; then
        "$@" >>"$progress_log" 2>&1 &
    else
        "$@" &
    fi
    _sp_pid=$!
    if [ -t 1 ]; then
        local _sp_cols
        _sp_cols=$(tput cols 2>/dev/null || echo 80)
        while kill -0 "$_sp_pid" 2>/dev/null; do
            printf '\r\033[K   %s' "$(printf '%s: %s%s' "$_sp_what" \
                "$(duration_text $((SECONDS - _sp_start)))" "$(_progress_status_text)" |
                cut -c1-$((_sp_cols - 4)))"
            sleep 1
        done
        printf '\r\033[K'
    else
        local _sp_every=${progress_every:-20}
        local _sp_next=$((SECONDS + _sp_every))
        while kill -0 "$_sp_pid" 2>/dev/null; do
            if [ "$SECONDS" -ge "$_sp_next" ]; then
                echo "   $_sp_what: $(duration_text $((SECONDS - _sp_start)))$(_progress_status_text)"
                _sp_next=$((SECONDS + _sp_every))
            fi
            sleep 1
        done
    fi
    wait "$_sp_pid" || _sp_status=$?
    return $_sp_status
}
