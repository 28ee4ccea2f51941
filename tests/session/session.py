#!/usr/bin/python3
"""A whole session with the program, as a person at the screen would have it.

Runs inside the X session run_session.sh starts (scripts/xsession: a virtual X server, a window
manager and the real binary, up to both of its windows), then acts only through the mouse, the
keyboard and the window manager (xdotool, wmctrl):
clicks, double-clicks, types into and drags within the formatting tree, ticks a box in the colours
tree, adds, counts and deletes children through the real context menu and dialogs, clears and
repopulates, unticks History Mode and repopulates, opens two more windows with "&New...", resizes
and minimises a window, closes the events window and then every main window, and checks that the
program ends with exit code 0. What it sees it reads from screenshots: rows are found by the
colours the formatting tree gives them, and a few sampled pixels show a wrong colour or place.
Places come from the stored design in twips, at 15 twips per pixel (96 DPI).

Usage: session.py OUTPUT_DIR   (screenshots go to OUTPUT_DIR/NN-step.png)
"""

import os
import subprocess
import sys
import time

TITLE = "Ondoware TreeView Control Demonstration"
TWIPS = 15  # twips per pixel at 96 DPI
DEADLINE_S = float(os.environ.get("SESSION_DEADLINE_S", "60"))
POLL_S = 0.05

# Colours (r, g, b) the program gives the formatting tree's nodes, and the colours tree's settings.
TOP_NODE = (250, 251, 183)  # 0x00B7FBFA
ODD_SUB = (183, 230, 170)  # 0x00AAE6B7
EVEN_SUB = (226, 227, 149)  # 0x0095E3E2
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
BOX_FRAME = (48, 96, 0)  # ColourSetting1 0x00006030
CHECK_MARK = (128, 192, 0)  # ColourSetting2 0x0000C080


class Failure(Exception):
    pass


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", flush=True)


TRACE = bool(os.environ.get("SESSION_TRACE"))


def run(*args, check=True):
    started = time.monotonic()
    result = subprocess.run(args, capture_output=True, text=True)
    if TRACE:
        log(f"  {' '.join(args)}: {time.monotonic() - started:.2f} s")
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
    return result.stdout


def wait_until(what, probe, deadline_s=DEADLINE_S):
    """Polls probe() until it returns a true value, and returns that value."""
    end = time.monotonic() + deadline_s
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(POLL_S)


def windows(title):
    """The visible top-level windows with exactly this title."""
    out = run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False)
    return [int(w) for w in out.split()]


def client_rect(wid):
    """(x, y, width, height) of a window's client area on the screen."""
    info = run("xwininfo", "-id", str(wid))
    fields = {}
    for line in info.splitlines():
        if ":" in line:
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def is_hidden(wid):
    return "_NET_WM_STATE_HIDDEN" in run("xprop", "-id", str(wid), "_NET_WM_STATE", check=False)


class Screen:
    """One screenshot of the whole screen, as raw RGB for sampling."""

    def __init__(self):
        out = run("xwininfo", "-root")
        self.width = int(out.split("Width:")[1].split()[0])
        self.height = int(out.split("Height:")[1].split()[0])
        self.data = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                                   capture_output=True, check=True).stdout
        if len(self.data) != self.width * self.height * 3:
            raise Failure("the screenshot has an unexpected size")

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


def near(colour, want, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


def round_half_even(x):
    return round(x)  # Python's round halves to even


def px(twips):
    """Twips to whole pixels, halves away from zero, as the platform places controls."""
    return int(twips / TWIPS + 0.5)


class Layout:
    """Where the main window's controls stand for a client area, in screen pixels: the layout's
    arithmetic in twips, each column read back from the pixels the previous tree took."""

    def __init__(self, rect):
        x0, y0, cw, ch = rect
        margin, tree_top = 60, 360
        w = round_half_even(cw * TWIPS - 5 * margin) // 4
        if 128 * TWIPS > w:
            w = 128 * TWIPS
        h = round_half_even(ch * TWIPS - 2 * tree_top)
        self.trees = []
        left = margin
        for _ in range(4):
            self.trees.append((x0 + px(left), y0 + px(tree_top), px(w), px(h)))
            left = px(left) * TWIPS + px(w) * TWIPS + margin
        button_top = px(tree_top) * TWIPS + px(h) * TWIPS + TWIPS
        self.buttons = {name: (x0 + px(bl), y0 + px(button_top), px(1155), px(315))
                        for name, bl in (("new", 60), ("clear", 1260), ("repopulate", 2520))}
        hl = self.trees[3][0] - x0
        self.check_box = (x0 + hl, y0 + px(button_top), self.trees[3][2], px(195))

    def centre(self, name):
        x, y, w, h = self.buttons[name]
        return x + w // 2, y + h // 2


def pointer():
    out = run("xdotool", "getmouselocation", "--shell")
    fields = dict(line.split("=", 1) for line in out.split())
    return int(fields["X"]), int(fields["Y"])


def move(x, y):
    """Moves the pointer and waits until the X server has it there."""
    run("xdotool", "mousemove", str(x), str(y))
    wait_until(f"the pointer at {x},{y}", lambda: pointer() == (x, y))


def click(x, y, button=1, repeat=1):
    move(x, y)
    if repeat > 1:
        run("xdotool", "click", "--repeat", str(repeat), "--delay", "60", str(button))
    else:
        run("xdotool", "click", str(button))


def key(*keys):
    run("xdotool", "key", "--delay", "30", *keys)


def type_text(text):
    run("xdotool", "type", "--delay", "20", text)


class Session:
    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.shots = 0
        # The program the X session started, and the file its exit code appears in once it ends.
        self.app_pid = int(os.environ["XSESSION_APP_PID"])
        self.exit_file = os.environ["XSESSION_APP_EXIT"]

    def shot(self, name):
        self.shots += 1
        path = os.path.join(self.out_dir, f"{self.shots:02d}-{name}.png")
        run("import", "-window", "root", path)
        log(f"screenshot {path}")

    # --- the formatting tree as seen on the screen ---

    def rows(self, tree):
        """The coloured rows of the formatting tree, top to bottom: (kind, y_top, y_bottom) with kind
        'top', 'odd', 'even' or 'other' (a white child row, or a selected one), read down a column
        right of the captions."""
        x, y, w, h = tree
        screen = Screen()
        column = x + w - 30  # left of the scroll bar, right of the sub-items' captions
        bands = []
        for yy in range(y + 2, y + h - 2):
            c = screen.pixel(column, yy)
            kind = ("top" if c == TOP_NODE else "odd" if c == ODD_SUB else "even" if c == EVEN_SUB
                    else "other")
            if bands and bands[-1][0] == kind and bands[-1][2] == yy - 1:
                bands[-1][2] = yy
            else:
                bands.append([kind, yy, yy])
        return [tuple(b) for b in bands if b[2] - b[1] >= 8 or b[0] != "other"]

    def coloured_rows(self, tree):
        return [b for b in self.rows(tree) if b[0] != "other"]

    def children_between(self, tree, nth_sub):
        """How many row heights of other rows lie below the nth sub-item's row (1-based, counting the
        coloured sub-item rows) before the next coloured row."""
        bands = self.rows(tree)
        height = self.row_height(tree)
        subs = [i for i, b in enumerate(bands) if b[0] in ("odd", "even")]
        i = subs[nth_sub - 1]
        below = 0
        for b in bands[i + 1:]:
            if b[0] != "other":
                break
            below += b[2] - b[1] + 1
        return round(below / height)

    def row_height(self, tree):
        top = [b for b in self.rows(tree) if b[0] == "top"]
        if not top:
            raise Failure("the formatting tree shows no top node in its colour")
        return top[0][2] - top[0][1] + 1

    def sub_row(self, tree, nth):
        subs = [b for b in self.coloured_rows(tree) if b[0] in ("odd", "even")]
        if len(subs) < nth:
            raise Failure(f"sub-item {nth} of the formatting tree is not in view")
        kind, top, bottom = subs[nth - 1]
        want = "odd" if nth % 2 else "even"
        if kind != want:
            raise Failure(f"the formatting tree's sub-item {nth} has the {kind} colour, not the {want} one")
        return (top + bottom) // 2

    # --- the steps ---

    def exit_code(self):
        """The program's exit code once it has ended, else None."""
        with open(self.exit_file) as f:
            text = f.read().strip()
        return int(text) if text else None

    def start(self):
        self.events = int(os.environ["XSESSION_EVENTS"])
        self.main = int(os.environ["XSESSION_MAIN"])
        self.layout = Layout(client_rect(self.main))
        demo = self.layout.trees[0]
        wait_until("the formatting tree filled", lambda: any(b[0] == "top" for b in self.rows(demo)))
        self.shot("start")

        # The formatting tree's top node in its colour, first; the colours tree black.
        screen = Screen()
        y = demo[1]
        height = self.row_height(demo)
        first = self.rows(demo)[0]
        if first[0] != "top" or first[1] > y + 4:
            raise Failure(f"the formatting tree's first row is not the top node in its colour: {first}")
        cx, cy, cw, ch = self.layout.trees[1]
        for sx, sy in ((cx + 4, cy + ch // 2), (cx + 4, cy + 3 * height)):
            if screen.pixel(sx, sy) != BLACK:
                raise Failure(f"the colours tree's background at {sx},{sy} is {screen.pixel(sx, sy)}, not black")
        log(f"both windows up; rows {height} px high, top node and black background as designed")

    def alive(self):
        rc = self.exit_code()
        if rc is not None:
            raise Failure(f"the program ended early with exit code {rc}")
        return True

    def formatting_tree(self):
        demo = self.layout.trees[0]
        x, y, w, h = demo
        caption_x = x + 75

        # Click the top node, then double-click Sub-item 1: it collapses, and Sub-item 2 comes right
        # below. (The rows are too far apart for the click and the double click to run together.)
        y1 = self.sub_row(demo, 1)
        before = self.children_between(demo, 1)
        if before < 2:
            raise Failure(f"Sub-item 1 shows {before} children below it, not its 2 to 7")
        click(caption_x, y1 - self.row_height(demo))
        click(caption_x, y1, repeat=2)
        wait_until("Sub-item 1 collapsed by the double click", lambda: self.children_between(demo, 1) == 0)
        log(f"double click collapsed Sub-item 1 ({before} children hidden)")

        # Type into it: F2 opens the caption editor; the new caption is typed and confirmed.
        key("F2")
        type_text("Renamed")
        key("Return")

        # Drag Sub-item 2 down over its children and drop it: nothing moves by itself.
        rows_before = self.coloured_rows(demo)
        y2 = self.sub_row(demo, 2)
        height = self.row_height(demo)
        move(caption_x, y2)
        run("xdotool", "mousedown", "1")
        for step in range(1, 6):
            move(caption_x + step, y2 + step * height // 2)
        run("xdotool", "mouseup", "1")
        wait_until("the tree the same after the drop", lambda: self.coloured_rows(demo) == rows_before)
        self.shot("formatting-tree")
        self.alive()

    def colours_tree(self):
        x, y, w, h = self.layout.trees[1]
        height = self.row_height(self.layout.trees[0])
        # The check box of the second row (Sub-item 1; the top node has none): on that row's middle
        # line, the box is the last pair of frame-coloured edges left of the caption.
        screen = Screen()
        row_y = y + 2 + height + height // 2
        edges = [xx for xx in range(x + 2, x + 90) if screen.pixel(xx, row_y) == BOX_FRAME]
        if len(edges) < 2:
            raise Failure(f"no check box frame on the colours tree's second row (y {row_y})")
        right = edges[-1]
        left = max(e for e in edges if e <= right - 8)
        box = (left, row_y - 6, right, row_y + 6)

        def checked():
            s = Screen()
            return any(near(s.pixel(xx, yy), CHECK_MARK, 48)
                       for xx in range(box[0] + 1, box[2]) for yy in range(box[1], box[3] + 1))

        if checked():
            raise Failure("the colours tree's box is ticked before the click")
        click((left + right) // 2, row_y)
        wait_until("the tick in the colours tree's box", checked)
        self.shot("colours-ticked")
        log("ticked a box in the colours tree")

    def visible_app_windows(self):
        out = run("xdotool", "search", "--onlyvisible", "--class", "treeview-demo", check=False)
        return len(out.split())

    def context_menu(self, nth, letter):
        """Right-clicks the nth sub-item and chooses a menu item by its access key."""
        demo = self.layout.trees[0]
        x = demo[0] + 75
        count = self.visible_app_windows()
        click(x, self.sub_row(demo, nth), button=3)
        wait_until("the context menu", lambda: self.visible_app_windows() > count)
        dialogs = len(windows(TITLE))
        key(letter)
        wait_until("the dialog", lambda: len(windows(TITLE)) > dialogs)
        return dialogs

    def answer(self, dialogs, *keys, text=None):
        if text is not None:
            type_text(text)
        key(*keys)
        wait_until("the dialog closed", lambda: len(windows(TITLE)) == dialogs)

    def menu_and_dialogs(self):
        demo = self.layout.trees[0]
        children = self.children_between(demo, 2)
        # Add a child to Sub-item 2 through the input box.
        dialogs = self.context_menu(2, "a")
        self.shot("input-box")
        self.answer(dialogs, "Return", text="Added by a person")
        wait_until("the added child under Sub-item 2",
                   lambda: self.children_between(demo, 2) == children + 1)
        # Count its children: an information box, answered with Return.
        dialogs = self.context_menu(2, "c")
        self.shot("child-count")
        self.answer(dialogs, "Return")
        # Delete its children: the question, answered Yes.
        dialogs = self.context_menu(2, "d")
        self.answer(dialogs, "y")
        wait_until("Sub-item 2's children deleted", lambda: self.children_between(demo, 2) == 0)
        self.shot("children-deleted")
        log(f"added a child to Sub-item 2 ({children} -> {children + 1}), counted, deleted them all")

    def commands(self):
        demo, colours = self.layout.trees[0], self.layout.trees[1]
        click(*self.layout.centre("clear"))

        def cleared():
            s = Screen()
            mid = lambda t: (t[0] + t[2] // 2, t[1] + t[3] // 2)
            return (s.pixel(*mid(colours)) == BLACK and s.pixel(*mid(demo)) == WHITE
                    and s.pixel(demo[0] + demo[2] - 30, demo[1] + 5) == WHITE)

        wait_until("the trees cleared", cleared)
        self.shot("cleared")
        click(*self.layout.centre("repopulate"))
        wait_until("the trees repopulated", lambda: self.coloured_rows(demo)[:1] and
                   self.coloured_rows(demo)[0][0] == "top")
        self.shot("repopulated")

        # Untick History Mode, then Repopulate: the history tree takes expanded hierarchies.
        bx, by, bw, bh = self.layout.check_box
        history = self.layout.trees[3]
        region = lambda s: [s.pixel(bx + dx, by + dy) for dx in range(2, 14) for dy in range(0, bh)]
        ticked = region(Screen())
        click(bx + 7, by + bh // 2)
        wait_until("History Mode unticked", lambda: region(Screen()) != ticked)
        before = Screen()
        click(*self.layout.centre("repopulate"))

        def history_changed():
            s = Screen()
            return any(s.pixel(history[0] + 30, yy) != before.pixel(history[0] + 30, yy)
                       for yy in range(history[1] + 2, history[1] + history[3] - 2))

        wait_until("the history tree repopulated", history_changed)
        self.shot("history-off-repopulated")
        log("Clear, Repopulate, History Mode off and Repopulate done")

    def windows_and_sizes(self):
        # "&New..." twice on the first window: two more windows, each 20 pixels out from it.
        x0, y0, _, _ = client_rect(self.main)
        for n in (2, 3):
            # The first new window covers the first one's buttons: a person brings it to the front.
            run("xdotool", "windowactivate", "--sync", str(self.main))
            click(*self.layout.centre("new"))
            wait_until(f"{n} main windows", lambda: len(windows(TITLE)) == n)
        others = [w for w in windows(TITLE) if w != self.main]
        for w in others:
            wait_until("the new window 20 pixels out",
                       lambda: client_rect(w)[:2] == (x0 + 20, y0 + 20))
        self.shot("three-main-windows")

        # Resize the first window: the trees fill it and the buttons sit just below the trees.
        run("xdotool", "windowactivate", "--sync", str(self.main))
        run("xdotool", "windowsize", "--sync", str(self.main), "1000", "420")
        wait_until("the resized window", lambda: client_rect(self.main)[2:] == (1000, 420))
        self.layout = Layout(client_rect(self.main))

        def buttons_placed():
            s = Screen()
            lum = lambda c: sum(c) / 3
            for name in ("new", "clear", "repopulate"):
                bx, by, bw, bh = self.layout.buttons[name]
                sx = bx + 6
                bottom = [lum(s.pixel(sx, yy)) for yy in range(by + bh - 3, by + bh + 1)]
                if min(bottom) > 200 or lum(s.pixel(sx, by + bh // 2)) < 200:
                    return False
            return True

        wait_until("the buttons just below the resized trees", buttons_placed)
        self.shot("resized")
        log(f"resized to 1000 x 420: buttons at y {self.layout.buttons['new'][1] - y0} in the client area")

        # Minimise one of the new windows.
        run("xdotool", "windowminimize", str(others[0]))
        wait_until("the window minimised", lambda: is_hidden(others[0]))
        self.shot("minimised")
        self.others = others

    def closing(self):
        run("wmctrl", "-i", "-c", hex(self.events))
        wait_until("the events window closed", lambda: not windows("Events"))
        self.alive()
        self.shot("events-closed")
        for w in [self.main] + self.others:
            run("wmctrl", "-i", "-c", hex(w))
        wait_until("the program to end", lambda: self.exit_code() is not None)
        rc = self.exit_code()
        if rc != 0:
            raise Failure(f"the program ended with exit code {rc}")
        log("every window closed: the program ended with exit code 0")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    session = Session(out_dir)
    try:
        session.start()
        session.formatting_tree()
        session.colours_tree()
        session.menu_and_dialogs()
        session.commands()
        session.windows_and_sizes()
        session.closing()
    except Failure as failure:
        log(f"FAIL: {failure}")
        try:
            session.shot("failure")
        except Failure:
            pass
        return 1
    log("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
