#!/usr/bin/python3
"""Clicks a node of the minimal example where the screen reader says its row is, and reads the
label that names the clicked node, through AT-SPI.

Runs inside an X session with a window manager and an accessibility bus (a11y/with_a11y_bus.sh
--wm): starts the example, finds its window, its tree and its label, reads the row of the node
"File 1.3" with its place on the screen, clicks there with xdotool as a person would, and waits
for the label to read "Clicked: File 1.3". Every wait polls against a deadline.

Usage: click_minimal.py BINARY
"""

import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))
import atspi_client as client  # noqa: E402
from atspi_client import Failure, children, log, row  # noqa: E402

TITLE = "Tree View Example"
NODE = "File 1.3"
DEADLINE_S = float(os.environ.get("ATSPI_DEADLINE_S", "60"))


def wait_until(what, probe):
    return client.wait_until(what, probe, DEADLINE_S, interval_s=0.05)


def window(app_name):
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.name == app_name:
            for w in children(app):
                if w.name == TITLE:
                    return w
    return None


def label(win):
    found = client.find_all(win, pyatspi.ROLE_LABEL)
    return found[0] if len(found) == 1 else None


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = sys.argv[1]

    def check():
        win = wait_until(f"the window '{TITLE}'", lambda: window(os.path.basename(binary)))
        tree = wait_until("the tree", lambda: (client.find_all(win, pyatspi.ROLE_TREE) or [None])[0])
        text = wait_until("the one label", lambda: label(win))
        if text.name != "Click a node.":
            raise Failure(f"before the click the label reads '{text.name}'")
        node = wait_until(f"the row '{NODE}'", lambda: row(tree, NODE))
        x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if w <= 0 or h <= 0:
            raise Failure(f"the row '{NODE}' has no place on the screen ({x},{y} {w}x{h})")
        log(f"row '{NODE}' at {x},{y} {w}x{h}: clicking its middle")
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
        wanted = f"Clicked: {NODE}"
        wait_until(f"the label to read '{wanted}'", lambda: text.name == wanted)
        log(f"the label reads '{text.name}'")

    return client.run_program([binary], check, "the example", DEADLINE_S)

if __name__ == "__main__":
    sys.exit(main())
