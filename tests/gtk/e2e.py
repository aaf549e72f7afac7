#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""End-to-end tests of abacore, the native program, in a real window: the program on a private
Xvfb display (X11 backend, cairo renderer, no accessibility bus), driven by xdotool, looked at
with ImageMagick screenshots, with our own test firmware (tests/firmware).

    e2e.py case NAME --work DIR --exe ABACORE --firmware ROM --skin SKIN.png

Run it under dbus-run-session, which gives the case a session bus of its own (GtkApplication
needs one to find its running copy). Every case runs on its own display in its own folder
DIR/cases/NAME (with its own XDG runtime, config and data folders); the screenshots go to
DIR/screenshots/NAME-*.png. Every wait is bounded.

What the screenshots are checked against: the skin picture the program carries, drawn at the
scale (found in the window by its own pixels), the key edges' colours, and every display pixel
against the firmware's display memory, taken from the state file that Yes saves (its last 1 KB
of RAM) while the calculator sleeps on its HALT.
"""

import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from e2e_support import Failure, Frozen, Picture, check, log, start_xvfb, wait_for  # noqa: E402

TITLE_RE = r"^Abacore 1\.0$"
PROMPT_RE = r"^Abacore$"
STATE_SIZE = 32800

# The GTK skin (frontend/skin/skin_layout.h): 295 x 463, display area (19,13)-(275,141) of 256 x 128
# (each LCD pixel 2 x 2 at 1x), the key table's rectangles shifted right by 32.
SKIN_W, SKIN_H = 295, 463
DISPLAY = (19, 13, 275, 141)
KEY_OFFSET_X = 32

# Key table rectangles (frontend/input/key_table.h): left, top, right, bottom.
KEY_ENTER = (181, 427, 223, 446)
KEY_STAT = (50, 252, 92, 271)
KEY_UP = (161, 185, 202, 204)
KEY_F5 = (181, 161, 223, 180)
KEY_ON = (7, 427, 49, 446)

# The LCD's colours: (lit, dark) for a set and a clear bit of the display memory.
GREY_GREEN = ((0x1E, 0x22, 0x26), (0x96, 0xA6, 0x8A))
CLASSIC = ((255, 255, 255), (0, 0, 0))

# The key edges: (outer upper, inner upper, outer lower, inner lower).
RAISED = ((255, 255, 255), (224, 224, 224), (64, 64, 64), (128, 128, 128))
PRESSED = ((128, 128, 128), (64, 64, 64), (255, 255, 255), (224, 224, 224))

# Test firmware variables (tests/firmware/abacore_test.inc), offsets in the state file.
V_INTS, V_LAST_KEY, V_ARROWS, V_ON_SEEN = 0, 2, 3, 8


class Skin:
    """The skin picture the program carries, and a few of its pixels that find it in a
    screenshot: not the face colour, outside the display area and the key edges."""

    def __init__(self, path):
        self.picture = Picture(path)
        check((self.picture.width, self.picture.height) == (SKIN_W, SKIN_H),
              f"skin {path} is {self.picture.width} x {self.picture.height}")
        self.face = self.picture.pixel(0, 0)
        self.covered = set()  # display area and key edges: drawn over by the program
        for y in range(DISPLAY[1], DISPLAY[3]):
            for x in range(DISPLAY[0], DISPLAY[2]):
                self.covered.add((x, y))
        for rect in KEY_RECTS:
            for x, y in edge_pixels(picture_rect(rect)):
                self.covered.add((x, y))
        marks = [(x, y) for y in range(DISPLAY[3] + 2, SKIN_H) for x in range(SKIN_W)
                 if (x, y) not in self.covered and self.picture.pixel(x, y) != self.face]
        check(len(marks) > 100, "the skin has too few marks to be found by")
        self.probes = marks[::max(1, len(marks) // 80)]


def picture_rect(rect):
    left, top, right, bottom = rect
    return (left + KEY_OFFSET_X, top, right + KEY_OFFSET_X, bottom)


def edge_pixels(rect):
    """The two outer rings of a rectangle, as the key edges cover them."""
    left, top, right, bottom = rect
    for inset in (0, 1):
        for x in range(left + inset, right - inset):
            yield x, top + inset
            yield x, bottom - 1 - inset
        for y in range(top + inset, bottom - inset):
            yield left + inset, y
            yield right - 1 - inset, y


def read_key_table(source_dir):
    """Every key rectangle of frontend/input/key_table.h, for the skin's covered pixels."""
    text = open(os.path.join(source_dir, "frontend", "input", "key_table.h")).read()
    rects = [tuple(int(v) for v in m.groups())
             for m in re.finditer(r"\{\{(\d+), (\d+), (\d+), (\d+)\}, \d+,", text)]
    check(len(rects) == 50, f"found {len(rects)} key rectangles in key_table.h")
    return rects


KEY_RECTS = []


class View:
    """Where the calculator picture is in a screenshot, and at what scale."""

    def __init__(self, picture, skin, scale):
        self.picture, self.skin, self.scale = picture, skin, scale
        self.origin = self.find()

    def matches(self, x0, y0):
        """Each probe's block of s x s pixels and the ring of pixels around it show the skin
        there, so that an origin off by a pixel fails at the block's edges."""
        p, s, skin = self.picture, self.scale, self.skin
        for x, y in skin.probes:
            for sy in range(y * s - 1, y * s + s + 1):
                for sx in range(x * s - 1, x * s + s + 1):
                    kx, ky = sx // s, sy // s
                    if not (0 <= kx < SKIN_W and 0 <= ky < SKIN_H) or (kx, ky) in skin.covered:
                        continue
                    if p.pixel(x0 + sx, y0 + sy) != skin.picture.pixel(kx, ky):
                        return False
        return True

    def find(self):
        p, s = self.picture, self.scale
        candidates = [(x0, y0) for y0 in range(1, p.height - SKIN_H * s)
                      for x0 in range(1, p.width - SKIN_W * s) if self.matches(x0, y0)]
        check(len(candidates) == 1,
              f"the skin at {s}x is found at {candidates} in {p.path} ({p.width} x {p.height})")
        return candidates[0]

    def at(self, x, y):
        """The screenshot pixel of skin pixel (x, y) (its block's top left)."""
        return self.picture.pixel(self.origin[0] + x * self.scale, self.origin[1] + y * self.scale)

    def expect_skin(self, with_display=False):
        """Every pixel of the skin drawn at the scale, outside the key edges (and the display
        area unless with_display: no usable ROM shows the skin's own)."""
        p, s, (x0, y0) = self.picture, self.scale, self.origin
        wrong = 0
        for y in range(SKIN_H):
            for x in range(SKIN_W):
                if (x, y) in self.skin.covered:
                    if not with_display:
                        continue
                    if not (DISPLAY[0] <= x < DISPLAY[2] and DISPLAY[1] <= y < DISPLAY[3]):
                        continue
                want = self.skin.picture.pixel(x, y)
                for dy in range(s):
                    for dx in range(s):
                        if p.pixel(x0 + x * s + dx, y0 + y * s + dy) != want:
                            wrong += 1
        check(wrong == 0, f"{wrong} pixels differ from the skin at {s}x in {p.path}")

    def edge(self, rect):
        """The colours of the key's four edge lines at their middles."""
        left, top, right, bottom = picture_rect(rect)
        mx, my = (left + right) // 2, (top + bottom) // 2
        return (self.at(mx, top), self.at(mx, top + 1), self.at(mx, bottom - 1),
                self.at(mx, bottom - 2), self.at(left, my), self.at(right - 1, my))

    def expect_edge(self, rect, look, what):
        got = self.edge(rect)
        want = (look[0], look[1], look[2], look[3], look[0], look[2])
        check(got == want, f"{what}: edge colours {got}, expected {want} (see {self.picture.path})")

    def read_lcd(self, colours):
        """The 128 x 64 LCD (True = lit), checking that every display pixel has one of the two
        colours and that each LCD pixel is one block of 2s x 2s pixels."""
        p, s, (x0, y0) = self.picture, self.scale, self.origin
        lit, dark = colours
        block = 2 * s
        left, top = x0 + DISPLAY[0] * s, y0 + DISPLAY[1] * s
        lcd = []
        for r in range(64):
            row = []
            for c in range(128):
                colour = p.pixel(left + c * block, top + r * block)
                check(colour in (lit, dark),
                      f"LCD pixel ({c},{r}) is {colour}, neither {lit} nor {dark} ({p.path})")
                for dy in range(block):
                    for dx in range(block):
                        got = p.pixel(left + c * block + dx, top + r * block + dy)
                        check(got == colour, f"LCD pixel ({c},{r}) is not one block at {s}x: "
                                             f"{got} at +({dx},{dy}) ({p.path})")
                row.append(colour == lit)
            lcd.append(row)
        return lcd

    def point(self, rect):
        """Window coordinates of a key's middle."""
        left, top, right, bottom = picture_rect(rect)
        return (self.origin[0] + ((left + right) // 2) * self.scale,
                self.origin[1] + ((top + bottom) // 2) * self.scale)


def lcd_of_memory(memory):
    return [[bool(memory[16 * r + c // 8] & (0x80 >> (c % 8))) for c in range(128)]
            for r in range(64)]


def lit_count(lcd):
    return sum(sum(row) for row in lcd)


def variables(state):
    return {"ints": struct.unpack_from("<H", state, V_INTS)[0], "last": state[V_LAST_KEY],
            "arrows": struct.unpack_from("<H", state, V_ARROWS)[0], "on": state[V_ON_SEEN]}


# ---- the session: display, folders, program ---------------------------------------------------

class Session:
    def __init__(self, args, name, screen="1024x768"):
        self.args = args
        self.name = name
        self.folder = os.path.join(args.work, "cases", name)
        self.shots = os.path.join(args.work, "screenshots")
        self.programs = []
        self.helpers = []
        self.xvfb = None
        self.shot_count = 0
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        os.makedirs(self.shots, exist_ok=True)
        for old in os.listdir(self.shots):
            if old.startswith(name + "-"):
                old = os.path.join(self.shots, old)
                if os.path.isdir(old):
                    shutil.rmtree(old)  # a recording's frames
                else:
                    os.remove(old)
        for sub in ("run", "config", "data"):
            os.makedirs(self.path(sub), mode=0o700)
        self.start_display(screen)
        self.env = dict(os.environ)
        self.env.update(DISPLAY=self.display, GDK_BACKEND="x11", GSK_RENDERER="cairo",
                        GTK_A11Y="none", NO_AT_BRIDGE="1", XDG_RUNTIME_DIR=self.path("run"),
                        XDG_CONFIG_HOME=self.path("config"), XDG_DATA_HOME=self.path("data"),
                        HOME=self.folder)
        self.env.pop("WAYLAND_DISPLAY", None)

    def start_display(self, screen):
        self.xvfb, self.display = start_xvfb(screen)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    # -- programs

    def start(self, *options):
        """Starts abacore in the case folder; its output goes to a numbered log file."""
        log_name = self.path(f"program-{len(self.programs)}.log")
        out = open(log_name, "w")
        program = subprocess.Popen([self.args.exe, *options], cwd=self.folder, env=self.env,
                                   stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        program.log_name = log_name
        out.close()
        self.programs.append(program)
        return program

    def output(self, program):
        with open(program.log_name) as f:
            return f.read()

    def wait_exit(self, program, timeout=20):
        try:
            return program.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"abacore did not end within {timeout} s")

    def xdotool(self, *arguments, timeout=20):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=timeout)

    def search(self, pattern):
        result = self.xdotool("search", "--onlyvisible", "--name", pattern)
        return [int(w) for w in result.stdout.split()]

    def wait_window(self, pattern, timeout=20, other_than=()):
        def find():
            found = [w for w in self.search(pattern) if w not in other_than]
            return found[0] if found else None
        return wait_for(f"a window named {pattern}", find, timeout)

    def wait_gone(self, window, timeout=10):
        wait_for(f"window {window} to go", lambda: window not in self.search(".*"), timeout)

    def window_size(self, window):
        text = self.xdotool("getwindowgeometry", str(window)).stdout
        match = re.search(r"Geometry: (\d+)x(\d+)", text)
        check(match, f"no geometry for window {window}: {text!r}")
        return int(match.group(1)), int(match.group(2))

    def size_hints(self, window):
        text = subprocess.run(["xprop", "-id", str(window), "WM_NORMAL_HINTS"], env=self.env,
                              capture_output=True, text=True, timeout=20).stdout
        low = re.search(r"minimum size: (\d+) by (\d+)", text)
        high = re.search(r"maximum size: (\d+) by (\d+)", text)
        return (tuple(map(int, low.groups())) if low else None,
                tuple(map(int, high.groups())) if high else None)

    def stacking(self):
        """Top-level windows from the top down."""
        text = subprocess.run(["xwininfo", "-root", "-children"], env=self.env,
                              capture_output=True, text=True, timeout=20).stdout
        return [int(m.group(1), 16) for m in re.finditer(r"^\s+(0x[0-9a-f]+) ", text, re.M)]

    def key(self, window, *keys):
        """Keys to a window: without a window manager the focus is set by hand first."""
        self.xdotool("windowfocus", "--sync", str(window))
        self.xdotool("key", "--delay", "60", *keys)

    def key_down(self, window, key):
        self.xdotool("windowfocus", "--sync", str(window))
        self.xdotool("keydown", key)

    def key_up(self, key):
        self.xdotool("keyup", key)

    def mouse(self, window, x, y, action, button="1"):
        self.xdotool("mousemove", "--window", str(window), str(x), str(y))
        time.sleep(0.1)
        self.xdotool(action, button)

    def click(self, window, x, y, hold=0.15):
        self.mouse(window, x, y, "mousedown")
        time.sleep(hold)
        self.xdotool("mouseup", "1")

    def screenshot(self, window, label):
        self.shot_count += 1
        path = os.path.join(self.shots, f"{self.name}-{self.shot_count:02d}-{label}.png")
        subprocess.run(["import", "-window", str(window), path], env=self.env, check=True,
                       timeout=30, capture_output=True)
        return Picture(path)

    def close(self):
        for program in self.programs + self.helpers:
            if program.poll() is None:
                try:
                    os.killpg(program.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                try:
                    program.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    pass
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()


# ---- steps shared by the cases ----------------------------------------------------------------

def start_main(session, *options):
    """Starts the program and returns it with its main window (the only one of its title)."""
    program = session.start(*options)
    window = session.wait_window(TITLE_RE)
    time.sleep(0.5)
    check(program.poll() is None, f"abacore ended at start: {session.output(program)}")
    return program, window


def view_of(session, window, label, scale):
    return View(session.screenshot(window, label), session.skin, scale)


def settled(session, window, label, scale=1, colours=GREY_GREEN, unlike=None, lit=False,
            timeout=20):
    """A view of the window once its LCD shows what is awaited (a picture unlike `unlike`, or
    any lit pixel) and has stopped changing: two reads 0.3 s apart agree."""
    deadline = time.monotonic() + timeout
    previous = None
    while True:
        view = view_of(session, window, label, scale)
        lcd = view.read_lcd(colours)
        ready = (unlike is None or lcd != unlike) and (not lit or lit_count(lcd) > 0)
        if ready and lcd == previous:
            return view
        previous = lcd if ready else None
        check(time.monotonic() < deadline,
              f"the LCD did not settle on {label} within {timeout} s (see {view.picture.path})")
        time.sleep(0.3)


def start_firmware(session, *options, scale=1, colours=GREY_GREEN):
    """The test firmware from its file, with the state file state.bin of the case folder;
    waits for its first screen."""
    program, window = start_main(session, "--rom", session.args.firmware, "--ram",
                                 session.path("state.bin"), *options)
    settled(session, window, "power-on", scale, colours, lit=True)
    return program, window


def prompt_of(session, window):
    """Ctrl+Q on the main window; returns the save prompt."""
    session.key(window, "ctrl+q")
    return session.wait_window(PROMPT_RE, timeout=10)


def answer(session, prompt, choice):
    """The prompt's answers by the keyboard: Return is Yes (the default), Escape Cancel, and
    the buttons Yes, No, Cancel in this order from the focused Yes."""
    keys = {"yes": ["Return"], "no": ["Tab", "Return"], "cancel": ["Escape"]}[choice]
    session.key(prompt, *keys)


def save_and_read(session, program, window, view, colours, what):
    """Yes, then the saved state: the window's LCD (view, taken while the calculator slept)
    must equal the saved display memory."""
    shown = view.read_lcd(colours)
    answer(session, prompt_of(session, window), "yes")
    check(session.wait_exit(program) == 0, "exit code after Yes")
    state = session.read("state.bin")
    check(len(state) == STATE_SIZE, f"saved state has {len(state)} bytes")
    memory = lcd_of_memory(state[0x7C00:0x8000])
    wrong = sum(shown[r][c] != memory[r][c] for r in range(64) for c in range(128))
    check(wrong == 0, f"{what}: {wrong} LCD pixels differ from the saved display memory "
                      f"(see {view.picture.path})")
    return state


def saved_state(path, what):
    """A state file that Yes writes while the program runs on (before a switch): the answer
    comes back at once, the save a moment later (renamed into place whole)."""
    def whole():
        try:
            with open(path, "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return None
        return data if len(data) == STATE_SIZE else None
    return wait_for(what, whole, 10)


def click_key(session, window, view, rect):
    session.click(window, *view.point(rect))


def expect_output(session, program, text):
    wait_for(f"{text!r} in the program's output", lambda: text in session.output(program), 10)


def dialog_of(session, main):
    """A dialog captioned like the main window (messages, errors, the no-ROM dialog)."""
    return session.wait_window(TITLE_RE, other_than=(main,))


# ---- the cases --------------------------------------------------------------------------------

def case_window(session):
    """Title, fixed size, default scale 1x on a screen under 1000 pixels high, the skin, key
    edges raised, pressed while held, raised when released or dragged off; a click reaches the
    firmware; every LCD pixel in the default colours against the saved display memory."""
    program, window = start_firmware(session)
    check(session.search(TITLE_RE) == [window], "more than one window titled Abacore 1.0")
    low, high = session.size_hints(window)
    size = session.window_size(window)
    check(low and low == high == size, f"not of a fixed size: hints {low} {high}, size {size}")
    view = view_of(session, window, "running", 1)
    view.expect_skin()
    for rect in (KEY_STAT, KEY_ENTER, KEY_F5):
        view.expect_edge(rect, RAISED, f"key {rect} at rest")

    session.mouse(window, *view.point(KEY_STAT), "mousedown")
    time.sleep(0.4)
    held = view_of(session, window, "key-held", 1)
    held.expect_edge(KEY_STAT, PRESSED, "held key")
    held.expect_edge(KEY_ENTER, RAISED, "another key while one is held")
    session.xdotool("mouseup", "1")
    time.sleep(0.4)
    view_of(session, window, "key-released", 1).expect_edge(KEY_STAT, RAISED, "released key")

    # Dragging off a held key releases it; coming back does not press it again.
    session.mouse(window, *view.point(KEY_STAT), "mousedown")
    time.sleep(0.3)
    x, y = view.point(KEY_STAT)
    for dx, dy in [(60, 30), (20, 8)]:
        session.xdotool("mousemove", "--window", str(window), str(x + dx), str(y + dy))
        time.sleep(0.3)
    session.xdotool("mousemove", "--window", str(window), str(x), str(y))
    time.sleep(0.3)
    view_of(session, window, "dragged-off-and-back", 1).expect_edge(KEY_STAT, RAISED,
                                                                    "key dragged off and back")
    session.xdotool("mouseup", "1")

    before = view_of(session, window, "before-enter", 1).read_lcd(GREY_GREEN)
    click_key(session, window, view, KEY_ENTER)
    after = settled(session, window, "enter", unlike=before)
    found = variables(save_and_read(session, program, window, after, GREY_GREEN, "1x grey-green"))
    check(found["last"] == 9, f"last key: {found}")


def case_scale_colours(session):
    """On a screen 1024 pixels high the default is 2x; the menu's Ctrl+1 changes the scale,
    which is remembered and wins over the default; --scale wins over both and is not
    remembered; the classic colours (white on black) from the settings. Every LCD pixel at 2x
    and 1x in both colour schemes."""
    settings_name = os.path.join("config", "abacore", "settings.ini")
    program, window = start_firmware(session, scale=2)
    view = view_of(session, window, "2x-grey-green", 2)
    view.expect_skin()
    save_and_read(session, program, window, view, GREY_GREEN, "2x grey-green")
    check(not os.path.exists(session.path(settings_name)), "nothing chosen, yet settings written")

    os.makedirs(session.path("config", "abacore"), exist_ok=True)
    session.write(settings_name, b"[view]\nlcd-colours=classic\n")
    program, window = start_firmware(session, scale=2, colours=CLASSIC)
    view = view_of(session, window, "2x-classic", 2)
    view.read_lcd(CLASSIC)
    session.key(window, "ctrl+1")
    wait_for("the window at 1x", lambda: session.window_size(window)[1] < 2 * SKIN_H, 10)
    time.sleep(0.3)
    view = view_of(session, window, "1x-classic", 1)
    view.expect_skin()
    low, high = session.size_hints(window)
    check(low == high == session.window_size(window), f"1x not of a fixed size: {low} {high}")
    save_and_read(session, program, window, view, CLASSIC, "1x classic")
    settings = session.read(settings_name).decode()
    check("scale=1" in settings and "lcd-colours=classic" in settings, f"settings: {settings!r}")

    program, window = start_firmware(session, colours=CLASSIC)
    view_of(session, window, "1x-remembered", 1).expect_skin()
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")

    program, window = start_firmware(session, "--scale", "2", scale=2, colours=CLASSIC)
    view_of(session, window, "2x-by-option", 2).expect_skin()
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")
    check("scale=1" in session.read(settings_name).decode(), "--scale was remembered")


def case_pc_keys(session):
    """PC keys reach the firmware: Return gives key code 9, once however long it is held (the
    PC's own auto-repeat ignored); a held Up arrow repeats by the rule (delivered, seven ticks
    of nothing, then every tick) and stops when the pointer leaves the window or another window
    takes the focus; Escape is EXIT (LCD off, the empty panel), F12 is ON, drawn raised again
    once released; Alt alone is ALPHA, Alt with another key presses nothing; a tap as short as
    can be, of Left and of Backspace (DEL), is delivered once."""
    program, window = start_firmware(session)
    session.key_down(window, "Return")
    time.sleep(1.5)
    session.key_up("Return")
    view = settled(session, window, "return", lit=True)
    found = variables(save_and_read(session, program, window, view, GREY_GREEN, "after Return"))
    check(found["last"] == 9 and found["ints"] == 1 and found["arrows"] == 0,
          f"Return held for 1.5 s: {found}")

    program, window = start_firmware(session)  # resumes
    session.key_down(window, "Up")
    time.sleep(3.0)
    held = view_of(session, window, "up-held", 1)
    held.expect_edge(KEY_UP, PRESSED, "Up held on the PC keyboard")
    session.key_up("Up")
    time.sleep(0.5)
    view_of(session, window, "up-released", 1).expect_edge(KEY_UP, RAISED, "Up released")
    view = settled(session, window, "after-up")
    found = variables(save_and_read(session, program, window, view, GREY_GREEN, "after Up"))
    check(found["last"] == 4, f"last key: {found}")
    check(found["arrows"] >= 20, f"too few repeats in 3 s: {found}")
    check(found["ints"] - 1 - found["arrows"] == 7, f"interrupts and arrow deliveries: {found}")

    program, window = start_firmware(session)

    # The pointer leaving the window, and another window taking the focus, let go of the key:
    # the firmware's counters stop.
    session.xdotool("mousemove", "--window", str(window), "100", "300")
    for leave in ("pointer", "focus"):
        session.key_down(window, "Up")
        time.sleep(0.8)
        if leave == "pointer":
            session.xdotool("mousemove", "900", "700")
        else:
            other = subprocess.Popen(["xmessage", "-geometry", "200x100+600+500", "other"],
                                     env=session.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            session.helpers.append(other)
            session.xdotool("windowfocus", "--sync", str(session.wait_window("^xmessage$")))
        time.sleep(0.5)
        left = view_of(session, window, "up-" + leave + "-left", 1)
        left.expect_edge(KEY_UP, RAISED, f"Up held as the {leave} left")
        time.sleep(1.0)
        later = view_of(session, window, "up-" + leave + "-later", 1)
        check(later.read_lcd(GREY_GREEN) == left.read_lcd(GREY_GREEN),
              f"the arrow still repeats after the {leave} left the window")
        session.key_up("Up")
        if leave == "focus":
            other.kill()
        session.xdotool("mousemove", "--window", str(window), "100", "300")
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")

    program, window = start_firmware(session)
    before = view_of(session, window, "before-escape", 1).read_lcd(GREY_GREEN)
    session.key(window, "Escape")
    off = settled(session, window, "lcd-off", unlike=before)
    check(lit_count(off.read_lcd(GREY_GREEN)) == 0, "Escape (EXIT) did not switch the LCD off")
    session.key(window, "F12")
    on = settled(session, window, "lcd-on-again", lit=True)
    on.expect_edge(KEY_ON, RAISED, "ON after F12 switched the LCD on")
    found = variables(save_and_read(session, program, window, on, GREY_GREEN, "after ON"))
    check(found["on"] >= 1, f"the ON key was not seen: {found}")

    # Alt with another key is the system's and presses nothing; Alt alone is ALPHA (code 48),
    # pressed when Alt comes up.
    program, window = start_firmware(session)  # resumes
    session.key(window, "alt+Up")
    session.key(window, "alt")
    time.sleep(1.0)
    view = view_of(session, window, "after-alt", 1)
    after = variables(save_and_read(session, program, window, view, GREY_GREEN, "after Alt"))
    check(after["last"] == 48 and after["ints"] == found["ints"] + 1
          and after["arrows"] == found["arrows"], f"Alt+Up, then Alt alone: {found} -> {after}")

    # A tap with no time between the press and the release (far inside one tick) still reaches
    # the firmware once: Left, then Backspace (DEL, code 32).
    program, window = start_firmware(session)  # resumes
    for key in ("Left", "BackSpace"):
        session.xdotool("windowfocus", "--sync", str(window))
        session.xdotool("keydown", key, "keyup", key)
        time.sleep(0.5)
    view = view_of(session, window, "after-taps", 1)
    tapped = variables(save_and_read(session, program, window, view, GREY_GREEN, "after taps"))
    check(tapped["last"] == 32 and tapped["ints"] == after["ints"] + 2 and
          tapped["arrows"] == after["arrows"] + 1, f"Left and Backspace tapped: {after} -> {tapped}")


def transient_for(session, window):
    text = subprocess.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"], env=session.env,
                          capture_output=True, text=True, timeout=20).stdout
    match = re.search(r"window id # (0x[0-9a-f]+)", text)
    return int(match.group(1), 16) if match else None


def case_save(session):
    """Ctrl+Q asks; Cancel (Escape) keeps the calculator running, No ends without writing (asked
    by the header bar's close button), Yes writes 32800 bytes that the next start resumes (here
    from the Windows program's /rom: and /ram:)."""
    program, window = start_firmware(session)
    prompt = prompt_of(session, window)
    session.screenshot(prompt, "prompt")
    check(transient_for(session, prompt) == window, "the prompt is not the window's dialog")
    answer(session, prompt, "cancel")
    session.wait_gone(prompt)
    time.sleep(0.3)
    check(program.poll() is None, "Cancel ended the program")
    view = view_of(session, window, "after-cancel", 1)
    before = view.read_lcd(GREY_GREEN)
    session.key(window, "Return")
    settled(session, window, "enter-after-cancel", unlike=before)
    # The header bar's close button, at the window's top right corner, asks the same.
    width, _ = session.window_size(window)
    session.click(window, width - 28, 27)
    answer(session, session.wait_window(PROMPT_RE, timeout=10), "no")
    check(session.wait_exit(program) == 0, "exit code after No")
    check(not os.path.exists(session.path("state.bin")), "No wrote the state file")

    program, window = start_firmware(session)
    before = view_of(session, window, "before-return", 1).read_lcd(GREY_GREEN)
    session.key(window, "Return")
    view = settled(session, window, "before-yes", unlike=before)
    saved = save_and_read(session, program, window, view, GREY_GREEN, "before Yes")
    check(variables(saved)["ints"] == 1, f"saved variables: {variables(saved)}")

    shutil.copy(session.args.firmware, session.path("test.rom"))
    program, window = start_main(session, "/rom:test.rom", "/RAM:state.bin")
    time.sleep(0.5)
    resumed = view_of(session, window, "resumed", 1).read_lcd(GREY_GREEN)
    check(resumed == lcd_of_memory(saved[0x7C00:0x8000]),
          "the next start does not show the saved screen")
    session.key(window, "Return")
    view = settled(session, window, "resumed-enter", unlike=resumed)
    again = save_and_read(session, program, window, view, GREY_GREEN, "resumed")
    check(variables(again)["ints"] == 2, f"the count did not go on from the saved state: "
                                         f"{variables(again)}")


def start_firmware_with_state(session, state):
    program, window = start_main(session, "--rom", session.args.firmware, "--ram", state)
    settled(session, window, "power-on", lit=True)
    return program, window


def case_failed_save(session):
    """Yes with the state file in a folder that does not exist: an error names the file and
    why, the calculator runs on, and the next close asks again. A file that is no state file
    is left as it is: the start says so, and so does the refused save."""
    target = session.path("no such folder", "state.bin")
    program, window = start_firmware_with_state(session, target)
    answer(session, prompt_of(session, window), "yes")
    error = dialog_of(session, window)
    session.screenshot(error, "error")
    expect_output(session, program, f"The calculator state could not be saved to {target}: "
                                    "its folder does not exist.")
    check(program.poll() is None, "the program ended after a failed save")
    session.key(error, "Return")
    session.wait_gone(error)
    time.sleep(0.5)
    before = view_of(session, window, "after-error", 1).read_lcd(GREY_GREEN)
    session.key(window, "Return")
    settled(session, window, "enter-after-error", unlike=before)
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")
    check(not os.path.exists(target), "a state file appeared")

    # A file of the user's that is no state file, shorter (notes) or longer (the ROM image given
    # as the state file), is named at the start, not loaded and not replaced.
    with open(session.args.firmware, "rb") as f:
        rom = f.read()
    for name, data in (("notes.txt", b"my notes\n" * 100), ("rom-copy.bin", rom)):
        session.write(name, data)
        program, window = start_main(session, "--rom", session.args.firmware, "--ram", name)
        notice = dialog_of(session, window)
        expect_output(session, program, f'"{name}" is not a calculator state file: it has '
                                        f'{len(data)} bytes, a state file 32800. A save leaves it '
                                        'as it is.')
        session.key(notice, "Return")
        session.wait_gone(notice)
        settled(session, window, f"cold-{name}", lit=True)
        answer(session, prompt_of(session, window), "yes")
        error = dialog_of(session, window)
        expect_output(session, program, f"{name} is not a calculator state file; it was left as it "
                                        f"is (it has {len(data)} bytes; a state file has 32800).")
        session.key(error, "Return")
        session.wait_gone(error)
        check(program.poll() is None, "the program ended after a refused save")
        answer(session, prompt_of(session, window), "no")
        check(session.wait_exit(program) == 0, "exit code after No")
        check(session.read(name) == data, f"{name} was changed")

def case_no_rom(session):
    """No ROM image in the data folder: the skin's notice and a dialog naming the file and why
    it cannot be used; its "Run the demo" starts the built-in firmware. Other reasons: too
    short, a wrong version mark, a folder. Closing without a calculator asks nothing."""
    program, window = start_main(session)
    dialog = dialog_of(session, window)
    session.screenshot(dialog, "dialog")
    looked_for = session.path("data", "abacore", "Ti85rom.bin")
    expect_output(session, program, f'"{looked_for}" does not exist.')
    view = view_of(session, window, "notice", 1)
    view.expect_skin(with_display=True)
    session.key(dialog, "alt+d")  # Run the demo
    session.wait_gone(dialog)
    settled(session, window, "demo", lit=True)
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")
    check(not os.path.exists(session.path("data", "abacore", "Demo-stat.bin")),
          "No wrote the demo's state")

    firmware = open(session.args.firmware, "rb").read()
    session.write("short.rom", firmware[:1000])
    session.write("old.rom", firmware[:0x328A] + b"9.00" + firmware[0x328E:])
    os.makedirs(session.path("folder.rom"))
    for name, reason in [("short.rom", "holds 1000 bytes; a TI-85 ROM image holds 131072."),
                         ("old.rom", 'at offset 0x328A it reads "9.00" instead of "10.0"'),
                         ("folder.rom", "is not a file")]:
        program, window = start_main(session, "--rom", name, "--ram", "state.bin")
        dialog = dialog_of(session, window)
        expect_output(session, program, f'"{name}" ')
        expect_output(session, program, reason)
        session.key(dialog, "alt+c")  # Close: the notice stays
        session.wait_gone(dialog)
        view_of(session, window, "notice-" + name, 1).expect_skin(with_display=True)
        session.key(window, "ctrl+q")
        check(session.wait_exit(program) == 0, f"exit code without a ROM ({name})")
        check(not session.search(PROMPT_RE), "a prompt appeared")
        check(not os.path.exists(session.path("state.bin")), "a state file was written")


def case_single_copy(session):
    """A second start hands its arguments to the first copy (here its scale) and ends with 0,
    without a box when it named no file (a --demo is refused in words of its own); the first
    comes to the front, and with it its open prompt."""
    check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "no session bus: run under dbus-run-session")
    first, window = start_firmware(session, "--scale", "1")
    cover = subprocess.Popen(["xmessage", "-geometry", "400x300+0+0", "a window on top"],
                             env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session.helpers.append(cover)
    covering = session.wait_window("^xmessage$")

    def front(*windows):
        return next((w for w in session.stacking() if w in windows), None)

    wait_for("the covering window on top", lambda: front(window, covering) == covering, 10)
    second = session.start("--scale", "2")
    check(session.wait_exit(second) == 0, "the second copy's exit code")
    wait_for("the first window in front", lambda: front(window, covering) == window, 10)
    wait_for("the first window at 2x", lambda: session.window_size(window)[1] >= 2 * SKIN_H, 10)
    time.sleep(0.3)
    view_of(session, window, "raised-2x", 2).expect_skin()
    check(first.poll() is None, "the first copy ended")
    time.sleep(0.5)
    check(session.search(TITLE_RE) == [window] and "not used" not in session.output(first),
          "a box for a second start that named no file")
    demo = session.start("--demo")
    check(session.wait_exit(demo) == 0, "the --demo copy's exit code")
    expect_output(session, first, "The demo is not started, so that the running calculator is "
                                  "not replaced.")
    check("files named" not in session.output(first), "--demo was taken for a file")
    message = dialog_of(session, window)
    session.key(message, "Return")
    session.wait_gone(message)

    prompt = prompt_of(session, window)
    session.xdotool("windowraise", str(covering))
    wait_for("the covering window on top again",
             lambda: front(window, prompt, covering) == covering, 10)
    third = session.start()
    check(session.wait_exit(third) == 0, "the third copy's exit code")
    wait_for("the prompt in front", lambda: front(window, prompt, covering) == prompt, 10)
    check(session.search(PROMPT_RE) == [prompt], "the prompt was replaced")
    answer(session, prompt, "no")
    check(session.wait_exit(first) == 0, "exit code after No")


def case_open_with(session):
    """A file handed over by a second start while the calculator runs (as a file manager's
    "Open with" does: a name alone or a file:// URI) is taken as a dropped file is: a file that is no ROM image is refused with
    the reason, a calculator file goes to the link cable (a broken one is refused with the
    reason, nothing sent), a ROM image is offered; accepted, the running calculator is asked
    about first, and the new one starts afresh."""
    check(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "no session bus: run under dbus-run-session")
    firmware = open(session.args.firmware, "rb").read()
    session.write("short.rom", firmware[:1000])
    session.write("prog.85p", b"**TI85**\x1a\x0c\x00" + bytes(60))
    session.write("other.rom", firmware)
    program, window = start_firmware(session)
    before = view_of(session, window, "before-return", 1).read_lcd(GREY_GREEN)
    session.key(window, "Return")
    settled(session, window, "return", unlike=before)

    # A name alone (relative to the second start's folder), a file:// URI (its escapes read),
    # a URI of no file of this computer.
    session.write("a prog.85p", session.read("prog.85p"))
    uri = "file://" + session.path("a prog.85p").replace(" ", "%20")
    for argument, text in [
            ("short.rom", '"' + session.path("short.rom") + '" holds 1000 bytes; a TI-85 ROM '
                          'image holds 131072.'),
            (uri, session.path("a prog.85p") + ": the data section holds 0 bytes but 14 more "
                                               "bytes follow it; nothing of it is sent."),
            ("http://example.com/x.85p", '"http://example.com/x.85p": only files of this '
                                         'computer can be opened.')]:
        second = session.start(argument)
        check(session.wait_exit(second) == 0, f"the second copy's exit code ({argument})")
        message = dialog_of(session, window)
        expect_output(session, program, text)
        session.screenshot(message, "message")
        session.key(message, "Return")
        session.wait_gone(message)
        check(program.poll() is None, "the calculator ended")

    second = session.start("other.rom")
    check(session.wait_exit(second) == 0, "the second copy's exit code (other.rom)")
    offer = dialog_of(session, window)
    session.screenshot(offer, "offer")
    session.key(offer, "Return")  # Start, the default
    answer(session, session.wait_window(PROMPT_RE), "yes")
    saved = saved_state(session.path("state.bin"), "the running calculator's state")
    check(variables(saved)["ints"] == 1, f"the running calculator's state: {variables(saved)}")
    view = settled(session, window, "afresh", lit=True)
    found = variables(save_and_read(session, program, window, view, GREY_GREEN, "afresh"))
    check(found["ints"] == 0 and found["last"] == 0, f"not started afresh: {found}")
    settings = session.read(os.path.join("config", "abacore", "settings.ini")).decode()
    check(f"last-rom={session.path('other.rom')}" in settings, f"settings: {settings!r}")


def case_illegal_opcode(session):
    """F5 runs the firmware's illegal opcode (here the demo's, the same firmware carried by the
    program): the report, no prompt, the state file as it was, then the program ends with 0."""
    program, window = start_firmware(session)
    view = view_of(session, window, "before", 1)
    before = save_and_read(session, program, window, view, GREY_GREEN, "first run")
    program, window = start_main(session, "--demo", "--ram", session.path("state.bin"))
    time.sleep(0.5)
    session.key(window, "F5")
    report = dialog_of(session, window)
    session.screenshot(report, "report")
    expect_output(session, program, "Illegal Z80 opcode at PC 0x2002")
    check(not session.search(PROMPT_RE), "a save prompt appeared")
    session.key(report, "Return")
    offer = session.wait_window(PROMPT_RE, timeout=10)
    session.screenshot(offer, "offer")
    session.key(offer, "Return")  # Close, the default
    check(session.wait_exit(program) == 0, "exit code after the report")
    check(session.read("state.bin") == before, "the state file changed")


def case_recent(session):
    """Recent files, a submenu (F10, N) remembered in settings.ini: a state saved with Save
    state as... is offered at the next start (6, the newest state) and loads its picture; a
    recent state that has gone is refused with the reason, the calculator running on as it
    was; a ROM image opened with Open ROM... comes first among the ROM images (1), and starts
    again from there."""
    program, window = start_firmware(session)
    power_on = view_of(session, window, "power-on", 1).read_lcd(GREY_GREEN)
    session.key(window, "Return")
    saved = settled(session, window, "saved", unlike=power_on).read_lcd(GREY_GREEN)
    mine = session.path("mine.bin")
    menu_choice(session, window, "v")  # Save state as...
    chooser = session.wait_window("^Save State$")
    time.sleep(0.5)
    session.key(chooser, "ctrl+a")
    session.xdotool("type", "--delay", "5", mine)
    session.key(chooser, "Return")
    session.wait_gone(chooser)
    wait_for("the saved state", lambda: os.path.exists(mine + ".snapshot"), 10)
    settings_name = os.path.join("config", "abacore", "settings.ini")
    settings = session.read(settings_name).decode()
    check(f"recent-states={mine};" in settings, f"settings: {settings!r}")
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")

    gone = session.path("gone.bin")
    session.write(settings_name, settings.replace(f"recent-states={mine};",
                                                  f"recent-states={mine};{gone};").encode())
    program, window = start_firmware(session)
    menu_choice(session, window, "n")
    session.key(window, "6")
    loaded = settled(session, window, "loaded", unlike=power_on).read_lcd(GREY_GREEN)
    check(loaded == saved, "the recent state does not show its picture")
    menu_choice(session, window, "n")
    session.key(window, "7")
    expect_output(session, program, f'"{gone}" cannot be read')
    message = dialog_of(session, window)
    session.key(message, "Return")
    session.wait_gone(message)
    check(view_of(session, window, "after-gone", 1).read_lcd(GREY_GREEN) == saved,
          "the refused state changed the calculator")

    rom = session.path("copy.rom")
    shutil.copy(session.args.firmware, rom)
    menu_choice(session, window, "o")
    # The chooser shows its Recent page (the state saved above): a typed path takes a second
    # Return there.
    chooser = choose_in_chooser(session, "Open ROM Image", rom)
    time.sleep(1.0)
    if session.search("^Open ROM Image$"):
        session.key(chooser, "Return")
    answer(session, session.wait_window(PROMPT_RE, timeout=10), "no")
    settled(session, window, "opened", lit=True)
    settings = session.read(settings_name).decode()
    check(f"recent-roms={rom};" in settings, f"settings: {settings!r}")
    menu_choice(session, window, "n")
    session.key(window, "1")
    answer(session, session.wait_window(PROMPT_RE, timeout=10), "no")
    settled(session, window, "again", lit=True)
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")


def start_with_slot_one(session, *options):
    """Starts the firmware, presses ENTER and saves quick slot 1 with Ctrl+Shift+1. Returns the
    program, its window, the power-on LCD, the LCD saved and the slot's file name."""
    program, window = start_firmware(session, *options)
    power_on = view_of(session, window, "power-on", 1).read_lcd(GREY_GREEN)
    session.key(window, "Return")
    saved = settled(session, window, "saved", unlike=power_on).read_lcd(GREY_GREEN)
    slot = session.path("data", "abacore", "Slot1.bin")
    session.key(window, "ctrl+shift+1")
    wait_for("slot 1 written", lambda: os.path.exists(slot + ".snapshot"), 10)
    return program, window, power_on, saved, slot


def case_illegal_recovery(session):
    """After the illegal opcode's report: Reset calculator starts the firmware afresh (its
    power-on screen), the program running on; after the next one Load state... brings back a
    quick slot's picture; a load that fails is named in the offer made again."""
    program, window, power_on, saved, slot = start_with_slot_one(session)

    def offer_after_illegal_opcode():
        session.key(window, "F5")
        report = dialog_of(session, window)
        session.key(report, "Return")
        return session.wait_window(PROMPT_RE, timeout=10)

    session.key(offer_after_illegal_opcode(), "alt+r")
    reset = settled(session, window, "reset", lit=True).read_lcd(GREY_GREEN)
    check(reset == power_on, "Reset calculator does not show the power-on screen")
    check(program.poll() is None, "the program ended")

    offer = offer_after_illegal_opcode()
    stopped = view_of(session, window, "stopped", 1).read_lcd(GREY_GREEN)
    session.key(offer, "alt+l")
    missing = session.path("state.bin")
    choose_in_chooser(session, "Load State", missing)  # none: refused, offered again
    expect_output(session, program, f'The state was not loaded: "{missing}" cannot be read')
    offer = session.wait_window(PROMPT_RE, timeout=10)
    session.screenshot(offer, "offered-again")
    session.key(offer, "alt+l")
    choose_in_chooser(session, "Load State", slot)
    loaded = settled(session, window, "loaded", unlike=stopped).read_lcd(GREY_GREEN)
    check(loaded == saved, "the loaded slot does not show the saved picture")
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")


def popup_of(session):
    """The open popover menu: an unnamed top-level of the program's class beside its window."""
    def find():
        text = subprocess.run(["xwininfo", "-root", "-children"], env=session.env,
                              capture_output=True, text=True, timeout=20).stdout
        menus = re.findall(r"^\s+(0x[0-9a-f]+) \"abacore\": .*?(\d+)x(\d+)\+", text, re.M)
        big = [int(w, 16) for w, width, height in menus if int(width) > 50 and int(height) > 50]
        viewable = [w for w in big if "IsViewable" in subprocess.run(
            ["xwininfo", "-id", str(w)], env=session.env, capture_output=True, text=True,
            timeout=20).stdout]
        return viewable[0] if viewable else None
    return wait_for("the menu", find, 10)


def menu_choice(session, window, letter, right_click=None):
    """Opens the menu (F10, or the right mouse button at a point) and picks the entry by its
    underlined letter."""
    if right_click:
        session.mouse(window, *right_click, "click", button="3")
    else:
        session.key(window, "F10")
    menu = popup_of(session)
    session.screenshot(menu, "menu-" + letter)
    session.key(window, letter)
    time.sleep(0.5)


def case_menu(session):
    """The menu, from the right mouse button and from F10 (the header bar's menu button): LCD
    colours, the Keyboard and About windows, Run the demo (the running calculator is asked
    about first; the demo's folder is made when its state is first saved), Open ROM... with the
    file chooser, Quit."""
    program, window = start_firmware(session)
    view = view_of(session, window, "running", 1)
    menu_choice(session, window, "l", right_click=view.point(KEY_STAT))
    settled(session, window, "classic", colours=CLASSIC, lit=True, timeout=10)
    menu_choice(session, window, "g")
    view_of(session, window, "grey-green", 1).read_lcd(GREY_GREEN)

    menu_choice(session, window, "k")
    help_window = session.wait_window("^Keyboard - Abacore$")
    session.screenshot(help_window, "keyboard")
    session.key(help_window, "Escape")
    session.wait_gone(help_window)
    menu_choice(session, window, "a")
    about = session.wait_window("^About Abacore$")
    session.screenshot(about, "about")
    session.key(about, "Escape")
    session.wait_gone(about)

    menu_choice(session, window, "d")  # Run the demo: asks about the running calculator
    answer(session, session.wait_window(PROMPT_RE), "cancel")
    time.sleep(0.5)
    check(program.poll() is None and session.search(TITLE_RE) == [window], "Cancel did not stay")
    before = view_of(session, window, "after-cancel", 1).read_lcd(GREY_GREEN)
    session.key(window, "Return")
    settled(session, window, "enter", unlike=before)
    menu_choice(session, window, "d")
    answer(session, session.wait_window(PROMPT_RE), "yes")
    saved_state(session.path("state.bin"), "the firmware's state saved by Yes")
    settled(session, window, "demo", lit=True)
    demo_state = session.path("data", "abacore", "Demo-stat.bin")
    check(not os.path.exists(os.path.dirname(demo_state)), "the data folder was made too early")

    session.key(window, "ctrl+o")
    chooser = session.wait_window("^Open ROM Image$")
    session.screenshot(chooser, "chooser")
    session.key(chooser, "ctrl+l")
    time.sleep(0.3)
    session.xdotool("type", "--delay", "20", session.args.firmware)
    session.key(chooser, "Return")
    prompt = session.wait_window(PROMPT_RE)  # the demo is asked about first
    answer(session, prompt, "yes")
    saved_state(demo_state, "the demo's state saved by Yes")
    settled(session, window, "opened", lit=True)
    settings = session.read(os.path.join("config", "abacore", "settings.ini")).decode()
    check(f"last-rom={session.args.firmware}" in settings, f"settings: {settings!r}")

    menu_choice(session, window, "q")
    answer(session, session.wait_window(PROMPT_RE), "no")
    check(session.wait_exit(program) == 0, "exit code after Quit and No")

    program, window = start_main(session)  # the ROM image last opened, not the missing default
    settled(session, window, "remembered", lit=True)
    check(session.search(TITLE_RE) == [window], "a dialog opened")
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")


def case_command_line(session):
    """--version, --help and bad usage are answered without a window."""
    env = dict(session.env)
    env.pop("DISPLAY", None)

    def run(*options):
        return subprocess.run([session.args.exe, *options], env=env, capture_output=True,
                              text=True, timeout=20)

    result = run("--version")
    check(result.returncode == 0 and result.stdout == "Abacore 1.0\n", f"--version: {result}")
    result = run("--help")
    check(result.returncode == 0 and "--rom FILE" in result.stdout and "--demo" in result.stdout,
          f"--help: {result}")
    for options, text in [(["--scale", "5"], "--scale needs 1, 2 or 3"),
                          (["--bogus"], 'unknown argument "--bogus"'),
                          (["--rom"], "--rom needs a value")]:
        result = run(*options)
        check(result.returncode == 64 and text in result.stderr, f"{options}: {result}")

# ---- the link cable ----------------------------------------------------------------------------

# The firmware's link partner (tests/firmware/README.md): what F1 stores goes from 0x8200 (state
# file offset 0x200), one entry a variable: the header's length, the header, the data; its mode,
# ending and count follow the counters.
LINK_STORE = 0x200
V_LINK_MODE, V_LINK_STATUS, V_LINK_COUNT = 18, 19, 20
LINK_OK, LINK_EXIT = 1, 4


def file_entries(data):
    """The (header, data) pairs a calculator file's variables go on the cable as, read here
    from the file format: each entry's data length, type, name length and name make the
    header."""
    check(data[:8] == b"**TI85**", "not a calculator file")
    length = struct.unpack_from("<H", data, 53)[0]
    section, at, entries = data[55:55 + length], 0, []
    while at < len(section):
        size, vtype, name_length = struct.unpack_from("<HBB", section, at + 2)
        name = section[at + 6:at + 6 + name_length]
        body = section[at + 8 + name_length:at + 8 + name_length + size]
        entries.append((struct.pack("<HBB", size, vtype, name_length) + name, body))
        at += 8 + name_length + size
    return entries


def stored_entries(entries):
    return b"".join(bytes([len(header)]) + header + body for header, body in entries)


def calculator_file(section):
    """A calculator file written here from the format, with an empty comment."""
    return (b"**TI85**\x1a\x0c\x00" + bytes(42) + struct.pack("<H", len(section)) + section +
            struct.pack("<H", sum(section) & 0xFFFF))


def without_comment(data):
    return data[:11] + bytes(42) + data[53:]


# What the firmware sends with nothing stored (F2) and its built-in backup (F3).
BUILT_IN_PROGRAM = calculator_file(bytes([0x07, 0x00, 0x06, 0x00, 0x12, 0x03]) + b"ABA" +
                                   bytes([0x06, 0x00, 0x04, 0x00, 0x00]) + b"HI!")
BUILT_IN_BACKUP = calculator_file(
    bytes([0x09, 0x00, 0x10, 0x00, 0x1D, 0x40, 0x00, 0x03, 0x00, 0x00, 0x80, 0x10, 0x00]) +
    b"ABACORE BACKUP 1" + bytes([0x40, 0x00]) + bytes(range(32)) + bytes(range(0xF0, 0x100)) +
    bytes([0x55, 0xAA] * 8) + bytes([0x03, 0x00, 0x85, 0x86, 0x87]))


def copy_fixtures(session, folder, *names):
    os.makedirs(session.path(folder), exist_ok=True)
    for name in names:
        shutil.copy(os.path.join(session.args.source, "tests", "link", "fixtures", name),
                    session.path(folder, name))


def firmware_picture(session, name):
    """An LCD picture of the firmware's end-to-end tests (tests/firmware/fixtures, written by
    the headless runner): a PBM of 128 x 64 whose clear bits are the lit pixels."""
    data = open(os.path.join(session.args.source, "tests", "firmware", "fixtures", name), "rb").read()
    check(data.startswith(b"P4\n128 64\n") and len(data) == 10 + 1024, f"{name} is no 128 x 64 PBM")
    return [[not lit for lit in row] for row in lcd_of_memory(data[10:])]


def hand_over(session, name):
    """A second start naming a file alone, as "Open with" does: the path of a file dropped on
    the window (xdotool cannot drag)."""
    second = session.start("--rom", name)
    check(session.wait_exit(second) == 0, f"the second copy's exit code ({name})")


def bar_shown(session, window, height):
    """The link bar under the skin makes the window taller while a transfer is armed."""
    wait_for("the link bar", lambda: session.window_size(window)[1] > height, 10)


def bar_gone(session, window, height):
    wait_for("the link bar to go", lambda: session.window_size(window)[1] == height, 10)


def link_message(session, program, window, heading, lines):
    """The transfer's message: its heading and lines (each naming a variable or file and the
    outcome) on the terminal as in the dialog, which Return closes."""
    expect_output(session, program, f"abacore: {heading}: " + "\n".join(lines) + "\n")
    message = dialog_of(session, window)
    session.screenshot(message, "message")
    session.key(message, "Return")
    session.wait_gone(message)


def choose_in_chooser(session, title, path, accept="Return"):
    chooser = session.wait_window(f"^{title}$")
    session.screenshot(chooser, "chooser")
    session.key(chooser, "ctrl+l")
    time.sleep(0.3)
    session.xdotool("type", "--delay", "20", path)
    session.key(chooser, accept)
    return chooser


def case_link_send(session):
    """Calculator files reach the firmware's F1 receive: a group handed over by a second start
    (as a file dropped on the window is), then two files chosen together in the menu's Send file
    to calculator... The bar under the skin is there while the transfer is armed; the message
    names every variable and its file; the firmware shows the last variable on its LCD (the
    picture the headless runner shows for the same transfer) and keeps the data at 0x8200 (the
    saved state), byte for byte."""
    copy_fixtures(session, ".", "group.85g")
    copy_fixtures(session, "files", "prog1.85p", "x.85n")
    program, window = start_firmware(session)
    height = session.window_size(window)[1]
    before = view_of(session, window, "before", 1).read_lcd(GREY_GREEN)
    hand_over(session, "group.85g")
    bar_shown(session, window, height)
    session.screenshot(window, "armed")
    session.key(window, "F1")
    group = session.path("group.85g")
    link_message(session, program, window, "Sent to the calculator",
                 [f"Sent PROG1 ({group}).", f"Sent X ({group}).", f"Sent S1 ({group})."])
    bar_gone(session, window, height)
    view = settled(session, window, "group-received", unlike=before)
    check(view.read_lcd(GREY_GREEN) == firmware_picture(session, "link_received.pbm"),
          "the firmware's link page differs from the one the headless runner shows "
          "(tests/firmware/fixtures/link_received.pbm)")
    state = save_and_read(session, program, window, view, GREY_GREEN, "the group received")
    expected = stored_entries(file_entries(session.read("group.85g")))
    check(state[LINK_STORE:LINK_STORE + len(expected)] == expected,
          "the group did not arrive byte for byte at 0x8200")
    check(state[V_LINK_COUNT] == 3 and state[V_LINK_STATUS] == LINK_OK,
          f"the firmware's count and ending: {state[V_LINK_COUNT]}, {state[V_LINK_STATUS]}")

    program, window = start_firmware(session)
    before = view_of(session, window, "before-menu", 1).read_lcd(GREY_GREEN)
    menu_choice(session, window, "f")
    chooser = choose_in_chooser(session, "Send to Calculator", session.path("files") + "/")
    time.sleep(0.8)  # the folder's files listed: the first, then the second with Shift
    session.mouse(chooser, 200, 81, "click")
    time.sleep(0.3)
    session.xdotool("keydown", "shift")
    session.mouse(chooser, 200, 101, "click")
    session.xdotool("keyup", "shift")
    time.sleep(0.3)
    session.screenshot(chooser, "two-chosen")
    session.key(chooser, "alt+s")  # Send
    session.wait_gone(chooser)
    bar_shown(session, window, height)
    session.key(window, "F1")
    link_message(session, program, window, "Sent to the calculator",
                 [f"Sent PROG1 ({session.path('files', 'prog1.85p')}).",
                  f"Sent X ({session.path('files', 'x.85n')})."])
    view = settled(session, window, "two-received", unlike=before)
    state = save_and_read(session, program, window, view, GREY_GREEN, "two files received")
    expected = stored_entries(file_entries(session.read("files/prog1.85p")) +
                              file_entries(session.read("files/x.85n")))
    check(state[LINK_STORE:LINK_STORE + len(expected)] == expected,
          "the two files did not arrive byte for byte at 0x8200")
    check(state[V_LINK_COUNT] == 2, f"the firmware stored {state[V_LINK_COUNT]} variables")
    settings = session.read(os.path.join("config", "abacore", "settings.ini")).decode()
    check(f"send-folder={session.path('files')}" in settings, f"settings: {settings!r}")


def case_link_receive(session):
    """Receive from calculator... arms receiving into the folder chosen (remembered for the next
    time) until the firmware's transfer ends: its built-in backup (F3), then what its F1 stored
    sent back (F2), one file a variable, a name taken already numbered. The files equal the
    expected ones but for the comment."""
    copy_fixtures(session, ".", "group.85g", "prog1.85p", "x.85n")
    os.makedirs(session.path("received"))
    program, window = start_firmware(session)
    height = session.window_size(window)[1]
    menu_choice(session, window, "r")
    choose_in_chooser(session, "Receive into Folder", session.path("received"))
    bar_shown(session, window, height)
    session.screenshot(window, "armed")
    session.key(window, "F3")
    received = session.path("received")
    link_message(session, program, window, "Received from the calculator",
                 [f"Received backup as {received}/backup.85b."])
    bar_gone(session, window, height)
    check(without_comment(session.read("received/backup.85b")) == BUILT_IN_BACKUP,
          "the backup received differs from the firmware's")
    settings = session.read(os.path.join("config", "abacore", "settings.ini")).decode()
    check(f"receive-folder={received}" in settings, f"settings: {settings!r}")

    hand_over(session, "group.85g")
    session.key(window, "F1")
    group = session.path("group.85g")
    link_message(session, program, window, "Sent to the calculator",
                 [f"Sent PROG1 ({group}).", f"Sent X ({group}).", f"Sent S1 ({group})."])
    session.write("received/X.85n", b"already here")
    menu_choice(session, window, "r")
    chooser = session.wait_window("^Receive into Folder$")  # opens in the folder remembered
    time.sleep(0.5)
    session.key(chooser, "alt+r")  # Receive
    session.wait_gone(chooser)
    bar_shown(session, window, height)
    session.key(window, "F2")
    link_message(session, program, window, "Received from the calculator",
                 [f"Received PROG1 as {received}/PROG1.85p.",
                  f"Received X as {received}/X-2.85n.", f"Received S1 as {received}/S1.85s."])
    check(without_comment(session.read("received/PROG1.85p")) ==
          without_comment(session.read("prog1.85p")), "PROG1.85p differs from the one sent")
    check(without_comment(session.read("received/X-2.85n")) ==
          without_comment(session.read("x.85n")), "X-2.85n differs from the one sent")
    check(session.read("received/X.85n") == b"already here", "X.85n was written over")
    check(sorted(os.listdir(received)) == ["PROG1.85p", "S1.85s", "X-2.85n", "X.85n",
                                          "backup.85b"], f"received: {os.listdir(received)}")
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")


def case_link_failures(session):
    """A cancelled or failed transfer shows its message and the calculator runs on: a receive
    cancelled with the bar's button (said in the bar, no box), a send the calculator never answers (5 s), a send
    cancelled from the menu, a calculator file with a bad checksum (refused at once, nothing
    armed), and the firmware answering EXIT (its partner mode 2)."""
    copy_fixtures(session, ".", "group.85g", "prog1.85p")
    bad = bytearray(session.read("prog1.85p"))
    bad[-1] ^= 0xFF
    session.write("bad.85p", bytes(bad))
    os.makedirs(session.path("received"))
    program, window = start_firmware(session)
    width, height = session.window_size(window)

    def runs_on(label):
        before = view_of(session, window, "before-" + label, 1).read_lcd(GREY_GREEN)
        session.key(window, "Return")
        settled(session, window, "runs-on-" + label, unlike=before)

    menu_choice(session, window, "r")
    choose_in_chooser(session, "Receive into Folder", session.path("received"))
    bar_shown(session, window, height)
    taller = session.window_size(window)[1]
    session.click(window, width - 40, taller - 20)  # the bar's Cancel, at its right end
    # The user knows: the outcome stands in the bar for a while, no box to close.
    expect_output(session, program, "abacore: The transfer was cancelled: Receiving cancelled.\n")
    session.screenshot(window, "cancelled-in-bar")
    check(session.window_size(window)[1] > height, "the bar went at once")
    check(session.search(TITLE_RE) == [window], "a box opened for the bar's own Cancel")
    bar_gone(session, window, height)
    check(session.search(TITLE_RE) == [window], "a box opened for the bar's own Cancel")
    runs_on("receive-cancelled")

    prog1 = session.path("prog1.85p")
    hand_over(session, "prog1.85p")
    bar_shown(session, window, height)
    link_message(session, program, window, "Nothing was sent to the calculator",
                 ["The calculator did not answer within 5 s (is it waiting in its receive "
                  f"mode?); not sent: PROG1 ({prog1}).", "", "The calculator keeps running."])
    bar_gone(session, window, height)
    runs_on("no-answer")

    hand_over(session, "prog1.85p")
    bar_shown(session, window, height)
    menu_choice(session, window, "t")  # Cancel transfer
    link_message(session, program, window, "The transfer was cancelled",
                 [f"Transfer cancelled; not sent: PROG1 ({prog1}).", "",
                  "The calculator keeps running."])
    bar_gone(session, window, height)

    hand_over(session, "bad.85p")
    stored, added = struct.unpack("<H", bytes(bad[-2:]))[0], sum(bad[55:-2]) & 0xFFFF
    link_message(session, program, window, "Nothing was sent to the calculator",
                 [f"{session.path('bad.85p')}: checksum error: the file says {stored:04X}, its "
                  f"data adds up to {added:04X}; nothing of it is sent.", "",
                  "The calculator keeps running."])
    check(session.window_size(window)[1] == height, "a bar for a file refused")
    runs_on("bad-file")

    for _ in range(2):  # the partner's mode 2: EXIT on the first VAR
        session.key(window, "F4")
        time.sleep(0.3)
    group = session.path("group.85g")
    hand_over(session, "group.85g")
    session.key(window, "F1")
    link_message(session, program, window, "Nothing was sent to the calculator",
                 [f"{group}: the calculator refused PROG1 (EXIT).",
                  f"The calculator ended the transfer (EXIT); not sent: X ({group}), S1 ({group}).",
                  "", "The calculator keeps running."])
    before = view_of(session, window, "after-exit", 1).read_lcd(GREY_GREEN)
    session.key(window, "Return")
    view = settled(session, window, "runs-on-after-exit", unlike=before)
    state = save_and_read(session, program, window, view, GREY_GREEN, "after the EXIT")
    check(state[V_LINK_MODE] == 2 and state[V_LINK_STATUS] == LINK_EXIT,
          f"the firmware's mode and ending: {state[V_LINK_MODE]}, {state[V_LINK_STATUS]}")


def case_link_receive_kept(session):
    """The receive folder removed while the calculator sends: nothing is thrown away. The
    dialog offers another folder, the same again or discarding; Try Again says the folder is
    gone, Escape asks whether to discard (Keep keeps them), another folder takes them, equal to
    the files sent."""
    copy_fixtures(session, ".", "group.85g", "prog1.85p", "x.85n")
    inbox, other = session.path("inbox"), session.path("other")
    os.makedirs(inbox)
    os.makedirs(other)
    program, window = start_firmware(session)
    height = session.window_size(window)[1]
    hand_over(session, "group.85g")
    session.key(window, "F1")
    group = session.path("group.85g")
    link_message(session, program, window, "Sent to the calculator",
                 [f"Sent PROG1 ({group}).", f"Sent X ({group}).", f"Sent S1 ({group})."])
    menu_choice(session, window, "r")
    choose_in_chooser(session, "Receive into Folder", inbox)
    bar_shown(session, window, height)
    shutil.rmtree(inbox)
    session.key(window, "F2")
    expect_output(session, program, "abacore: Nothing was received from the calculator: Received "
                  f"PROG1 but could not write it: cannot write {inbox}/PROG1.85p.receiving (no such "
                  "file or folder); it is kept until it is written or discarded.")
    expect_output(session, program, "PROG1, X and S1 are kept in memory, not written yet: choose "
                  f"another folder for them, or try {inbox} again.\n")
    kept = dialog_of(session, window)
    session.screenshot(kept, "kept")
    session.key(kept, "alt+t")  # Try Again
    session.wait_gone(kept)
    expect_output(session, program, f'abacore: Nothing was written: "{inbox}" is not a folder.')
    again = dialog_of(session, window)
    session.key(again, "Escape")
    session.wait_gone(again)
    question = dialog_of(session, window)
    session.screenshot(question, "discard")
    session.key(question, "alt+k")  # Keep
    session.wait_gone(question)
    kept = dialog_of(session, window)
    session.key(kept, "alt+f")  # Choose Another Folder...
    session.wait_gone(kept)
    choose_in_chooser(session, "Write Received Variables into Folder", other)
    link_message(session, program, window, "The received variables are written",
                 [f"Received PROG1 as {other}/PROG1.85p.", f"Received X as {other}/X.85n.",
                  f"Received S1 as {other}/S1.85s."])
    check(sorted(os.listdir(other)) == ["PROG1.85p", "S1.85s", "X.85n"], f"written: {os.listdir(other)}")
    for name, sent in [("PROG1.85p", "prog1.85p"), ("X.85n", "x.85n")]:
        check(without_comment(session.read(os.path.join("other", name))) ==
              without_comment(session.read(sent)), f"{name} differs from the one sent")
    settings = session.read(os.path.join("config", "abacore", "settings.ini")).decode()
    check(f"receive-folder={other}" in settings, f"settings: {settings!r}")
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")


# ---- screen capture ----------------------------------------------------------------------------

# The picture size row of the menu (a popover 306 pixels wide): the buttons 1x to 8x, 36 pixels
# apart, on the row under Record GIF... and the row's label "Picture size".
SIZE_ROW_Y, SIZE_BUTTON_X0, SIZE_BUTTON_STEP = 423, 22, 36


# A file in a folder where nobody may create one, root included (the GTK chooser itself refuses a
# name too long before the program sees it).
UNWRITABLE = "/proc/abacore-capture-test"


def choose_picture_size(session, window, scale):
    session.key(window, "F10")
    menu = popup_of(session)
    time.sleep(0.3)
    session.mouse(menu, SIZE_BUTTON_X0 + (scale - 1) * SIZE_BUTTON_STEP, SIZE_ROW_Y, "click")
    session.wait_gone(menu)
    settings = session.read(os.path.join("config", "abacore", "settings.ini")).decode()
    check(f"picture-scale={scale}" in settings,
          f"picture size {scale}x: settings {settings!r} (has the menu's row of sizes moved from "
          f"SIZE_ROW_Y?)")


def picture_lcd(path, scale, colours):
    """The LCD in a picture file (decoded by ImageMagick): 128s x 64s pixels, each in one of
    the two colours, each LCD pixel one block of s x s pixels."""
    p = Picture(path)
    check((p.width, p.height) == (128 * scale, 64 * scale),
          f"{path} is {p.width} x {p.height}, not {128 * scale} x {64 * scale}")
    lit, dark = colours
    lcd = []
    for r in range(64):
        row = []
        for c in range(128):
            colour = p.pixel(c * scale, r * scale)
            check(colour in (lit, dark), f"{path}: LCD pixel ({c},{r}) is {colour}")
            for dy in range(scale):
                for dx in range(scale):
                    check(p.pixel(c * scale + dx, r * scale + dy) == colour,
                          f"{path}: LCD pixel ({c},{r}) is not one block at {scale}x")
            row.append(colour == lit)
        lcd.append(row)
    return lcd


def pictures_folder(session):
    """A Pictures folder of the user's, named in user-dirs.dirs as the desktop names it."""
    os.makedirs(session.path("Pictures"))
    session.write(os.path.join("config", "user-dirs.dirs"), b'XDG_PICTURES_DIR="$HOME/Pictures"\n')
    return session.path("Pictures")


def save_dialog(session, window, keys, title, path=None):
    """The shortcut's save dialog; Return takes the default name, or a name is typed over it."""
    session.key(window, keys)
    chooser = session.wait_window(f"^{title}$")
    time.sleep(0.5)
    session.screenshot(chooser, "chooser")
    if path:
        session.key(chooser, "ctrl+a")
        session.xdotool("type", "--delay", "5", path)
    session.key(chooser, "Return")
    session.wait_gone(chooser)


def default_capture_name(folder, extension, started):
    """The one file of the folder, named abacore-YYYYMMDD-HHMMSS by the local clock between
    `started` and now."""
    names = wait_for(f"a file in {folder}", lambda: os.listdir(folder), 10)
    check(len(names) == 1, f"files in {folder}: {names}")
    stamps = {time.strftime("abacore-%Y%m%d-%H%M%S", time.localtime(t)) + extension
              for t in range(int(started), int(time.time()) + 1)}
    check(names[0] in stamps, f"{names[0]} is not named by the time of the capture ({stamps})")
    return os.path.join(folder, names[0])


def case_capture_save(session):
    """Save screenshot... (Ctrl+S): the chooser opens in the Pictures folder with the name
    abacore-YYYYMMDD-HHMMSS.png; the PNG, decoded by ImageMagick, is the LCD at the picture size
    (3x at first, then 8x and 1x chosen in the menu and remembered) in the window's colours, and
    equal to the firmware's display memory. A folder that cannot be written (/proc, where nobody
    may create a file, root included): the message names the file and the reason, the
    calculator runs on."""
    pictures = pictures_folder(session)
    program, window = start_firmware(session)
    before = view_of(session, window, "before", 1).read_lcd(GREY_GREEN)
    save_dialog(session, window, "ctrl+s", "Save Screenshot", UNWRITABLE + ".png")
    expect_output(session, program, f"The screenshot could not be saved to {UNWRITABLE}.png: ")
    expect_output(session, program, " The calculator keeps running.")
    message = dialog_of(session, window)
    session.key(message, "Return")
    session.wait_gone(message)
    check(os.listdir(pictures) == [], "a file was written in Pictures")
    session.key(window, "Return")
    view = settled(session, window, "shown", unlike=before)
    shown = view.read_lcd(GREY_GREEN)

    started = time.time()
    save_dialog(session, window, "ctrl+s", "Save Screenshot")
    name = default_capture_name(pictures, ".png", started)
    expect_output(session, program, f"Screenshot saved: {name}")
    check(picture_lcd(name, 3, GREY_GREEN) == shown, f"{name} is not the LCD at 3x")

    menu_choice(session, window, "l")  # the classic colours
    for scale, colours in [(8, CLASSIC), (1, CLASSIC)]:
        choose_picture_size(session, window, scale)
        path = session.path(f"shot-{scale}x.png")
        save_dialog(session, window, "ctrl+s", "Save Screenshot", path)
        expect_output(session, program, f"Screenshot saved: {path}")
        check(picture_lcd(path, scale, colours) == shown, f"{path} is not the LCD at {scale}x")
    view = view_of(session, window, "classic", 1)
    save_and_read(session, program, window, view, CLASSIC, "the screen of the screenshots")


def case_capture_copy(session):
    """Copy screen (Ctrl+C) puts the picture on the clipboard as an image (read back with
    xclip as image/png): the LCD at the picture size in the window's colours, 3x grey-green,
    then 2x classic."""
    program, window = start_firmware(session)
    before = view_of(session, window, "before", 1).read_lcd(GREY_GREEN)
    session.key(window, "Return")
    shown = settled(session, window, "shown", unlike=before).read_lcd(GREY_GREEN)

    def clipboard(label):
        def read(target):
            return subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"],
                                  env=session.env, capture_output=True, timeout=20)
        targets = read("TARGETS").stdout.decode().split()
        check("image/png" in targets, f"the clipboard offers {targets}")
        path = os.path.join(session.shots, f"{session.name}-clipboard-{label}.png")
        with open(path, "wb") as f:
            f.write(read("image/png").stdout)
        return path

    session.key(window, "ctrl+c")
    check(picture_lcd(clipboard("3x"), 3, GREY_GREEN) == shown, "the clipboard at 3x")
    menu_choice(session, window, "l")
    choose_picture_size(session, window, 2)
    session.key(window, "ctrl+c")
    check(picture_lcd(clipboard("2x"), 2, CLASSIC) == shown, "the clipboard at 2x, classic")
    save_and_read(session, program, window, view_of(session, window, "classic", 1), CLASSIC,
                  "the screen copied")


def recording_shown(session, window):
    """The red REC of the header bar: red pixels above the skin."""
    view = view_of(session, window, "rec", 1)
    p = view.picture
    red = sum(1 for y in range(view.origin[1]) for x in range(p.width)
              if p.pixel(x, y)[0] >= 0xB0 and max(p.pixel(x, y)[1:]) < 0x60)
    return red > 20


def gif_frames(session, path):
    """The frames of an animated GIF as LCD pictures (coalesced by ImageMagick) and their delays
    in hundredths of a second."""
    data = open(path, "rb").read()
    check(data[:6] == b"GIF89a" and b"NETSCAPE2.0\x03\x01\x00\x00" in data,
          f"{path} is no GIF that loops for ever")
    delays = subprocess.run(["identify", "-format", "%T\n", path], check=True,
                            capture_output=True, text=True, timeout=30).stdout.split()
    folder = os.path.join(session.shots, f"{session.name}-{os.path.basename(path)}-frames")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run(["convert", path, "-coalesce", os.path.join(folder, "frame-%04d.png")],
                   check=True, timeout=60)
    names = sorted(os.listdir(folder))
    check(len(names) == len(delays), f"{len(names)} frames but {len(delays)} delays")
    return [picture_lcd(os.path.join(folder, n), 3, GREY_GREEN) for n in names], \
        [int(d) for d in delays]


def case_capture_gif(session):
    """Record GIF... (Ctrl+G) into abacore-YYYYMMDD-HHMMSS.gif in Pictures, "REC" in the header
    bar while it runs, Ctrl+G again stops it: over a few key presses the frames (coalesced by
    ImageMagick) are the LCD's pictures in order, each delay whole ticks of 50 ms, looping; no
    file but the GIF is left. A recording is stopped and saved when the program closes; one that
    cannot start (in /proc) says why, and the calculator runs on."""
    pictures = pictures_folder(session)
    program, window = start_firmware(session)
    check(not recording_shown(session, window), "REC before any recording")
    shown = [view_of(session, window, "first", 1).read_lcd(GREY_GREEN)]
    started = time.time()
    save_dialog(session, window, "ctrl+g", "Record GIF")
    wait_for("REC in the header bar", lambda: recording_shown(session, window), 10)
    for key in ("Return", "7", "Return"):
        session.key(window, key)
        shown.append(settled(session, window, "after-" + key, unlike=shown[-1]).read_lcd(GREY_GREEN))
    session.key(window, "ctrl+g")
    wait_for("REC to go", lambda: not recording_shown(session, window), 10)
    name = default_capture_name(pictures, ".gif", started)
    count = int(wait_for("the recording's report", lambda: re.search(
        rf"Recording saved: {re.escape(name)} \((\d+) frames\)", session.output(program)), 10).group(1))
    frames, delays = gif_frames(session, name)
    check(len(frames) == count, f"{len(frames)} frames, the program wrote {count}")
    check(all(d > 0 and d % 5 == 0 for d in delays), f"delays not whole ticks: {delays}")
    distinct = [f for i, f in enumerate(frames) if i == 0 or f != frames[i - 1]]
    check(distinct[0] == shown[0] and distinct[-1] == shown[-1],
          "the recording does not start and end with the LCD's first and last pictures")
    at = 0
    for i, picture in enumerate(shown):
        while at < len(distinct) and distinct[at] != picture:
            at += 1
        check(at < len(distinct), f"the LCD's picture {i} is not in the recording in its order")

    save_dialog(session, window, "ctrl+g", "Record GIF", UNWRITABLE + ".gif")
    expect_output(session, program, f"The recording could not be started in {UNWRITABLE}.gif: ")
    message = dialog_of(session, window)
    session.key(message, "Return")
    session.wait_gone(message)
    check(not recording_shown(session, window), "REC after a recording that did not start")

    closing = session.path("closing.gif")
    save_dialog(session, window, "ctrl+g", "Record GIF", closing)
    wait_for("REC in the header bar", lambda: recording_shown(session, window), 10)
    session.key(window, "Return")
    last = settled(session, window, "before-close", unlike=shown[-1]).read_lcd(GREY_GREEN)
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")
    expect_output(session, program, f"Recording saved: {closing} (")
    frames, _ = gif_frames(session, closing)
    check(frames[0] == shown[-1] and frames[-1] == last, "the recording stopped on closing")
    leftovers = sorted(n for n in os.listdir(session.folder) if "gif" in n)
    check(leftovers == ["closing.gif"], f"files left: {leftovers}")
    check(os.listdir(pictures) == [os.path.basename(name)], f"files in Pictures: {os.listdir(pictures)}")


DEBUGGER_RE = r"^Abacore Debugger - "


def case_debugger(session):
    """The Debugger window (Ctrl+D) on the test firmware with pasmo's symbol table: a
    breakpoint set by name while the calculator runs, hit by a key's interrupt; the LCD drawn
    while paused; a step into; HL' edited; the breakpoint removed and the calculator continued;
    the illegal opcode stopping in the debugger instead of ending the program; the edited
    register in the state that Yes saves."""
    symbols = os.path.join(os.path.dirname(session.args.firmware), "pages", "page0.symbols")
    program, window = start_firmware(session, "--symbols", symbols)
    session.key(window, "ctrl+d")
    debugger = session.wait_window(DEBUGGER_RE + "running$")

    def type_into(text):
        session.xdotool("windowfocus", "--sync", str(debugger))
        session.xdotool("type", "--delay", "40", text)
        session.key(debugger, "Return")

    type_into("keyInterrupt")  # the break entry has the focus when the window opens
    time.sleep(0.5)
    check(session.search(DEBUGGER_RE + "running$"), "the calculator runs on after the breakpoint")
    session.screenshot(debugger, "running")
    session.key(window, "Return")  # ENTER: the keypad interrupt runs into the breakpoint
    stopped = session.wait_window(DEBUGGER_RE + r"breakpoint at [0-9A-F]{4} \(keyInterrupt\)$")
    check(stopped == debugger, "the breakpoint's title is the debugger window's")
    session.screenshot(debugger, "breakpoint")
    view = view_of(session, window, "paused", 1)
    check(lit_count(view.read_lcd(GREY_GREEN)) > 0, "the LCD is drawn while paused")

    session.key(debugger, "F11")
    session.wait_window(DEBUGGER_RE + "stepped to [0-9A-F]{4}$")
    session.key(debugger, "alt+l")  # H_L'
    session.key(debugger, "ctrl+a")
    type_into("BEEF")
    session.screenshot(debugger, "edited")
    session.key(debugger, "alt+k")  # Brea_k at: the same name again removes the breakpoint
    type_into("keyInterrupt")
    session.key(debugger, "F5")
    session.wait_window(DEBUGGER_RE + "running$")
    session.key(window, "Return")
    time.sleep(1.0)
    check(session.search(DEBUGGER_RE + "running$"), "the removed breakpoint stopped the calculator")
    # F5 runs the firmware's illegal opcode: with the debugger open it stops there, and the
    # program runs on.
    session.key(window, "F5")
    session.wait_window(DEBUGGER_RE + r"illegal opcode at 2000 \(TRAP_ADDRESS\)$")
    session.screenshot(debugger, "illegal")
    check(program.poll() is None and not session.search(PROMPT_RE), "the illegal opcode ended the program")

    answer(session, prompt_of(session, window), "yes")
    check(session.wait_exit(program) == 0, "exit code after Yes")
    state = session.read("state.bin")
    check(state[0x8016:0x8018] == bytes([0xEF, 0xBE]), f"HL' in the saved state: {state[0x8016:0x8018].hex()}")


SCREENS = {"scale_colours": "1280x1024", "single_copy": "1280x1024"}
def lcd_colours(view):
    """The colour of each of the 128 x 64 LCD pixels in a window view (their blocks' top left)."""
    s, (x0, y0) = view.scale, view.origin
    left, top = x0 + DISPLAY[0] * s, y0 + DISPLAY[1] * s
    return [[view.picture.pixel(left + c * 2 * s, top + r * 2 * s) for c in range(128)]
            for r in range(64)]


def headless_lcd(session, name, *events):
    """The LCD the headless runner shows after 40 ticks of the hardware mode (white on black, as
    the Classic colours), from a cold start of the test firmware, as colours."""
    runner = os.path.join(os.path.dirname(os.path.dirname(session.args.exe)), "headless",
                          "abacore-headless")
    picture = session.path(name + ".png")
    command = [runner, "--rom", session.args.firmware, "--ram", session.path(name + ".bin"),
               "--timing", "hardware", "--ticks", "40", "--screenshot", picture]
    for event in events:
        command += ["--event", event]
    subprocess.run(command, check=True, capture_output=True, timeout=60)
    p = Picture(picture)
    return [[p.pixel(c, r) for c in range(128)] for r in range(64)]


def without_cursor(lcd):
    """The grey test's picture without its blinking cursor (rows 40-47, columns 16-23)."""
    return [[None if 40 <= r < 48 and 16 <= c < 24 else colour for c, colour in enumerate(row)]
            for r, row in enumerate(lcd)]


def case_hardware_timing(session):
    """The hardware timer chosen in settings.ini: the test firmware starts its hardware page,
    whose three pictures flipped at 200 Hz show in the window as the shades the headless runner
    shows, LCD pixel for LCD pixel (the cursor aside, which blinks); F9 held is turbo in the
    title; up pressed three times raises the contrast to 19 as in the headless runner; Key
    events chosen in the menu is remembered."""
    os.makedirs(session.path("config", "abacore"))
    session.write(os.path.join("config", "abacore", "settings.ini"),
                  b"[view]\nlcd-colours=classic\n[timing]\nmode=hardware\nspeed=calculator\n")
    expected = without_cursor(headless_lcd(session, "headless"))
    program, window = start_main(session, "--rom", session.args.firmware, "--ram",
                                 session.path("state.bin"))

    def shows(want, label):
        for _ in range(20):
            view = view_of(session, window, label, 1)
            if without_cursor(lcd_colours(view)) == want:
                return view
            time.sleep(0.3)
        raise Failure(f"the window's LCD is not the headless picture ({label}, see "
                      f"{view.picture.path})")

    view = shows(expected, "grey")
    bands = [view.at(DISPLAY[0] + 64 * band + 8, DISPLAY[1] + 8) for band in range(4)]
    check(bands == [(255, 255, 255), (170, 170, 170), (85, 85, 85), (0, 0, 0)],
          f"the grey bands are {bands}")

    session.key_down(window, "F9")
    session.wait_window(r"^Abacore 1\.0 - Turbo$")
    session.key_up("F9")
    session.wait_window(TITLE_RE)

    for _ in range(3):
        session.key_down(window, "Up")
        time.sleep(0.15)
        session.key_up("Up")
        time.sleep(0.15)
    taps = [e for t in (2, 4, 6) for e in (f"press up at {t}", f"release at {t + 1}")]
    shows(without_cursor(headless_lcd(session, "contrast", *taps)), "contrast")

    menu_choice(session, window, "e")  # Key events (Abacore 1.0)
    answer(session, prompt_of(session, window), "yes")
    check(session.wait_exit(program) == 0, "exit code after Yes")
    state = session.read("state.bin")
    check((state[71], state[78], state[0x801B]) == (1, 19, 19),
          f"hardware page {state[71]}, contrast {state[78]}, port 2 {state[0x801B]}")
    settings = session.read(os.path.join("config", "abacore", "settings.ini")).decode()
    check("mode=keys" in settings and "speed=calculator" in settings,
          f"the settings remember the timing: {settings!r}")


def case_open_first(session):
    """The first start's files to open: a ROM image named alone starts (no ROM image in the
    data folder, no dialog); a calculator file beside --demo is sent to the demo's F1."""
    shutil.copy(session.args.firmware, session.path("mine.rom"))
    program, window = start_main(session, "mine.rom", "--ram", "state.bin")
    settled(session, window, "started", lit=True)
    check(session.search(TITLE_RE) == [window], "a dialog opened")
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")

    copy_fixtures(session, ".", "prog1.85p")
    program, window = start_main(session, "--demo", "--ram", "demo.bin", "file://" +
                                 session.path("prog1.85p"))
    before = settled(session, window, "demo", lit=True).read_lcd(GREY_GREEN)
    session.key(window, "F1")
    link_message(session, program, window, "Sent to the calculator",
                 [f"Sent PROG1 ({session.path('prog1.85p')})."])
    settled(session, window, "received", unlike=before)
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")


def case_fitting_scales(session):
    """On a 1920 x 1080 screen 3x does not fit: --scale 3 shows 2x and says why, Ctrl+3 is
    refused with the reason, the menu's 3x stands greyed with it; 1x and 2x are chosen."""
    program, window = start_firmware(session, "--scale", "3", scale=2)
    expect_output(session, program, "abacore: the window at 3x does not fit the screen: shown "
                                    "at 2x")
    width, height = session.window_size(window)
    check(height <= 1080 and height >= 2 * SKIN_H, f"the window at 2x is {width} x {height}")
    session.key(window, "ctrl+3")
    expect_output(session, program, "abacore: the window at 3x does not fit the screen\n")
    time.sleep(0.3)
    check(session.window_size(window) == (width, height), "Ctrl+3 changed the window")
    session.key(window, "F10")
    menu = popup_of(session)
    time.sleep(0.3)
    session.screenshot(menu, "menu")
    session.key(window, "Escape")
    session.wait_gone(menu)
    session.key(window, "ctrl+1")
    wait_for("the window at 1x", lambda: session.window_size(window)[1] < 2 * SKIN_H, 10)
    session.key(window, "ctrl+2")
    wait_for("the window at 2x", lambda: session.window_size(window) == (width, height), 10)
    view = view_of(session, window, "2x", 2)
    view.expect_skin()
    answer(session, prompt_of(session, window), "no")
    check(session.wait_exit(program) == 0, "exit code after No")


def case_no_session_bus(session):
    """Without a session bus the program runs on its own: one line says so, and GTK's warning
    about it does not appear; a second start opens a window of its own."""
    session.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + session.path("no-bus")
    program, window = start_firmware(session)
    second = session.start("--demo", "--ram", "demo.bin")
    other = session.wait_window(TITLE_RE, other_than=(window,))
    for copy in (program, second):
        lines = session.output(copy).splitlines()
        check(len(lines) == 1 and lines[0].startswith("abacore: no session bus (") and
              lines[0].endswith("): this copy runs on its own, and another start opens a "
                                "window of its own"), f"the output: {lines}")
    for copy, shown in ((second, other), (program, window)):
        answer(session, prompt_of(session, shown), "no")
        check(session.wait_exit(copy) == 0, "exit code after No")


def case_unusable_settings(session):
    """A settings file that is no regular file (a link to /dev/zero, a named pipe) or far larger
    than one (6 GiB, sparse) is neither read nor replaced: the program starts with the defaults,
    one line names the file and why, and a scale chosen (Ctrl+1) is not saved over it."""
    folder = session.path("config", "abacore")
    os.makedirs(folder, exist_ok=True)
    name = os.path.join(folder, "settings.ini")

    def huge():
        with open(name, "wb") as f:
            f.truncate(6 << 30)

    for label, make, why in (
            ("zero", lambda: os.symlink("/dev/zero", name), "it is not a regular file"),
            ("pipe", lambda: os.mkfifo(name), "it is not a regular file"),
            ("huge", huge, f"it has {6 << 30} bytes, more than the 1048576 a settings file may have")):
        make()
        before = os.lstat(name)
        program, window = start_firmware(session)
        expect_output(session, program, f"abacore: the settings in {name} are not used: {why}")
        session.key(window, "ctrl+1")
        expect_output(session, program, f"abacore: the settings are not saved to {name}: {why}")
        answer(session, prompt_of(session, window), "no")
        check(session.wait_exit(program) == 0, f"{label}: exit code after No")
        after = os.lstat(name)
        check((after.st_ino, after.st_mode, after.st_size) == (before.st_ino, before.st_mode, before.st_size),
              f"{label}: the settings file was replaced")
        check(os.listdir(folder) == ["settings.ini"], f"{label}: files beside it: {os.listdir(folder)}")
        os.remove(name)


def case_frozen_save(session):
    """Yes while the emulation thread is frozen (it cannot stop within the 4 s wait): the state
    is not thrown away: the error names the file and why, the window stays, nothing is written;
    thawed, the calculator runs on, and Yes saves."""
    program, window = start_firmware(session)
    frozen = Frozen(program.pid, keep=("gmain", "gdbus"))
    try:
        answer(session, prompt_of(session, window), "yes")
        expect_output(session, program, "The calculator state could not be saved to "
                                        f"{session.path('state.bin')}: the calculator did not "
                                        "stop within 4 seconds.")
        error = dialog_of(session, window)
        session.screenshot(error, "error")
        check(program.poll() is None, "the program ended")
        check(not os.path.exists(session.path("state.bin")), "a state file was written")
    finally:
        frozen.thaw()
    session.key(error, "Return")
    session.wait_gone(error)
    before = view_of(session, window, "thawed", 1).read_lcd(GREY_GREEN)
    session.key(window, "Return")
    view = settled(session, window, "runs-on", unlike=before)
    found = variables(save_and_read(session, program, window, view, GREY_GREEN, "thawed"))
    check(found["last"] == 9, f"the calculator did not run on: {found}")


SCREENS = {"scale_colours": "1280x1024", "single_copy": "1280x1024", "states": "1024x1400",
           "fitting_scales": "1920x1080"}

def menu_picture(menu):
    """The one 128 x 64 picture of the LCD in a screenshot of the menu (a slot's, grey-green):
    True = lit, found by its panel colour; None when there is none."""
    lit, dark = GREY_GREEN
    at = [(x, y) for y in range(menu.height) for x in range(menu.width)
          if menu.pixel(x, y) == dark]
    if not at:
        return None
    left, top = min(x for x, _ in at), min(y for _, y in at)

    def whole(x0, y0):  # every pixel of the block in one of the two colours
        return all(menu.pixel(x0 + c, y0 + r) in (lit, dark) for r in range(64) for c in range(128))

    # A first row or column with no dark pixel lies one before them.
    corners = [(left - dx, top - dy) for dy in (0, 1) for dx in (0, 1)]
    found = [corner for corner in corners if whole(*corner)]
    check(len(found) == 1, f"no single 128 x 64 picture near {(left, top)}: {found}")
    x0, y0 = found[0]
    return [[menu.pixel(x0 + c, y0 + r) == lit for c in range(128)] for r in range(64)]


def case_states(session):
    """Saved states, rewinding and the resets: Ctrl+Shift+1 saves to slot 1 in the data folder
    (a 32800-byte state file and its side file; the menu shows the slot's LCD), a key changes
    the calculator, Ctrl+Alt+1
    brings back the saved picture; Ctrl+R held goes back to before a later key, and the
    calculator goes on when it is let go; Reset calculator... with saving first writes
    Before-reset.bin and shows the power-on screen, without saving writes nothing; Restart
    shows it too."""
    # --scale 1: a screen tall enough for the whole menu
    program, window, power_on, saved, slot = start_with_slot_one(session, "--scale", "1")
    check(os.path.getsize(slot) == STATE_SIZE, "slot 1 is not a state file")
    session.key(window, "F10")
    check(menu_picture(session.screenshot(popup_of(session), "menu-slots")) == saved,
          "the menu's picture of slot 1 is not the saved LCD")
    session.key(window, "Escape")
    session.key(window, "4")
    changed = settled(session, window, "changed", unlike=saved).read_lcd(GREY_GREEN)
    session.key(window, "ctrl+alt+1")
    loaded = settled(session, window, "loaded", unlike=changed).read_lcd(GREY_GREEN)
    check(loaded == saved, "the loaded slot does not show the saved picture")

    time.sleep(1.5)  # steps of the history with the loaded picture
    session.key(window, "4")
    later = settled(session, window, "later", unlike=loaded).read_lcd(GREY_GREEN)
    session.key_down(window, "ctrl")
    session.key_down(window, "r")
    time.sleep(1.5)
    session.key_up("r")
    session.key_up("ctrl")
    rewound = settled(session, window, "rewound", unlike=later).read_lcd(GREY_GREEN)
    check(rewound == saved, "Ctrl+R did not go back to the picture before the key")
    session.key(window, "Return")
    settled(session, window, "after-rewind", unlike=rewound)

    before_reset = session.path("data", "abacore", "Before-reset.bin")
    menu_choice(session, window, "u")
    dialog = session.wait_window(PROMPT_RE, timeout=10)
    session.screenshot(dialog, "reset-dialog")
    session.key(dialog, "alt+s")
    wait_for("the state saved before the reset", lambda: os.path.exists(before_reset), 10)
    reset = settled(session, window, "reset-saved", lit=True).read_lcd(GREY_GREEN)
    check(reset == power_on, "the reset does not show the power-on screen")
    stamp = os.path.getmtime(before_reset)
    session.key(window, "Return")
    settled(session, window, "before-plain-reset", unlike=reset)
    menu_choice(session, window, "u")
    dialog = session.wait_window(PROMPT_RE, timeout=10)
    session.key(dialog, "alt+r")
    session.wait_gone(dialog)
    reset = settled(session, window, "reset-plain", lit=True).read_lcd(GREY_GREEN)
    check(reset == power_on, "the plain reset does not show the power-on screen")
    check(os.path.getmtime(before_reset) == stamp, "the plain reset saved the state")

    session.key(window, "Return")
    settled(session, window, "before-restart", unlike=reset)
    menu_choice(session, window, "p")  # Restart (memory kept)
    restarted = settled(session, window, "restarted", lit=True).read_lcd(GREY_GREEN)
    check(restarted == power_on, "Restart does not show the power-on screen")
    check(program.poll() is None, "the program ended")


CASES = {
    "window": case_window,
    "states": case_states,
    "illegal_recovery": case_illegal_recovery,
    "recent": case_recent,
    "unusable_settings": case_unusable_settings,
    "scale_colours": case_scale_colours,
    "pc_keys": case_pc_keys,
    "save": case_save,
    "failed_save": case_failed_save,
    "no_rom": case_no_rom,
    "single_copy": case_single_copy,
    "illegal_opcode": case_illegal_opcode,
    "menu": case_menu,
    "open_with": case_open_with,
    "open_first": case_open_first,
    "fitting_scales": case_fitting_scales,
    "no_session_bus": case_no_session_bus,
    "frozen_save": case_frozen_save,
    "command_line": case_command_line,
    "link_send": case_link_send,
    "link_receive": case_link_receive,
    "link_failures": case_link_failures,
    "link_receive_kept": case_link_receive_kept,
    "capture_save": case_capture_save,
    "capture_copy": case_capture_copy,
    "capture_gif": case_capture_gif,
    "debugger": case_debugger,
    "hardware_timing": case_hardware_timing,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["case"])
    parser.add_argument("name")
    parser.add_argument("--work", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--firmware", required=True)
    parser.add_argument("--skin", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    args.firmware = os.path.abspath(args.firmware)
    check(args.name in CASES, f"unknown case {args.name}")
    KEY_RECTS.extend(read_key_table(args.source))
    session = Session(args, args.name, SCREENS.get(args.name, "1024x768"))
    try:
        session.skin = Skin(args.skin)
        CASES[args.name](session)
    except Exception as failure:  # a Failure, or a fault of the driver: the logs help either way
        log("FAILED:", failure if isinstance(failure, Failure) else repr(failure))
        for program in session.programs:
            log(f"--- {program.log_name}:\n{session.output(program)}")
        if not isinstance(failure, Failure):
            raise
        return 1
    finally:
        session.close()
    log("passed:", args.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
