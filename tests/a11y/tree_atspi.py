#!/usr/bin/python3
"""Reads the tree accessibility test window as a screen reader would, through AT-SPI.

Run inside a D-Bus session with the accessibility bus and an X server (run_atspi_test.sh sets
them up): starts the test window program, finds its trees by the names their labels give them,
reads their rows' names and states, expands a node and ticks a check box through the action
interface, selects a row through the table interface, follows an appended row and the moved
selection both by reading and by the events the program sends, presses push buttons by their
captions, and checks that the program ends cleanly. Every wait polls against a deadline.

With --extended the window's checked tree selects many nodes: the client checks that the tree
reports itself multi-selectable, selects rows through the table interface (AddRowSelection), reads
them back (GetSelectedRows, NSelectedRows, IsRowSelected, the rows' selected states), removes one,
and compares with the selection the program itself shows in its status label.

Usage: tree_atspi.py TEST_WINDOW_BINARY [--extended]
"""

import os
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import pyatspi  # noqa: E402

import atspi_client as client  # noqa: E402
from atspi_client import Failure, children, log  # noqa: E402

DEADLINE_S = float(os.environ.get("ATSPI_DEADLINE_S", "30"))
WINDOW_TITLE = "Tree accessibility test window"
EVENTS = []


def wait_until(what, probe, deadline_s=DEADLINE_S):
    return client.wait_until(what, probe, deadline_s)


def expect(condition, message):
    if not condition:
        raise Failure(message)


def find_all(acc, role, name=None):
    return client.find_all(acc, role, name, max_depth=8)


def find_one(acc, role, name):
    found = find_all(acc, role, name)
    expect(len(found) == 1, f"expected one {pyatspi.Role(role)} named {name!r}, found {len(found)}")
    return found[0]


def states(acc):
    state_set = acc.getState()
    names = {
        "selected": pyatspi.STATE_SELECTED,
        "focused": pyatspi.STATE_FOCUSED,
        "expandable": pyatspi.STATE_EXPANDABLE,
        "expanded": pyatspi.STATE_EXPANDED,
        "collapsed": pyatspi.STATE_COLLAPSED,
        "checked": pyatspi.STATE_CHECKED,
        "indeterminate": pyatspi.STATE_INDETERMINATE,
        "selectable": pyatspi.STATE_SELECTABLE,
        "focusable": pyatspi.STATE_FOCUSABLE,
        "multiselectable": pyatspi.STATE_MULTISELECTABLE,
    }
    return {name for name, state in names.items() if state_set.contains(state)}


def rows(tree):
    return [(row.name, states(row)) for row in children(tree)]


def find_row(tree, name):
    for row in children(tree):
        if row.name == name:
            return row
    return None


def row_named(tree, name):
    row = find_row(tree, name)
    if row is not None:
        return row
    raise Failure(f"no row named {name!r}; rows: {[r.name for r in children(tree)]}")


def action_names(acc):
    action = acc.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_action(acc, name):
    action = acc.queryAction()
    names = action_names(acc)
    expect(name in names, f"{acc.name!r} offers actions {names}, not {name!r}")
    action.doAction(names.index(name))


def find_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is None:
            continue
        for window in children(app):
            if window is not None and window.name == WINDOW_TITLE:
                # Read every property from the program itself, so each read sees its state now.
                app.set_cache_mask(Atspi.Cache.NONE)
                return window
    return None


def on_event(event):
    EVENTS.append((event.type, event.source.name if event.source else None, event.detail1))


def saw_event(kind, source_name):
    return any(t.startswith(kind) and s == source_name for t, s, _ in EVENTS)


def start(argv):
    """Starts the test window program with its events followed; returns the program."""
    pyatspi.Registry.registerEventListener(on_event, "object:children-changed", "object:state-changed")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.setdefault("QT_QPA_PLATFORM", "xcb")
    return subprocess.Popen(argv, env=env)


def quit_cleanly(window, program):
    """Quits by the button's caption and checks that the program ends cleanly."""
    quit_button = find_one(window, pyatspi.ROLE_PUSH_BUTTON, "Quit")
    do_action(quit_button, quit_button.queryAction().getName(0))
    code = program.wait(timeout=DEADLINE_S)
    expect(code == 0, f"the test window exited with code {code}")


def run(binary):
    program = start([binary])
    try:
        window = wait_until("the test window on the accessibility bus", find_window)
        log("found the test window")

        # The trees, by the captions of the labels that lead to them.
        trees = find_all(window, pyatspi.ROLE_TREE)
        expect(sorted(t.name for t in trees) == ["Checked tree", "Log"],
               f"trees named {[t.name for t in trees]}")
        checks = find_one(window, pyatspi.ROLE_TREE, "Checked tree")
        logtree = find_one(window, pyatspi.ROLE_TREE, "Log")
        for label in ("Checked tree", "Log", "Ready"):
            find_one(window, pyatspi.ROLE_LABEL, label)

        # Rows: names and states.
        shown = rows(checks)
        log(f"checked tree rows: {shown}")
        expect([n for n, _ in shown] == ["Fruit", "Vegetables", "Nuts"], "root rows")
        fruit_states = shown[0][1]
        expect({"expandable", "collapsed", "selectable", "focusable"} <= fruit_states,
               f"Fruit states {fruit_states}")
        # A row's check box shows as its toggle action (Qt 6.4's bridge passes no checkable state).
        expect(action_names(row_named(checks, "Fruit")) == ["expand", "Toggle"],
               f"Fruit's actions {action_names(row_named(checks, 'Fruit'))}")
        expect("expanded" not in fruit_states and "checked" not in fruit_states, f"Fruit states {fruit_states}")
        expect("expandable" not in shown[2][1], f"Nuts has no children: {shown[2][1]}")
        expect(row_named(checks, "Fruit").description == "level 1", "tree level of a root row")

        # Expand through the action interface: the children appear as rows, with item numbers.
        do_action(row_named(checks, "Fruit"), "expand")
        wait_until("Fruit's children as rows",
                   lambda: [n for n, _ in rows(checks)] ==
                   ["Fruit", "Apple (1)", "Banana (2)", "Cherry (3)", "Vegetables", "Nuts"])
        expect("expanded" in states(row_named(checks, "Fruit")), "Fruit expanded")
        expect(row_named(checks, "Apple (1)").description == "level 2", "tree level of a child row")
        expect("checked" in states(row_named(checks, "Cherry (3)")), "Cherry is ticked")
        status = wait_until("the Expand event", lambda: find_all(window, pyatspi.ROLE_LABEL, "Expand: Fruit"))
        log(f"status: {status[0].name}")

        # Tick a check box through the action interface.
        do_action(row_named(checks, "Apple (1)"), "Toggle")
        wait_until("Apple ticked", lambda: "checked" in states(row_named(checks, "Apple (1)")))
        wait_until("the NodeCheck event", lambda: find_all(window, pyatspi.ROLE_LABEL, "NodeCheck: Apple"))
        wait_until("a checked-state event for Apple", lambda: saw_event("object:state-changed:checked", "Apple (1)"))

        # The three states: Cherry checked, Vegetables partly checked, Nuts unchecked. Toggling the
        # partly checked row checks it.
        cherry, vegetables, nuts = (states(row_named(checks, n)) for n in ("Cherry (3)", "Vegetables", "Nuts"))
        expect("checked" in cherry and "indeterminate" not in cherry, f"Cherry states {cherry}")
        expect("indeterminate" in vegetables and "checked" not in vegetables, f"Vegetables states {vegetables}")
        expect("checked" not in nuts and "indeterminate" not in nuts, f"Nuts states {nuts}")
        do_action(row_named(checks, "Vegetables"), "Toggle")
        wait_until("Vegetables ticked", lambda: {"checked"} == {"checked", "indeterminate"} & states(
            row_named(checks, "Vegetables")))
        wait_until("a state event for Vegetables", lambda: saw_event("object:state-changed", "Vegetables"))

        # Select a row through the table interface, as a user's selection.
        table = checks.queryTable()
        expect(table.nRows == 6 and table.nColumns == 1, f"table {table.nRows} x {table.nColumns}")
        table.addRowSelection(2)
        wait_until("Banana selected", lambda: "selected" in states(row_named(checks, "Banana (2)")))
        wait_until("the SelectedNodeChanged event",
                   lambda: find_all(window, pyatspi.ROLE_LABEL, "SelectedNodeChanged: Banana"))
        wait_until("a selected-state event for Banana", lambda: saw_event("object:state-changed:selected", "Banana (2)"))

        # Focus the tree: its selected row is the focused one.
        checks.queryComponent().grabFocus()
        wait_until("the focused row", lambda: "focused" in states(row_named(checks, "Banana (2)")))

        # The check box by its caption: item numbers leave the names.
        numbering = find_one(window, pyatspi.ROLE_CHECK_BOX, "Item Numbering")
        expect("checked" in states(numbering), "Item Numbering starts ticked")
        do_action(numbering, numbering.queryAction().getName(0))
        wait_until("names without item numbers", lambda: find_row(checks, "Apple"))

        # The log: press "Append" by its caption and follow the new row and the moved selection.
        before = [n for n, _ in rows(logtree)]
        log(f"log rows: {before}")
        expect(before == ["tvwDemo", "MouseMove (1)", "MouseMove (2)"], "log rows")
        expect("selected" in states(row_named(logtree, "MouseMove (2)")), "the last entry is selected")
        append = find_one(window, pyatspi.ROLE_PUSH_BUTTON, "Append")
        do_action(append, append.queryAction().getName(0))
        wait_until("the appended row", lambda: logtree.childCount == 4 and
                   logtree.getChildAtIndex(3).name == "MouseMove (3)")
        wait_until("the appended row selected", lambda: "selected" in states(logtree.getChildAtIndex(3)))
        expect("selected" not in states(row_named(logtree, "MouseMove (2)")), "the previous entry is no longer selected")
        wait_until("a children-changed event for the log", lambda: saw_event("object:children-changed:add", "Log"))
        wait_until("a selected-state event for the new row",
                   lambda: saw_event("object:state-changed:selected", "MouseMove (3)"))

        # A filter: the rows it hides leave the table, its row count and its row indices.
        filter_button = find_one(window, pyatspi.ROLE_PUSH_BUTTON, "Filter")
        do_action(filter_button, filter_button.queryAction().getName(0))
        wait_until("the filtered rows", lambda: [n for n, _ in rows(checks)] == ["Fruit", "Banana"])
        table = checks.queryTable()
        expect(table.nRows == 2, f"the filtered table has {table.nRows} rows")
        expect(table.getAccessibleAt(1, 0).name == "Banana", "row 1 of the filtered table")

        # Quit by its caption: the program ends cleanly.
        quit_cleanly(window, program)
        log("all checks passed")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def run_extended(binary):
    program = start([binary, "--extended"])
    try:
        window = wait_until("the test window on the accessibility bus", find_window)
        log("found the test window, its checked tree in extended selection")
        checks = find_one(window, pyatspi.ROLE_TREE, "Checked tree")
        expect("multiselectable" in states(checks), f"the tree's states {states(checks)}")
        logtree = find_one(window, pyatspi.ROLE_TREE, "Log")
        expect("multiselectable" not in states(logtree), "the log selects one node")
        do_action(row_named(checks, "Fruit"), "expand")
        names = ["Fruit", "Apple (1)", "Banana (2)", "Cherry (3)", "Vegetables", "Nuts"]
        wait_until("Fruit's children as rows", lambda: [n for n, _ in rows(checks)] == names)

        def selected_rows():
            return [i for i, (_, row_states) in enumerate(rows(checks)) if "selected" in row_states]

        def shown_by_the_program(captions):
            label = "Selection: " + ", ".join(captions)
            return lambda: find_all(window, pyatspi.ROLE_LABEL, label)

        # Rows selected through the table add up, across levels.
        table = checks.queryTable()
        expect(table.nSelectedRows == 0, f"{table.nSelectedRows} rows selected at first")
        for row in (1, 3, 5):
            expect(table.addRowSelection(row), f"row {row} not selected")
        wait_until("the program's selection", shown_by_the_program(["Apple", "Cherry", "Nuts"]))
        wait_until("three selected rows", lambda: selected_rows() == [1, 3, 5])
        expect(sorted(table.getSelectedRows()) == [1, 3, 5], f"selected rows {table.getSelectedRows()}")
        expect(table.nSelectedRows == 3, f"{table.nSelectedRows} rows selected")
        expect([table.isRowSelected(r) for r in range(6)] == [r in (1, 3, 5) for r in range(6)],
               "IsRowSelected for each row")
        wait_until("a selected-state event for Cherry",
                   lambda: saw_event("object:state-changed:selected", "Cherry (3)"))

        # Remove one: the others stay.
        expect(table.removeRowSelection(3), "row 3 not unselected")
        wait_until("the program's selection less Cherry", shown_by_the_program(["Apple", "Nuts"]))
        wait_until("two selected rows", lambda: selected_rows() == [1, 5])
        expect(sorted(table.getSelectedRows()) == [1, 5], f"selected rows {table.getSelectedRows()}")
        expect(table.nSelectedRows == 2, f"{table.nSelectedRows} rows selected")
        expect(not table.isRowSelected(3), "Cherry still selected")

        quit_cleanly(window, program)
        log("all checks passed")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] != "--extended"):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        if len(sys.argv) == 3:
            run_extended(sys.argv[1])
        else:
            run(sys.argv[1])
    except Failure as failure:
        log(f"FAIL: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
