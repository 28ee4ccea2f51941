"""What the screen-reader test clients share: polling against a deadline while AT-SPI events are
delivered, and walking the accessible tree."""

import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402

import pyatspi  # noqa: E402


class Failure(Exception):
    pass


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", flush=True)


def pump():
    """Delivers the AT-SPI events that have arrived."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_until(what, probe, deadline_s, interval_s=0.02):
    """Polls probe() until it returns a true value, and returns that value."""
    end = time.monotonic() + deadline_s
    last_error = None
    while time.monotonic() < end:
        pump()
        try:
            value = probe()
            if value:
                return value
        except GLib.GError as error:  # the object may be gone or not there yet
            last_error = error
        time.sleep(interval_s)  # the polling interval of a deadline-bounded wait
    raise Failure(f"timed out waiting for {what}" + (f" (last error: {last_error})" if last_error else ""))


def run_program(argv, check, what, deadline_s):
    """Starts argv, runs check() on it, and fails when check() fails or the program has ended by
    then; the program is ended in every case. Returns the exit code for the client: 0 or 1."""
    program = subprocess.Popen(argv)
    try:
        check()
        if program.poll() is not None:
            raise Failure(f"{what} ended (exit code {program.returncode})")
        return 0
    except Failure as failure:
        log(f"FAIL: {failure}")
        return 1
    finally:
        program.terminate()
        program.wait(timeout=deadline_s)


def children(acc):
    return [c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount)) if c is not None]


def find_all(acc, role, name=None, max_depth=10, depth=0):
    """Descendants of acc with the role (and name), in document order; a tree's rows are not
    searched."""
    found = []
    for child in children(acc):
        if child.getRole() == role and (name is None or child.name == name):
            found.append(child)
        if child.getRole() != pyatspi.ROLE_TREE and depth < max_depth:
            found.extend(find_all(child, role, name, max_depth, depth + 1))
    return found


# The roles a tree's rows have on the accessibility bus, depending on the bridge's version.
ROW_ROLES = (pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_LIST_ITEM)


def row_names(tree):
    """The names of the tree's shown rows, top to bottom."""
    return [c.name for c in children(tree) if c.getRole() in ROW_ROLES]


def row(tree, name):
    """The tree's shown row with this name; None when there is none."""
    for c in children(tree):
        if c.getRole() in ROW_ROLES and c.name == name:
            return c
    return None
