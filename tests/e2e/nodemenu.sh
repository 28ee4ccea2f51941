# Steps on the node context menu of the main window's formatting tree, shared by the end-to-end
# scripts that open it. Sourced after lib.sh, once the program's windows are up (MAIN is set).

# The formatting tree sits at (60, 360) twips, 4 x 24 pixels, and is 180 pixels wide. Its rows are
# found by their colours: the first sub-item's rows are light green (0x00AAE6B7), and the row right
# below them is that sub-item's first child, a node without children.
green_rows() {
    import -window "$MAIN" -crop 1x240+150+24 txt:- 2>/dev/null |
        awk -F'[:,]' '/srgb\(183,230,170\)/ { print $2 + 24 }'
}
filled() { [[ -n "$(green_rows)" ]]; }

# find_child_row: waits for the tree to be drawn and sets CHILD_Y, the middle of that child's row.
find_child_row() {
    wait_until "the formatting tree filled" filled
    local first last row
    first=$(green_rows | head -1)
    last=$(green_rows | tail -1)
    row=$((last - first + 1))
    CHILD_Y=$((last + 1 + row / 2))
    log "sub-item 1 on pixel rows $first..$last; its first child at y=$CHILD_Y"
    BEFORE=$(known_windows)
}

known_windows() { xdotool search --onlyvisible --name . 2>/dev/null | sort; }
# popup: the one new visible window, the menu (Qt's pop-ups carry no title).
popup() {
    comm -13 <(echo "$BEFORE") <(xdotool search --onlyvisible --class . 2>/dev/null | sort) | head -1
}
menu_open() { [[ -n "$(popup)" ]]; }

# open_child_menu: right-clicks the child and waits for the menu; its id in MENU.
open_child_menu() {
    xdotool mousemove --window "$MAIN" 60 "$CHILD_Y"
    xdotool click 3
    wait_until "the context menu" menu_open
    MENU=$(popup)
}

# open_input_box: chooses "&Add Child Node..." (the menu's first item) in the open menu and waits
# until the input box has the keyboard; its id in INPUT.
open_input_box() {
    geometry "$MENU"
    xdotool mousemove "$((X + 30))" "$((Y + 12))"
    xdotool click 1
    wait_until "the input box" has_count "$TITLE" 2
    INPUT=$(windows_named "$TITLE" | grep -vx "$MAIN")
    wait_until "the input box to take the keyboard" input_active
}
input_active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$INPUT" ]]; }
