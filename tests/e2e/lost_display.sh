#!/usr/bin/env bash
# The X server goes away under the running program: the program ends with exit code 1 and one line
# on standard error, never a crash (nor, in a sanitizer build, a sanitizer's report). With the
# argument "input-box" the modal input box is open when the server goes.
# Runs its own X server, not under xvfb-run, since it kills that server.
# Usage: lost_display.sh BINARY OUTPUT_DIR [input-box]
set -euo pipefail
MODE="${3:-windows}"
mkdir -p "${2:?usage: lost_display.sh BINARY OUTPUT_DIR [input-box]}"

# -displayfd lets the server pick a free display number and tell it, so parallel runs never race
# for one.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1600x1000x24 -nolisten tcp >"$2/xvfb.log" 2>&1 &
XVFB_PID=$!
read -r -t 30 -u "$displayfd" number || { echo "FAIL: the X server did not start" >&2; exit 1; }
export DISPLAY=":$number"
# A desktop session's private runtime folder, so nothing but the program's own words reaches
# standard error.
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/nodemenu.sh"
end_all() {
    cleanup
    kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$XDG_RUNTIME_DIR"
}
trap end_all EXIT

start_wm
"$BIN" >"$OUT/program.out" 2>"$OUT/program.err" &
APP_PID=$!
wait_until "the events window" has_count "Events" 1
wait_until "the main window" has_count "$TITLE" 1
MAIN=$(windows_named "$TITLE")
if [[ "$MODE" == input-box ]]; then
    find_child_row
    open_child_menu
    open_input_box
    log "the input box is open"
fi

kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
log "the X server is gone"
wait_until "the program to end" app_ended
rc=0
wait "$APP_PID" || rc=$?
APP_PID=""
log "exit code $rc; standard error:"
cat "$OUT/program.err"
[[ "$rc" == 1 ]] || fail "the program ended with exit code $rc, not 1"
lines=$(wc -l <"$OUT/program.err")
[[ "$lines" == 1 ]] || fail "standard error holds $lines lines, not one"
log "PASS"
