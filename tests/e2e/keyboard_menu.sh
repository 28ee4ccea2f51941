#!/usr/bin/env bash
# The node menu from the keyboard: with a node of the formatting tree selected and the pointer
# parked far away, the Menu key and Shift+F10 each raise exactly one NodeRightClick (counted in the
# Events window, read through AT-SPI) and open the menu at the left end of the node's row; the
# pointer stays where it was. Escape closes the menu and the keys go to the tree again; a child
# added through the menu opened with Shift+F10 is there, as the menu's count shows.
if [[ -z "${XSESSION_MAIN:-}" && -z "${KEYBOARD_MENU_BUS:-}" ]]; then
    # A private D-Bus session with its accessibility bus started, so the program's bridge is live.
    export KEYBOARD_MENU_BUS=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    exec dbus-run-session -- bash -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null && exec bash "$0" "$@"' "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/nodemenu.sh"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

entries() { /usr/bin/python3 "$HERE/events_log.py"; }
right_clicks() { entries | grep -c '^NodeRightClick ' || true; }
logged() { entries | grep "$1" >/dev/null; } # reads to the end: grep -q would break the pipe
no_menu() { [[ -z "$(popup)" ]]; }

start_program
find_child_row
PARK_X=5
PARK_Y=5

# at_row: the open menu's corner is the left end of the node's row (the tree sits 4 pixels into
# the window), give or take the tree's frame. Where that is on the screen, the pointer says: moved
# there and read back, then parked again.
at_row() {
    xdotool mousemove --window "$MAIN" 4 "$ROW_Y"
    eval "$(xdotool getmouselocation --shell)"
    local rx=$X ry=$Y
    xdotool mousemove "$PARK_X" "$PARK_Y"
    geometry "$MENU"
    log "menu at ($X, $Y); the row's left end at ($rx, $ry)"
    ((X >= rx - 4 && X <= rx + 4 && Y >= ry - 4 && Y <= ry + 4))
}
pointer_parked() {
    eval "$(xdotool getmouselocation --shell)"
    ((X == PARK_X && Y == PARK_Y))
}
# open_by_key KEY: presses KEY with the pointer parked and waits for the menu; its id in MENU.
open_by_key() {
    xdotool mousemove "$PARK_X" "$PARK_Y"
    xdotool key "$1"
    wait_until "the menu opened with $1" menu_open
    MENU=$(popup)
    pointer_parked || fail "the pointer moved from ($PARK_X, $PARK_Y) to ($X, $Y)"
    at_row || fail "the menu opened with $1 is not at the node's row"
}

# The child selected by a click, then the keyboard alone.
click_in "$MAIN" 60 "$CHILD_Y"
ROW_Y=$CHILD_Y
wait_until "the click logged" logged '^SelectedNodeChanged '
BEFORE_CLICKS=$(right_clicks)

open_by_key Menu
shot "menu-key"
xdotool key Escape
wait_until "the menu closed by Escape" no_menu
# The keys reach the tree again: Down selects the next child, and by the time it is logged every
# event of the Menu key has been handled.
xdotool key Down
wait_until "Down logged by the tree" logged '^KeyDown (Key=40,'
[[ "$(right_clicks)" == $((BEFORE_CLICKS + 1)) ]] ||
    fail "the Menu key raised $(($(right_clicks) - BEFORE_CLICKS)) NodeRightClick, not one"
no_menu || fail "a second menu opened after Escape"

# The next child's row is one row further down.
ROW_HEIGHT=$(($(green_rows | tail -1) - $(green_rows | head -1) + 1))
ROW_Y=$((CHILD_Y + ROW_HEIGHT))
open_by_key shift+F10
[[ "$(right_clicks)" == $((BEFORE_CLICKS + 2)) ]] ||
    fail "Shift+F10 raised $(($(right_clicks) - BEFORE_CLICKS - 1)) NodeRightClick, not one"
shot "shift-f10"
xdotool key a # "&Add Child Node..."
wait_until "the input box" has_count "$TITLE" 2
INPUT=$(windows_named "$TITLE" | grep -vx "$MAIN")
wait_until "the input box to take the keyboard" input_active
xdotool type --delay 30 "Added from the keyboard"
xdotool key Return
wait_until "the input box closed" has_count "$TITLE" 1

# The node has a child now: its menu offers the count, and answers it.
open_by_key shift+F10
xdotool key c
wait_until "the count's message box" has_count "$TITLE" 2
shot "count"
xdotool key Return
wait_until "the message box closed" has_count "$TITLE" 1
[[ "$(right_clicks)" == $((BEFORE_CLICKS + 3)) ]] ||
    fail "$(($(right_clicks) - BEFORE_CLICKS)) NodeRightClick for three menus opened from the keyboard"

close_by_wm "$MAIN"
wait_exit
log "PASS"
