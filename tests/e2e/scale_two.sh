#!/usr/bin/env bash
# At scale factor 2 the design's places do not fit a screen of 1600 x 1000 pixels (800 x 500 of
# Qt's pixels): both windows, frames included, open inside the screen, the events window with its
# left edge under the main window's, moved up over it only as far as it must. "&New..." still opens
# its window 20 of Qt's pixels (40 of the screen's) right of and below the pressed one, past the
# screen's right edge.
export QT_SCALE_FACTOR=2
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_program
wait_until "the main window painted" painted "$MAIN"
wait_until "the events window painted" painted "$EVENTS"

# frame ID: sets FL, FT, FR, FB, the screen's pixels the window's frame takes, from the frame
# extents the window manager reports, and X, Y, WIDTH, HEIGHT of its client area.
frame() {
    geometry "$1"
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
    [[ -n "$extents" ]] || return 1
    IFS=, read -r left right top bottom <<<"$extents"
    FL=$((X - left))
    FT=$((Y - top))
    FR=$((X + WIDTH + right))
    FB=$((Y + HEIGHT + bottom))
}
framed() { frame "$1"; }
wait_until "the main window framed" framed "$MAIN"
wait_until "the events window framed" framed "$EVENTS"

inside() { frame "$1" && ((FL >= 0 && FT >= 0 && FR <= 1600 && FB <= 1000)); }
frame "$MAIN"
MAIN_LEFT=$X
MAIN_BOTTOM=$FB
log "main window frame $FL,$FT - $FR,$FB"
inside "$MAIN" || fail "the main window's frame $FL,$FT - $FR,$FB reaches past the screen"
frame "$EVENTS"
log "events window frame $FL,$FT - $FR,$FB"
inside "$EVENTS" || fail "the events window's frame $FL,$FT - $FR,$FB reaches past the screen"
[[ "$X" == "$MAIN_LEFT" ]] || fail "the events window's left edge $X is not under the main window's $MAIN_LEFT"
# It cannot go below the main window here; moved up just enough, its frame ends near the bottom.
((FT < MAIN_BOTTOM)) || fail "the events window stayed below the main window, which leaves it no room"
((FB >= 1000 - 80)) || fail "the events window moved further up than it needed: its frame ends at $FB"
shot "scale-two"

geometry "$MAIN"
X0=$X
Y0=$Y
# The button "&New..." sits at (60, 3885) twips, 1155 x 315: its middle is at about (84, 538)
# screen pixels at scale factor 2.
click_in "$MAIN" 84 538
wait_until "a second main window" has_count "$TITLE" 2
NEW=$(windows_named "$TITLE" | grep -vx "$MAIN")
# Within one screen pixel: the window manager's border of one screen pixel is half of one of Qt's
# pixels, which Qt rounds when it reads and sets a frame's place.
placed_right() {
    geometry "$NEW"
    local dx=$((X - X0)) dy=$((Y - Y0))
    ((dx >= 39 && dx <= 41 && dy >= 39 && dy <= 41))
}
wait_until "the new window 40 screen pixels right of and below the first" placed_right
frame "$NEW"
((FR > 1600)) || fail "the new window was kept on the screen (frame right edge $FR)"
log "new window at +$((X - X0)),+$((Y - Y0)), its frame's right edge at $FR, past the screen"
shot "scale-two-new-window"

close_by_wm "$NEW"
wait_until "the new window closed" has_count "$TITLE" 1
close_by_wm "$MAIN"
wait_exit
log "PASS"
