#!/usr/bin/env bash
# The node context menu: a right click on a node of the formatting tree opens the menu at the
# pointer; choosing "&Add Child Node..." and typing a caption adds the child, which the menu then
# shows by offering "&Count Child Nodes..." on that node, a command it offers only for a node with
# children.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/nodemenu.sh"

start_program
find_child_row

open_child_menu
geometry "$MENU"
MX=$X
MY=$Y
eval "$(xdotool getmouselocation --shell)"
log "menu at ($MX, $MY), pointer at ($X, $Y)"
# The menu's corner is the pointer, give or take the tree's frame.
((MX >= X - 4 && MX <= X + 4 && MY >= Y - 4 && MY <= Y + 4)) || fail "the menu did not open at the pointer"
shot "menu"

open_input_box
xdotool type --delay 30 "Typed by hand"
shot "input-box"
xdotool key Return
wait_until "the input box closed" has_count "$TITLE" 1

# The child is there: on its parent the menu now offers the count, and answers it.
open_child_menu
xdotool key c
wait_until "the count's message box" has_count "$TITLE" 2
shot "count"
xdotool key Return
wait_until "the message box closed" has_count "$TITLE" 1

close_by_wm "$MAIN"
wait_exit
log "PASS"
