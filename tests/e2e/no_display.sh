#!/usr/bin/env bash
# Without a display the program says so in one line (the variables it looked at, what it tried, and
# that scripts/run provides a virtual X server) and ends with exit code 1: DISPLAY unset, DISPLAY
# naming a server that does not answer, and WAYLAND_DISPLAY naming a compositor that does not.
# Usage: no_display.sh BINARY
set -euo pipefail
BIN="${1:?usage: no_display.sh BINARY}"
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT

# A display number no server holds: its socket and lock file are absent.
dead=4093
while [[ -e /tmp/.X11-unix/X$dead || -e /tmp/.X$dead-lock ]]; do dead=$((dead + 1)); done

# case NAME EXPECTED-WORDS ENVIRONMENT...: runs the program with only these display variables.
status=0
case_() {
    local name="$1" words="$2"
    shift 2
    local rc=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" "$@" "$BIN" \
        >"$runtime/out" 2>"$runtime/err" || rc=$?
    local lines
    lines=$(wc -l <"$runtime/err")
    echo "$name: exit code $rc; standard error: $(cat "$runtime/err")"
    if [[ "$rc" != 1 || "$lines" != 1 ]]; then
        echo "FAIL: $name: expected exit code 1 and one line, got $rc and $lines lines"
        status=1
    fi
    local word
    for word in $words scripts/run; do
        if ! grep -qF -- "$word" "$runtime/err"; then
            echo "FAIL: $name: the line does not mention $word"
            status=1
        fi
    done
}

case_ "DISPLAY unset" "DISPLAY WAYLAND_DISPLAY X11 Wayland"
case_ "DISPLAY dead" "DISPLAY=\":$dead\" WAYLAND_DISPLAY X11 Wayland" DISPLAY=":$dead"
case_ "both dead" "DISPLAY=\":$dead\" WAYLAND_DISPLAY=\"wayland-$dead\" $runtime/wayland-$dead" \
    DISPLAY=":$dead" WAYLAND_DISPLAY="wayland-$dead"
[[ $status == 0 ]] && echo PASS
exit $status
