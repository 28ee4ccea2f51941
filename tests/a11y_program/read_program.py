#!/usr/bin/python3
"""Reads the whole program as a screen reader does, through AT-SPI.

Runs inside a virtual X server and a private D-Bus session (run_read_program.sh sets them up):
starts the real binary, finds its two kinds of window by their titles, reads the top nodes of the
main window's four trees, clicks a node of the formatting tree (at the place the screen reader
reports for it), reads the name ("Events"), the group and the new entries of the "Events"
window's tree, presses "&Clear" through the button's action interface, and checks that the four
trees then report no rows. Every wait polls against a deadline.

Usage: read_program.py BINARY
"""

import os
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")

import pyatspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
import atspi_client as client  # noqa: E402
from atspi_client import Failure, children, log, row  # noqa: E402

TITLE = "Ondoware TreeView Control Demonstration"
DEADLINE_S = float(os.environ.get("ATSPI_DEADLINE_S", "60"))


def wait_until(what, probe, deadline_s=DEADLINE_S):
    return client.wait_until(what, probe, deadline_s, interval_s=0.05)


def descendants(acc, role):
    return client.find_all(acc, role)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app.name == "treeview-demo":
            return app
    return None


def window(title):
    app = application()
    if not app:
        return None
    for w in children(app):
        if w.name == title:
            return w
    return None


def press(button):
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "click", "Press"):
            action.doAction(i)
            return
    if action.nActions == 0:
        raise Failure(f"the button '{button.name}' offers no action")
    action.doAction(0)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = subprocess.Popen([sys.argv[1]])
    try:
        events = wait_until("the Events window", lambda: window("Events"))
        main_window = wait_until("the main window", lambda: window(TITLE))

        # The main window's four trees, in their tab order, each with its top node read first.
        trees = wait_until("the main window's four trees",
                           lambda: (lambda found: found if len(found) == 4 else None)(
                               descendants(main_window, pyatspi.ROLE_TREE)))
        tops = wait_until("the trees' top nodes",
                          lambda: (lambda r: r if all(r) else None)([client.row_names(t)[:1] for t in trees]))
        for tree, top in zip(trees, tops):
            log(f"tree '{tree.name}': top node '{top[0]}'")
            if top[0] != "Test Top":
                raise Failure(f"the tree '{tree.name}' reads its top node as '{top[0]}', not 'Test Top'")
        history_tops = [r for r in client.row_names(trees[3]) if r == "Test Top"]
        if len(history_tops) != 6:
            raise Failure(f"the history tree reads {len(history_tops)} top nodes, not 6")

        # A click on a node of the formatting tree, where the screen reader says the node is.
        demo = trees[0]
        node = wait_until("Sub-item 2 in the formatting tree", lambda: row(demo, "Sub-item 2"))
        x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if w <= 0 or h <= 0:
            raise Failure(f"the row 'Sub-item 2' has no place on the screen ({x},{y} {w}x{h})")
        subprocess.run(["xdotool", "mousemove", str(x + w // 3), str(y + h // 2), "click", "1"], check=True)

        # The Events window's tree reads the group and the entries of that click.
        log_tree = wait_until("the events tree", lambda: (descendants(events, pyatspi.ROLE_TREE) or [None])[0])
        if log_tree.name != "Events":
            raise Failure(f"the events tree is read out as '{log_tree.name}', not 'Events'")
        wanted = "Click (Sub-item 2 (1SUB2))"
        names = wait_until(f"the entry '{wanted}' in the events tree",
                           lambda: (lambda r: r if wanted in r else None)(client.row_names(log_tree)))
        if names[0] != "tvwDemo":
            raise Failure(f"the events tree's first row is '{names[0]}', not the group 'tvwDemo'")
        after = names[names.index(wanted):]
        log(f"events tree: group '{names[0]}', {len(names) - 1} entries; the click's: {after[:3]}")
        if "Click" not in after:
            raise Failure(f"the click's own 'Click' entry is missing after '{wanted}': {after}")

        # "&Clear" pressed through its action interface empties all four trees.
        clear = [b for b in descendants(main_window, pyatspi.ROLE_PUSH_BUTTON) if b.name.replace("&", "") == "Clear"]
        if not clear:
            raise Failure("no push button named 'Clear' in the main window")
        press(clear[0])
        wait_until("the four trees empty", lambda: all(not client.row_names(t) for t in trees))
        for tree in trees:
            try:
                table = tree.queryTable()
            except NotImplementedError:
                table = None
            if table is not None and table.nRows != 0:
                raise Failure(f"the tree '{tree.name}' still reports {table.nRows} rows in its table")
        log("Clear pressed through the action interface: the four trees report no rows")
    except Failure as failure:
        log(f"FAIL: {failure}")
        return 1
    finally:
        program.kill()
        program.wait()
    log("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
