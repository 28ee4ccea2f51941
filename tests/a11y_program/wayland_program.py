#!/usr/bin/python3
"""The program on Wayland, read through AT-SPI.

Runs inside a headless Weston and a private D-Bus session (run_wayland.sh sets them up): starts the
real binary with no X display, finds its two windows by their titles, presses "&New..." through the
button's action interface and waits for the third window, a second main window. Standard error must
then hold nothing: no word from Qt's Wayland plugin about what the compositor does not support.

Usage: wayland_program.py BINARY STDERR_FILE
"""

import subprocess
import sys

import pyatspi

from read_program import TITLE, Failure, children, descendants, log, press, wait_until, window, application


def main_windows():
    app = application()
    return [w for w in children(app) if w.name == TITLE] if app else []


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    with open(sys.argv[2], "w") as err:
        program = subprocess.Popen([sys.argv[1]], stderr=err)
    try:
        wait_until("the Events window", lambda: window("Events"))
        main_window = wait_until("the main window", lambda: window(TITLE))
        log("both windows are seen through AT-SPI")
        new = [b for b in descendants(main_window, pyatspi.ROLE_PUSH_BUTTON) if b.name.replace("&", "") == "New..."]
        if not new:
            raise Failure("no push button named 'New...' in the main window")
        press(new[0])
        wait_until("a second main window", lambda: len(main_windows()) == 2)
        log("\"&New...\" pressed through its action: a third window is up")
        if program.poll() is not None:
            raise Failure(f"the program ended with exit code {program.returncode}")
    except Failure as failure:
        log(f"FAIL: {failure}")
        return 1
    finally:
        program.kill()
        program.wait()
    with open(sys.argv[2]) as err:
        said = err.read()
    if said:
        log(f"FAIL: standard error holds:\n{said}")
        return 1
    log("standard error holds nothing")
    log("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
