#!/usr/bin/python3
"""Prints the entries of the program's Events window, one a line, as a screen reader reads them
through AT-SPI: the shown rows of the window's tree, the control groups included. Used by the
end-to-end scripts that count what the program logged; the program must run with its
accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) on the session's bus.

Usage: events_log.py
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
import atspi_client as client  # noqa: E402
import pyatspi  # noqa: E402


def events_tree():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in client.children(desktop):
        if app.name != "treeview-demo":
            continue
        for window in client.children(app):
            if window.name == "Events":
                trees = client.find_all(window, pyatspi.ROLE_TREE)
                return trees[0] if trees else None
    return None


def main():
    try:
        tree = client.wait_until("the Events window's tree", events_tree, 30)
    except client.Failure as failure:
        print(f"events_log.py: {failure}", file=sys.stderr)
        return 1
    for row in client.children(tree):
        if row.getRole() in client.ROW_ROLES:
            print(row.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
