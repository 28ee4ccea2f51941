#!/usr/bin/env bash
# The node context menu: a right click on a node of the formatting tree opens the menu at the
# pointer; choosing "&Add Child Node..." and typing a caption adds the child, which the menu then
# shows by offering "&Count Child Nodes..." on that node, a command it offers only for a node with
# children.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_program

# The formatting tree sits at (60, 360) twips, 4 x 24 pixels, and is 180 pixels wide. Its rows are
# found by their colours: the first sub-item's rows are light green (0x00AAE6B7), and the row right
# below them is that sub-item's first child, a node without children.
green_rows() {
    import -window "$MAIN" -crop 1x240+150+24 txt:- 2>/dev/null |
        awk -F'[:,]' '/srgb\(183,230,170\)/ { print $2 + 24 }'
}
filled() { [[ -n "$(green_rows)" ]]; }
wait_until "the formatting tree filled" filled
FIRST=$(green_rows | head -1)
LAST=$(green_rows | tail -1)
ROW=$((LAST - FIRST + 1))
CHILD_Y=$((LAST + 1 + ROW / 2))
log "sub-item 1 on pixel rows $FIRST..$LAST; its first child at y=$CHILD_Y"

known_windows() { xdotool search --onlyvisible --name . 2>/dev/null | sort; }
BEFORE=$(known_windows)
# popup: the one new visible window, the menu (Qt's pop-ups carry no title).
popup() {
    comm -13 <(echo "$BEFORE") <(xdotool search --onlyvisible --class . 2>/dev/null | sort) | head -1
}
menu_open() { [[ -n "$(popup)" ]]; }

right_click_child() {
    xdotool mousemove --window "$MAIN" 60 "$CHILD_Y"
    xdotool click 3
}

right_click_child
wait_until "the context menu" menu_open
MENU=$(popup)
geometry "$MENU"
MX=$X
MY=$Y
eval "$(xdotool getmouselocation --shell)"
log "menu at ($MX, $MY), pointer at ($X, $Y)"
# The menu's corner is the pointer, give or take the tree's frame.
((MX >= X - 4 && MX <= X + 4 && MY >= Y - 4 && MY <= Y + 4)) || fail "the menu did not open at the pointer"
shot "menu"

# "&Add Child Node..." is the first item.
xdotool mousemove "$((MX + 30))" "$((MY + 12))"
xdotool click 1
wait_until "the input box" has_count "$TITLE" 2
INPUT=$(windows_named "$TITLE" | grep -vx "$MAIN")
input_active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$INPUT" ]]; }
wait_until "the input box to take the keyboard" input_active
xdotool type --delay 30 "Typed by hand"
shot "input-box"
xdotool key Return
wait_until "the input box closed" has_count "$TITLE" 1

# The child is there: on its parent the menu now offers the count, and answers it.
right_click_child
wait_until "the context menu again" menu_open
xdotool key c
wait_until "the count's message box" has_count "$TITLE" 2
shot "count"
xdotool key Return
wait_until "the message box closed" has_count "$TITLE" 1

close_by_wm "$MAIN"
wait_exit
log "PASS"
