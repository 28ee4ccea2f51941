#!/usr/bin/python3
"""Opens a folder of the file browser through its accessible "expand" action and finds the
folder's files among the tree's accessible rows, as a screen reader does.

Runs inside an X session with a window manager and an accessibility bus (a11y/with_a11y_bus.sh
--wm): makes a folder tree dir/sub/{a.txt,b.txt}, starts the browser on dir with the given
arguments, finds the row of "sub", does its "expand" action and waits for the rows "a.txt" and
"b.txt". Every wait polls against a deadline.

Usage: expand_filebrowser.py BINARY [ARGS...]
"""

import os
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
import atspi_client as client  # noqa: E402
from atspi_client import Failure, children, log, row, row_names  # noqa: E402

FOLDER = "sub"
FILES = ("a.txt", "b.txt")
DEADLINE_S = float(os.environ.get("ATSPI_DEADLINE_S", "60"))


def wait_until(what, probe):
    return client.wait_until(what, probe, DEADLINE_S, interval_s=0.05)


def window():
    # The accessibility bus is the session's own: the browser's one window is the only one there.
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.name == "filebrowser":
            return (children(app) or [None])[0]
    return None


def tree_of(win):
    # The tree is the window itself or one of its descendants.
    if win.getRole() == pyatspi.ROLE_TREE:
        return win
    return (client.find_all(win, pyatspi.ROLE_TREE) or [None])[0]


def expand(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "expand" not in names:
        raise Failure(f"the row '{node.name}' offers the actions {names}, not 'expand'")
    action.doAction(names.index("expand"))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "dir")
        os.makedirs(os.path.join(root, FOLDER))
        for name in FILES:
            open(os.path.join(root, FOLDER, name), "w").close()

        def check():
            win = wait_until("the browser's window", window)
            tree = wait_until("the tree", lambda: tree_of(win))
            node = wait_until(f"the row '{FOLDER}'", lambda: row(tree, FOLDER))
            present = [name for name in FILES if name in row_names(tree)]
            if present:
                raise Failure(f"the closed folder's files {present} are rows already")
            log(f"row '{FOLDER}' found: doing its 'expand' action")
            expand(node)
            wait_until(f"the rows {list(FILES)}", lambda: all(name in row_names(tree) for name in FILES))
            log(f"rows after the expand: {row_names(tree)}")

        return client.run_program([*sys.argv[1:], root], check, "the browser", DEADLINE_S)

if __name__ == "__main__":
    sys.exit(main())
