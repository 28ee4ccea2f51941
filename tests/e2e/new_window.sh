#!/usr/bin/env bash
# "&New..." pressed with the mouse opens a main window 20 pixels right of and below the pressed
# one; closing one of two main windows leaves the other and the events window; after the user
# closed the events window, closing the last main window ends the process.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_program
wait_until "the main window painted" painted "$MAIN"
geometry "$MAIN"
X0=$X
Y0=$Y

# The button "&New..." sits at (60, 3885) twips, 1155 x 315: its middle is at about (42, 269) pixels.
click_in "$MAIN" 42 269
wait_until "a second main window" has_count "$TITLE" 2
NEW=$(windows_named "$TITLE" | grep -vx "$MAIN")
wait_until "the new window in its place" test -n "$NEW"
placed_right() {
    geometry "$NEW"
    [[ $((X - X0)) == 20 && $((Y - Y0)) == 20 ]]
}
wait_until "the new window 20 pixels right of and below the first" placed_right
log "new window at +$((X - X0)),+$((Y - Y0)) pixels from the pressed one"
shot "two-main-windows"

close_by_wm "$NEW"
wait_until "the new window closed" has_count "$TITLE" 1
app_running || fail "the program ended with a main window left"
[[ "$(count_named "Events")" == 1 ]] || fail "the events window closed with one of two main windows"

close_by_wm "$EVENTS"
wait_until "the events window closed" has_count "Events" 0
app_running || fail "the program ended when the user closed the events window"

close_by_wm "$MAIN"
wait_exit
log "PASS"
