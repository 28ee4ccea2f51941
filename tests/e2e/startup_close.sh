#!/usr/bin/env bash
# Start-up and the end of the process: both windows appear with their captions and get painted;
# closing the only main window through the window manager ends the process with exit code 0 and
# takes the events window with it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_program
wait_until "the events window painted" painted "$EVENTS"
wait_until "the main window painted" painted "$MAIN"
log "both windows painted $(($(now_ms) - START_MS)) ms after the process started"
# The trees are filled once the formatting tree shows its first sub-item's light green row.
filled() { import -window "$MAIN" -crop 1x240+150+24 txt:- 2>/dev/null | grep 'srgb(183,230,170)' >/dev/null; }
wait_until "the main window's trees filled" filled
log "the first main window filled and painted $(($(now_ms) - START_MS)) ms after the process started"
shot "startup"

close_by_wm "$MAIN"
wait_exit
[[ "$(count_named "Events")" == 0 && "$(count_named "$TITLE")" == 0 ]] || fail "a window outlived the process"
log "PASS"
