#!/usr/bin/env bash
# The X server goes away under the running program: the program ends with exit code 1 and one line
# on standard error, never a crash (nor, in a sanitizer build, a sanitizer's report). With the
# argument "input-box" the modal input box is open when the server goes.
# Usage: lost_display.sh BINARY OUTPUT_DIR [input-box]
set -euo pipefail
MODE="${3:-windows}"
OUT="${2:?usage: lost_display.sh BINARY OUTPUT_DIR [input-box]}"
if [[ -z "${XSESSION_MAIN:-}" ]]; then
    mkdir -p "$OUT"
    # A desktop session's private runtime folder, so nothing but the program's own words reaches
    # standard error.
    XDG_RUNTIME_DIR="$(mktemp -d)"
    export XDG_RUNTIME_DIR
    export XSESSION_DEADLINE_S="${E2E_DEADLINE_S:-60}"
    rc=0
    "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xsession" --program "$1" --log "$OUT/program.out" \
        --err "$OUT/program.err" --shots "$OUT" -- bash "$0" "$@" || rc=$?
    rm -rf "$XDG_RUNTIME_DIR"
    exit $rc
fi

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/nodemenu.sh"
start_program
if [[ "$MODE" == input-box ]]; then
    find_child_row
    open_child_menu
    open_input_box
    log "the input box is open"
fi

kill "$XSESSION_SERVER_PID"
log "the X server is gone"
wait_until "the program to end" app_ended
rc=$(xs_app_exit_code)
log "exit code $rc; standard error:"
cat "$OUT/program.err" >&2
[[ "$rc" == 1 ]] || fail "the program ended with exit code $rc, not 1"
lines=$(wc -l <"$OUT/program.err")
[[ "$lines" == 1 ]] || fail "standard error holds $lines lines, not one"
log "PASS"
