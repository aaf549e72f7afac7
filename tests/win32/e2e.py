#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""End-to-end tests of abacore.exe in a real window: Wine on a private Xvfb display, driven by
xdotool, looked at with ImageMagick screenshots and with window_probe.exe (a Windows tool that
reports titles, classes, styles, owners and message texts from the window system).

    e2e.py prepare --work DIR                 prepares the Wine prefix that the cases copy
    e2e.py case NAME --work DIR --exe EXE --probe PROBE [--firmware ROM]

Every case runs in its own copy of the prefix, on its own display, in its own folder
DIR/cases/NAME; its screenshots go to DIR/screenshots/NAME-*.png. Every wait is bounded.
"""

import argparse
import glob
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

CAPTION = "Abacore 1.0"
CAPTION_RE = r"^Abacore 1\.0$"
PROMPT_RE = r"^Abacore$"
STATE_SIZE = 32800
ROM_SIZE = 131072

# The skin picture, which is the client area at scale 1, and the client coordinates of a few
# keys at scale 1: (left, top, right, bottom). At scale s every picture pixel is an s x s block.
SKIN_SIZE = (231, 463)
KEY_STAT = (50, 252, 92, 271)
KEY_ENTER = (181, 427, 223, 446)
LCD_ORIGIN = (19, 13)
LCD_SIZE = (192, 128)


# ---- test images ------------------------------------------------------------------------------

def rom_image(program, version=b"10.0"):
    """A 128 KB ROM image: program is a list of (address, bytes); the version mark at 0x328A."""
    image = bytearray(ROM_SIZE)
    for address, code in program:
        image[address:address + len(code)] = code
    image[0x328A:0x328E] = version
    return bytes(image)


# Cold start (PC 0): fills LCD rows 0-31 white and rows 32-63 black, then loops with interrupts
# disabled. Resume entry 0x0200 (reached only from a state file): fills the left half of every
# row white and the right half black, then loops.
COLD_FILL = bytes([
    0xF3,              # 0000 DI
    0x31, 0x00, 0xF0,  # 0001 LD SP,F000
    0x21, 0x00, 0xFC,  # 0004 LD HL,FC00
    0x06, 0x00,        # 0007 LD B,0
    0x36, 0xFF, 0x23,  # 0009 LD (HL),FF / INC HL
    0x36, 0xFF, 0x23,  # 000C LD (HL),FF / INC HL
    0x10, 0xF8,        # 000F DJNZ 0009       (512 bytes: rows 0-31)
    0x06, 0x00,        # 0011 LD B,0
    0x36, 0x00, 0x23,  # 0013 LD (HL),0 / INC HL
    0x36, 0x00, 0x23,  # 0016 LD (HL),0 / INC HL
    0x10, 0xF8,        # 0019 DJNZ 0013       (rows 32-63)
    0x18, 0xFE,        # 001B JR 001B
])
RESUME_ENTRY = 0x0200
RESUME_FILL = bytes([
    0xF3,              # 0200 DI
    0x21, 0x00, 0xFC,  # 0201 LD HL,FC00
    0x0E, 0x40,        # 0204 LD C,64
    0x06, 0x08,        # 0206 LD B,8
    0x36, 0xFF, 0x23,  # 0208 LD (HL),FF / INC HL
    0x10, 0xFB,        # 020B DJNZ 0208
    0x06, 0x08,        # 020D LD B,8
    0x36, 0x00, 0x23,  # 020F LD (HL),0 / INC HL
    0x10, 0xFB,        # 0212 DJNZ 020F
    0x0D,              # 0214 DEC C
    0x20, 0xEF,        # 0215 JR NZ,0206
    0x18, 0xFE,        # 0217 JR 0217
])
RESUME_END = 0x0219
# An ED 00 (not a Z80 instruction) at 0x1234, reached from the cold start.
ILLEGAL_PROGRAM = [(0x0000, bytes([0xC3, 0x34, 0x12])), (0x1234, bytes([0xED, 0x00]))]
ILLEGAL_REPORT = "Illegal Z80 opcode at PC 0x1236"

FILL_ROM = [(0x0000, COLD_FILL), (RESUME_ENTRY, RESUME_FILL)]


def state_image(pc, sp=0xF000):
    """A state file: zero RAM, registers zero but PC and SP, the cold latches (LCD on)."""
    registers = bytearray(26)
    struct.pack_into("<HH", registers, 12, pc, sp)
    return bytes(0x8000) + bytes(registers) + bytes([0x00, 0x00, 0x0F, 0x01, 0x00, 0x0B])


def state_pc(data):
    return struct.unpack_from("<H", data, 0x8000 + 12)[0]


# ---- screenshots ------------------------------------------------------------------------------

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


# ---- the session: prefix, display, program ----------------------------------------------------

def wine_env(prefix, display=None):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    if display is not None:
        env["DISPLAY"] = display
    else:
        env.pop("DISPLAY", None)
    return env


def prepare(work):
    template = os.path.join(work, "prefix-template")
    if os.path.exists(os.path.join(template, "system.reg")):
        log("prefix ready:", template)
        return
    shutil.rmtree(template, ignore_errors=True)
    os.makedirs(work, exist_ok=True)
    env = wine_env(template)
    subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=240,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    check(os.path.exists(os.path.join(template, "system.reg")), "wineboot made no prefix")
    log("prefix prepared:", template)


class Session:
    def __init__(self, args, name, screen="1024x768", dpi=96):
        self.args = args
        self.screen = screen
        self.dpi = dpi
        self.name = name
        self.folder = os.path.join(args.work, "cases", name)
        self.shots = os.path.join(args.work, "screenshots")
        self.programs = []
        self.xvfb = None
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        os.makedirs(self.shots, exist_ok=True)
        for old in os.listdir(self.shots):
            if old.startswith(name + "-"):
                os.remove(os.path.join(self.shots, old))
        self.prefix = os.path.join(self.folder, "prefix")
        self.env = None
        try:
            self.copy_prefix()
            if dpi != 96:
                self.set_dpi(dpi)
            self.start_display()
            self.env = wine_env(self.prefix, self.display)
            self.warm_up()
        except BaseException:
            self.close()
            raise

    def warm_up(self):
        # Start the prefix's wineserver and desktop with the probe first: a probe that starts
        # together with the first program now and then hangs in Wine's start-up.
        started = time.monotonic()
        self.report()
        log(f"display {self.display}, Wine started in {time.monotonic() - started:.1f} s")

    def copy_prefix(self):
        template = os.path.join(self.args.work, "prefix-template")
        check(os.path.exists(os.path.join(template, "system.reg")),
              f"no prepared prefix in {template}: run 'e2e.py prepare' first")
        # Hard links share the large, never written DLL copies; the registry files, which Wine
        # does rewrite, become private copies.
        subprocess.run(["cp", "-al", template, self.prefix], check=True, timeout=120)
        for name in os.listdir(template):
            if name.endswith(".reg"):
                target = os.path.join(self.prefix, name)
                os.remove(target)
                shutil.copy2(os.path.join(template, name), target)

    def set_dpi(self, dpi):
        """The prefix's DPI, in both places that Wine reads it from, before anything runs."""
        env = wine_env(self.prefix)
        for key in (r"HKCU\Control Panel\Desktop",
                    r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"):
            subprocess.run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                            "/d", str(dpi), "/f"], env=env, check=True, timeout=60,
                           capture_output=True)
        subprocess.run(["wineserver", "-w"], env=env, timeout=60)

    def start_display(self):
        self.xvfb, self.display = start_xvfb(self.screen)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    # -- programs

    def start(self, *options):
        """Starts abacore.exe in the case folder with the given command-line options."""
        program = subprocess.Popen(["wine", self.args.exe, *options], cwd=self.folder,
                                   env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        self.programs.append(program)
        return program

    def wait_exit(self, program, timeout=20):
        try:
            return program.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"abacore.exe did not end within {timeout} s")

    def xdotool(self, *arguments, timeout=20):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=timeout)

    def search(self, pattern):
        result = self.xdotool("search", "--onlyvisible", "--name", pattern)
        return [int(w) for w in result.stdout.split()]

    def wait_window(self, pattern, timeout=30, other_than=()):
        def find():
            found = [w for w in self.search(pattern) if w not in other_than]
            return found[0] if found else None
        return wait_for(f"a window named {pattern}", find, timeout)

    def window_size(self, window):
        text = self.xdotool("getwindowgeometry", str(window)).stdout
        match = re.search(r"Geometry: (\d+)x(\d+)", text)
        check(match, f"no geometry for window {window}: {text!r}")
        return int(match.group(1)), int(match.group(2))

    def window_position(self, window):
        """The screen point of the X window's top left corner (the client origin)."""
        text = self.xdotool("getwindowgeometry", str(window)).stdout
        match = re.search(r"Position: (-?\d+),(-?\d+)", text)
        check(match, f"no position for window {window}: {text!r}")
        return int(match.group(1)), int(match.group(2))

    def key(self, window, *keys):
        self.xdotool("key", "--window", str(window), *keys)

    def mouse(self, window, x, y, action):
        self.xdotool("mousemove", "--window", str(window), str(x), str(y))
        time.sleep(0.1)
        self.xdotool(action, "1")

    def click(self, window, x, y, hold=0.15):
        self.mouse(window, x, y, "mousedown")
        time.sleep(hold)
        self.xdotool("mouseup", "1")

    def screenshot(self, window, label):
        path = os.path.join(self.shots, f"{self.name}-{label}.png")
        subprocess.run(["import", "-window", str(window), path], env=self.env, check=True,
                       timeout=30, capture_output=True)
        return Picture(path)

    def request_close(self):
        subprocess.run(["wine", "taskkill", "/IM", "abacore.exe"], env=self.env, timeout=30,
                       capture_output=True)

    def close_to_prompt(self):
        """Sends WM_CLOSE (retrying: a close now and then gets lost) and returns the prompt."""
        for _ in range(4):
            self.request_close()
            try:
                return self.wait_window(PROMPT_RE, timeout=6)
            except Failure:
                pass
        raise Failure("no save prompt after four close requests")

    def close_without_prompt(self, program):
        for _ in range(4):
            self.request_close()
            try:
                return program.wait(timeout=6)
            except subprocess.TimeoutExpired:
                check(not self.search(PROMPT_RE), "a save prompt appeared")
        raise Failure("abacore.exe did not end after four close requests")

    # -- the probe

    def report(self):
        for attempt in range(3):
            try:
                result = subprocess.run(["wine", self.args.probe, "report"], env=self.env,
                                        timeout=10, capture_output=True, encoding="latin-1")
                break
            except subprocess.TimeoutExpired:
                log(f"window_probe did not answer within 10 s (attempt {attempt + 1})")
        else:
            raise Failure("window_probe did not answer three times")
        system, windows = {}, []
        for line in result.stdout.splitlines():
            fields = line.rstrip("\r").split("\t")
            if fields[0] == "system":
                system = dict(f.split("=", 1) for f in fields[1:])
            elif fields[0].startswith("window="):
                entry = {"children": []}
                for f in fields:
                    key, value = f.split("=", 1)
                    if key == "child":
                        entry["children"].append(value)
                    else:
                        entry[key] = value
                windows.append(entry)
        check(system, f"window_probe gave no report: {result.stdout!r} {result.stderr!r}")
        return system, windows

    def find_reported(self, windows, **conditions):
        return [w for w in windows if all(w.get(k) == v for k, v in conditions.items())]

    def message_box(self, text_fragment, timeout=20):
        """Waits for a dialog captioned "Abacore 1.0" whose texts hold text_fragment."""
        # First for the X window: a probe run while the program is still starting up now and
        # then hangs in Wine.
        self.wait_window(CAPTION_RE, timeout)

        def find():
            _, windows = self.report()
            for w in self.find_reported(windows, **{"class": "#32770", "title": CAPTION}):
                if any(text_fragment in child for child in w["children"]):
                    return w
            return None
        return wait_for(f"a message box saying {text_fragment!r}", find, timeout, interval=0.5)

    def close(self):
        for program in self.programs:
            if program.poll() is None:
                try:
                    os.killpg(program.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        if self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30, capture_output=True)
        for program in self.programs:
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
        # The prefix copy is large in names, not in bytes; drop it after a run.
        shutil.rmtree(self.prefix, ignore_errors=True)


def colour(text):
    return tuple(int(v) for v in text.split(","))


# ---- checks shared by the cases ---------------------------------------------------------------

def lcd_column(dx, scale):
    """The LCD column that display-area column dx shows: 128 columns over 192 * scale."""
    return dx * 128 // (LCD_SIZE[0] * scale)


def lcd_row(dy, scale):
    return dy * 64 // (LCD_SIZE[1] * scale)


def expect_lcd(picture, lit, what, scale=1):
    """Checks every pixel of the display area against lit(column, row) of the 128 x 64 LCD.
    At scale 1 each LCD row is two window rows, and the 128 columns spread over 192 with every
    second column repeated (window column dx shows LCD column dx * 2 // 3); at scale s the
    display area is s times as large and each LCD pixel 3s/2 x 2s on average (at 2, 3 x 4).
    Lit is white."""
    x0, y0 = LCD_ORIGIN[0] * scale, LCD_ORIGIN[1] * scale
    width, height = LCD_SIZE[0] * scale, LCD_SIZE[1] * scale
    columns = [lcd_column(dx, scale) for dx in range(width)]
    wrong = [(dx, dy) for dy in range(height) for dx in range(width)
             if picture.pixel(x0 + dx, y0 + dy) !=
             (WHITE if lit(columns[dx], lcd_row(dy, scale)) else BLACK)]
    if wrong:
        dx, dy = wrong[0]
        raise Failure(f"{what}: {len(wrong)} display pixels wrong, the first at window "
                      f"({x0 + dx},{y0 + dy}), LCD ({columns[dx]},{lcd_row(dy, scale)}) "
                      f"(see {picture.path})")


def expect_block(picture, x, y, expected, what, scale):
    """The scale x scale block of picture pixel (x, y) is all of one colour."""
    for by in range(scale):
        for bx in range(scale):
            picture.expect(x * scale + bx, y * scale + by, expected, what)


def edge_colours(system, etched):
    """Colours of the outer top and outer bottom line that DrawEdge draws with BF_RECT."""
    if etched:  # EDGE_ETCHED: sunken outer
        return colour(system["shadow"]), colour(system["highlight"])
    return colour(system["light"]), colour(system["darkshadow"])  # EDGE_RAISED


def expect_edge(picture, system, rect, etched, what, scale=1):
    """The outer line of the key's edge, each of its pixels a scale x scale block."""
    left, top, right, bottom = rect
    upper, lower = edge_colours(system, etched)
    middle = (left + right) // 2
    expect_block(picture, middle, top, upper, f"{what}: top edge", scale)
    expect_block(picture, left, (top + bottom) // 2, upper, f"{what}: left edge", scale)
    expect_block(picture, middle, bottom - 1, lower, f"{what}: bottom edge", scale)
    expect_block(picture, right - 1, (top + bottom) // 2, lower, f"{what}: right edge", scale)


def main_window_entry(session):
    system, windows = session.report()
    mains = session.find_reported(windows, **{"class": "AbacoreCalculator"})
    check(len(mains) == 1, f"expected one window of class AbacoreCalculator, found {len(mains)}")
    return system, mains[0]


def start_running(session, *options):
    program = session.start(*options)
    window = session.wait_window(CAPTION_RE)
    time.sleep(1.0)
    return program, window


def expect_client_size(session, window, main, size):
    client = tuple(int(v) for v in main["client"].split(","))
    check(client == size, f"client area {client[0]} x {client[1]}, expected {size[0]} x {size[1]}")
    check(session.window_size(window) == client,
          f"X window {session.window_size(window)} is not the client area {client}")


def expect_centred(main, work):
    """Centred in the work area as if four rows higher than it is, clamped at 0."""
    x, y, width, height = (int(v) for v in main["outer"].split(","))
    expected = (max(0, int((work[2] - width) / 2)), max(0, int((work[3] - height - 4) / 2)))
    check((x, y) == expected,
          f"window at ({x},{y}), {width} x {height}, expected at {expected} on work area {work}")


# What the save prompt must show, each text within its control.
PROMPT_TEXTS = {"Yes", "No", "Cancel", "About", "This program was written by", "the Abacore team",
                "Save calculator state?"}


def expect_prompt_texts_fit(session, dpi):
    """Measures the open prompt's texts in its font (window_probe texts): each is as wide as
    its control at most (a static text that is wider wraps and loses its last words), a button
    or the group box's title with room beside it."""
    result = subprocess.run(["wine", session.args.probe, "texts", session.args.exe, "106",
                             "Abacore"], env=session.env, timeout=30, capture_output=True,
                            encoding="latin-1")
    lines = [line.rstrip("\r").split("\t") for line in result.stdout.splitlines() if line.strip()]
    check(lines and lines[0][0].startswith("dialog="),
          f"window_probe texts: {result.stdout!r} {result.stderr!r}")
    header = dict(f.split("=", 1) for f in lines[0])
    check(header["dpi"] == str(dpi), f"the prompt's DPI is {header['dpi']}, expected {dpi}")
    seen = set()
    for fields in lines[1:]:
        entry = dict(f.split("=", 1) for f in fields)
        text, style = entry["text"], int(entry["style"], 16)
        client = [int(v) for v in entry["client"].split(",")]
        extent = [int(v) for v in entry["extent"].split(",")]
        # Room a button's frame and focus rectangle, and the group box's frame, take.
        margin = 0 if entry["child"] == "Static" else 16 if style & 0xF == 7 else 8
        check(extent[0] + margin <= client[0] and extent[1] <= client[1],
              f"{text!r} measures {extent[0]} x {extent[1]} in {header['face']}, its control "
              f"{client[0]} x {client[1]} (room beside it: {margin}) at {dpi} DPI")
        seen.add(text)
    check(seen == PROMPT_TEXTS, f"the prompt's texts: {sorted(seen)}")
    log(f"prompt texts fit at {dpi} DPI in {header['face']}, {header['height']} pixels high")


# ---- the cases --------------------------------------------------------------------------------

# The skin's face below its last row of keys: at scale 1 the window used to end 5 rows short.
SKIN_FACE_POINTS = [(2, 150), (228, 300), (100, 250), (30, 453), (115, 462), (0, 462), (230, 462)]


def expect_skin(picture, system, scale=1):
    """The skin's face, two keys' colours and three keys' edges, at the scale."""
    face = colour(system["face"])
    for point in SKIN_FACE_POINTS:
        expect_block(picture, *point, face, "skin face in the 3-D face colour", scale)
    for point in [(10, 196), (45, 208)]:
        expect_block(picture, *point, (191, 127, 63), "the 2nd key's orange", scale)
    for point in [(10, 226), (45, 238)]:
        expect_block(picture, *point, (63, 63, 191), "the ALPHA key's blue", scale)
    for rect in [KEY_STAT, KEY_ENTER, (7, 161, 49, 180)]:
        expect_edge(picture, system, rect, etched=False, what=f"key {rect} at rest", scale=scale)


def case_window(session):
    """Title, class, styles, size, position; the skin's face; the LCD's geometry; key edges."""
    session.write("fill.rom", rom_image(FILL_ROM))
    program, window = start_running(session, "/rom:fill.rom", "/ram:none.bin")
    system, main = main_window_entry(session)
    check(main["title"] == CAPTION, f"title {main['title']!r}")
    style = int(main["style"], 16)
    WS_VISIBLE, WS_CLIPSIBLINGS = 0x10000000, 0x04000000
    check(style & ~(WS_VISIBLE | WS_CLIPSIBLINGS) == 0x00CA0000,
          f"style 0x{style:08x}: expected WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX only "
          "(no sizing frame, no maximise box)")
    # WS_EX_ACCEPTFILES (files may be dropped on it), and the frame's WS_EX_WINDOWEDGE.
    check(int(main["exstyle"], 16) & ~0x100 == 0x10, f"extended style {main['exstyle']}")
    check(main["dpi"] == "96", f"the window's DPI is {main['dpi']}")
    # The client area is the skin, whole: the outer size comes from the frame and caption.
    expect_client_size(session, window, main, SKIN_SIZE)
    # Wine's fixed frame is 3 pixels on either side and its caption 19 rows at 96 DPI (the
    # window used to be 237 x 483, which cut the skin's last 5 rows).
    _, _, width, height = (int(v) for v in main["outer"].split(","))
    check((width, height) == (237, 488), f"outer size {width} x {height}, expected 237 x 488")
    expect_centred(main, [int(v) for v in system["workarea"].split(",")])

    picture = session.screenshot(window, "running")
    expect_skin(picture, system)
    expect_lcd(picture, lambda c, r: r < 32, "cold start fills rows 0-31")

    left, top, right, bottom = KEY_STAT
    session.mouse(window, (left + right) // 2, (top + bottom) // 2, "mousedown")
    time.sleep(0.5)
    pressed = session.screenshot(window, "key-pressed")
    expect_edge(pressed, system, KEY_STAT, etched=True, what="held key")
    expect_edge(pressed, system, KEY_ENTER, etched=False, what="other key while one is held")
    session.xdotool("mouseup", "1")
    time.sleep(0.5)
    released = session.screenshot(window, "key-released")
    expect_edge(released, system, KEY_STAT, etched=False, what="released key")

    # Dragging off a held key releases it; coming back does not press it again.
    session.mouse(window, (left + right) // 2, (top + bottom) // 2, "mousedown")
    time.sleep(0.3)
    for x, y in [(100, 280), (70, 262)]:
        session.xdotool("mousemove", "--window", str(window), str(x), str(y))
        time.sleep(0.3)
    dragged = session.screenshot(window, "key-dragged-off-and-back")
    expect_edge(dragged, system, KEY_STAT, etched=False, what="key dragged off and back")
    session.xdotool("mouseup", "1")

    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


def case_small_screen(session):
    """On a work area narrower than the window, the window's left edge is at x = 0."""
    session.write("fill.rom", rom_image(FILL_ROM))
    program, window = start_running(session, "/rom:fill.rom", "/ram:none.bin")
    system, main = main_window_entry(session)
    check(system["workarea"] == "0,0,230,600", f"work area {system['workarea']}")
    check(main["outer"].startswith("0,"), f"window at {main['outer']}, expected its left edge at 0")
    expect_centred(main, [0, 0, 230, 600])
    expect_client_size(session, window, main, SKIN_SIZE)
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


def case_save_yes_no(session):
    """A state file resumes; Yes writes 32800 bytes that resume again; No leaves the file."""
    session.write("fill.rom", rom_image(FILL_ROM))
    session.write("state.bin", state_image(RESUME_ENTRY))
    program, window = start_running(session, "/ROM:fill.rom", "/Ram:state.bin")
    left_half = lambda c, r: c < 64  # noqa: E731
    expect_lcd(session.screenshot(window, "resumed"), left_half, "resumed from the state file")

    prompt = session.close_to_prompt()
    _, windows = session.report()
    entry = session.find_reported(windows, title="Abacore")
    check(entry and "Static:Save calculator state?" in entry[0]["children"],
          f"the prompt's texts: {entry[0]['children'] if entry else None}")
    _, main = main_window_entry(session)
    check(entry[0]["owner"] == main["window"], "the prompt is not owned by the main window")
    # Dialog position (0, 0): Wine puts the prompt's client area on the owner's client origin.
    check(entry[0]["origin"] == main["origin"],
          f"the prompt's client area at {entry[0]['origin']} is not at the main window's "
          f"client origin {main['origin']}")
    session.screenshot(prompt, "prompt")
    expect_prompt_texts_fit(session, 96)
    # What killed saves left: the save removes its own kind that nothing wrote for ten minutes,
    # and leaves a new one and any other file alone.
    stale = {".abacore-0badc0de": 3600, ".abacore-00fe55e1": 0, ".abacore-notours1": 3600}
    for name, age in stale.items():
        session.write(name, bytes(STATE_SIZE))
        os.utime(session.path(name), (time.time() - age, time.time() - age))
    session.key(prompt, "Return")  # Yes
    check(session.wait_exit(program) == 0, "exit code after Yes")
    saved = session.read("state.bin")
    check(len(saved) == STATE_SIZE, f"saved state has {len(saved)} bytes")
    left = sorted(n for n in os.listdir(session.folder) if n != "prefix")
    check(left == [".abacore-00fe55e1", ".abacore-notours1", "fill.rom", "state.bin"],
          f"files in the case folder after the save: {left}")
    check(RESUME_ENTRY <= state_pc(saved) < RESUME_END,
          f"saved PC 0x{state_pc(saved):04x} is not in the resumed program's loop")
    lcd = saved[0x7C00:0x8000]
    check(lcd == bytes([0xFF] * 8 + [0] * 8) * 64, "saved display memory is not the left half")

    program, window = start_running(session, "/rom:fill.rom", "/ram:state.bin")
    expect_lcd(session.screenshot(window, "resumed-again"), left_half, "resumed from the save")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")
    check(session.read("state.bin") == saved, "No changed the state file")


def case_failed_save(session):
    """A save into a missing folder is reported, and a new emulation thread runs on from the
    stopped state: a click still reaches the firmware; the next close asks again."""
    target = "Z:\\nonexistent\\dir\\x.bin"
    program, window = start_firmware(session, target)
    prompt = session.close_to_prompt()
    session.key(prompt, "Return")  # Yes
    # The wording is the program's own; it must name the file.
    box = session.message_box(target)
    check(any("saved" in child for child in box["children"]), f"error texts {box['children']}")
    _, main = main_window_entry(session)
    check(box["owner"] == main["window"], "the save error is not owned by the main window")
    check(program.poll() is None, "the program ended after a failed save")
    error_window = session.wait_window(CAPTION_RE, other_than=(window,))
    session.screenshot(error_window, "error")
    session.key(error_window, "Return")
    wait_for("the error box to go", lambda: session.search(CAPTION_RE) == [window], 10)
    time.sleep(1.0)
    check(program.poll() is None, "the program ended after the error was dismissed")
    before = read_lcd(session.screenshot(window, "after-error"))
    click_key(session, window, KEY_ENTER)
    check(read_lcd(session.screenshot(window, "enter-after-error")) != before,
          "the calculator does not run after the failed save")
    prompt = session.close_to_prompt()   # asks again
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


def case_frozen_save(session):
    """Yes while the emulation thread is frozen by ptrace (it cannot stop within the 4 s wait):
    the box, owned by the window, names the file and why; nothing is written and the window
    stays; thawed, the calculator runs on, and Yes saves."""
    program, window = start_firmware(session)
    with open(f"/proc/{program.pid}/comm") as f:
        check(f.read().strip() == "abacore.exe", f"process {program.pid} is not abacore.exe")
    frozen = Frozen(program.pid)
    try:
        prompt = session.close_to_prompt()
        session.key(prompt, "Return")  # Yes
        box = session.message_box("did not stop within 4 seconds", timeout=30)
        check(any("state.bin" in child for child in box["children"]),
              f"error texts {box['children']}")
        _, main = main_window_entry(session)
        check(box["owner"] == main["window"], "the box is not owned by the main window")
        check(program.poll() is None, "the program ended")
        check(not os.path.exists(session.path("state.bin")), "a state file was written")
    finally:
        frozen.thaw()
    error_window = session.wait_window(CAPTION_RE, other_than=(window,))
    session.screenshot(error_window, "error")
    session.key(error_window, "Return")
    wait_for("the error box to go", lambda: session.search(CAPTION_RE) == [window], 10)
    time.sleep(1.0)
    before = read_lcd(session.screenshot(window, "thawed"))
    click_key(session, window, KEY_ENTER)
    check(read_lcd(session.screenshot(window, "runs-on")) != before,
          "the calculator does not run on after the thaw")
    prompt = session.close_to_prompt()
    session.key(prompt, "Return")  # Yes
    check(session.wait_exit(program) == 0, "exit code after Yes")
    check(len(session.read("state.bin")) == STATE_SIZE, "Yes did not save")


def case_save_over_rom(session):
    """The ROM image given as the state file: it is not loaded (it is not 32800 bytes long): a
    warning owned by the opened window names it, and the calculator starts afresh. Yes does not
    replace it either: the error names it, the calculator runs on, and the file stays byte for
    byte."""
    rom = rom_image(FILL_ROM)
    session.write("fill.rom", rom)
    program = session.start("/rom:fill.rom", "/ram:fill.rom")
    box = session.message_box("is not a calculator state file")
    check(any('"fill.rom" is not a calculator state file: it has 131072 bytes, a state file 32800.'
              in child and "The calculator starts afresh" in child for child in box["children"]),
          f"the warning's texts: {box['children']}")
    _, main = main_window_entry(session)
    check(box["owner"] == main["window"], "the warning is not owned by the main window")
    candidates = sorted(session.search(CAPTION_RE), key=lambda w: session.window_size(w)[1])
    check(len(candidates) == 2, f"windows captioned {CAPTION}: {candidates}")
    box_window, window = candidates
    session.screenshot(box_window, "warning")
    session.key(box_window, "Return")
    wait_for("the warning to go", lambda: session.search(CAPTION_RE) == [window], 10)
    time.sleep(1.0)
    expect_lcd(session.screenshot(window, "running"), lambda c, r: r < 32, "the cold start of fill.rom")
    prompt = session.close_to_prompt()
    session.key(prompt, "Return")  # Yes
    box = session.message_box("fill.rom is not a calculator state file; it was left as it is")
    check(any("could not be saved to fill.rom: " in child for child in box["children"]),
          f"error texts {box['children']}")
    check(program.poll() is None, "the program ended after the refused save")
    check(session.read("fill.rom") == rom, "the ROM image changed")
    error_window = session.wait_window(CAPTION_RE, other_than=(window,))
    session.screenshot(error_window, "error")
    session.key(error_window, "Return")
    wait_for("the error box to go", lambda: session.search(CAPTION_RE) == [window], 10)
    prompt = session.close_to_prompt()   # asks again
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")
    check(session.read("fill.rom") == rom, "the ROM image changed")
    left = sorted(n for n in os.listdir(session.folder) if n != "prefix")
    check(left == ["fill.rom"], f"files in the case folder: {left}")


def rom_failure(session, options, text):
    program = session.start(*options)
    box = session.message_box(text)
    check(any(c.endswith(":" + text) for c in box["children"]), f"message texts {box['children']}")
    _, main = main_window_entry(session)
    check(box["owner"] == main["window"], "the ROM message is not owned by the main window")
    box_window = session.wait_window(CAPTION_RE)
    session.screenshot(box_window, "message")
    session.key(box_window, "Return")
    # The box goes; the main window opens after it.
    window = session.wait_window(CAPTION_RE, other_than=(box_window,))
    check(session.search(CAPTION_RE) == [window], "the message box is still open")
    time.sleep(1.0)
    system, _ = main_window_entry(session)
    picture = session.screenshot(window, "skin-only")
    # The skin's own display area: black, with its white block at the top left.
    picture.expect(23, 20, WHITE, "the skin's white block in the display area")
    picture.expect(200, 100, BLACK, "the skin's black display area")
    picture.expect(2, 150, colour(system["face"]), "skin face")
    session.mouse(window, 100, 350, "mousedown")  # key edges still work
    time.sleep(0.5)
    expect_edge(session.screenshot(window, "skin-only-key"), system, (94, 340, 136, 359),
                etched=True, what="key held with the ROM failed")
    session.xdotool("mouseup", "1")
    check(session.close_without_prompt(program) == 0, "exit code")
    check(not os.path.exists(session.path("Ti85stat.bin")), "a state file was written")


def case_no_rom(session):
    """No ROM file under the default name: the message, then the skin alone."""
    rom_failure(session, (), "Loading romfile failed.")


def case_wrong_version(session):
    session.write("old.rom", rom_image(FILL_ROM, version=b"9.00"))
    rom_failure(session, ("/rom:old.rom",), "Wrong ROM version. Version 10.0 needed.")


def case_illegal_opcode(session):
    """The report names the address; no prompt; the state file stays as it was."""
    session.write("illegal.rom", rom_image(ILLEGAL_PROGRAM))
    before = state_image(0x0000)
    session.write("state.bin", before)
    program = session.start("/rom:illegal.rom", "/ram:state.bin")
    box = session.message_box(ILLEGAL_REPORT)
    check(any(c.endswith(":" + ILLEGAL_REPORT) for c in box["children"]),
          f"report texts {box['children']}")
    check(box["owner"] == "00000000", f"the report has an owner ({box['owner']})")
    check(not session.search(PROMPT_RE), "a save prompt appeared")
    # The report is the smaller of the two windows captioned "Abacore 1.0".
    candidates = sorted(session.search(CAPTION_RE), key=lambda w: session.window_size(w)[1])
    check(len(candidates) == 2, f"windows captioned {CAPTION}: {candidates}")
    report_window, window = candidates
    session.screenshot(report_window, "report")
    session.screenshot(window, "main")
    session.key(report_window, "Return")
    offer = session.wait_window(PROMPT_RE, timeout=10)  # Reset calculator, Load state..., Close
    session.screenshot(offer, "offer")
    session.key(offer, "Return")  # Close, the default
    check(session.wait_exit(program) == 0, "exit code after the report")
    check(session.read("state.bin") == before, "the state file changed")


def start_with_slot_one(session):
    """Starts the firmware, presses ENTER and saves quick slot 1 with Ctrl+Shift+1. Returns the
    program, its window, the power-on LCD, the LCD saved and the slot's file name."""
    program, window = start_firmware(session)
    power_on = read_lcd(session.screenshot(window, "power-on"))
    focus(session, window)
    session.xdotool("key", "Return")
    time.sleep(1.0)
    saved = read_lcd(session.screenshot(window, "saved"))
    check(saved != power_on, "Return did not change the LCD")
    slot = session.path("Slot1.bin")
    session.xdotool("key", "ctrl+shift+1")
    wait_for("slot 1 written", lambda: os.path.exists(slot + ".snapshot"), 10)
    return program, window, power_on, saved, slot


def case_illegal_recovery(session):
    """After the illegal opcode's report the offer: Reset calculator starts the firmware afresh
    (its power-on screen), the program running on; after the next one Load state... brings back
    a quick slot's picture."""
    program, window, power_on, saved, slot = start_with_slot_one(session)

    def lcd_now(label):  # None while a dialog's remains still cover the LCD
        try:
            return read_lcd(session.screenshot(window, label))
        except Failure:
            return None

    def offer_after_illegal_opcode(label):
        focus(session, window)
        session.xdotool("key", "F5")
        session.message_box("Illegal Z80 opcode at PC 0x2002")
        report = [w for w in session.search(CAPTION_RE) if w != window]
        check(len(report) == 1, f"the report's window: {report}")
        session.key(report[0], "Return")
        offer = session.wait_window(PROMPT_RE, timeout=10)
        session.screenshot(offer, label)
        return offer

    session.key(offer_after_illegal_opcode("offer-reset"), "alt+r")
    wait_for("the power-on screen after Reset calculator",
             lambda: lcd_now("reset") == power_on, 10, interval=0.5)
    check(program.poll() is None, "the program ended")

    session.key(offer_after_illegal_opcode("offer-load"), "alt+l")
    open_dialog(session, "Load state", [windows_path(slot)])
    wait_for("the saved picture after Load state...",
             lambda: lcd_now("loaded") == saved, 10, interval=0.5)
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


def case_single_copy(session):
    """A second start brings the first window (or its open prompt) to the front and ends 0."""
    session.write("fill.rom", rom_image(FILL_ROM))
    first, window = start_running(session, "/rom:fill.rom", "/ram:none.bin")
    subprocess.run(["wine", session.args.probe, "minimize"], env=session.env, timeout=30)
    time.sleep(0.5)
    _, main = main_window_entry(session)
    check(main["iconic"] == "1", "the probe could not minimise the window")
    second = session.start("/rom:missing.rom")
    check(session.wait_exit(second) == 0, "the second copy's exit code")
    time.sleep(0.5)
    system, main = main_window_entry(session)
    check(main["iconic"] == "0", "the first window was not restored")
    check(system["foreground"] == main["window"], "the first window is not in front")
    check(first.poll() is None, "the first copy ended")

    prompt = session.close_to_prompt()
    third = session.start()
    check(session.wait_exit(third) == 0, "the third copy's exit code")
    time.sleep(0.5)
    system, windows = session.report()
    prompts = session.find_reported(windows, title="Abacore")
    check(prompts and system["foreground"] == prompts[0]["window"],
          "the open save prompt is not in front")
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(first) == 0, "exit code after No")


def case_two_starts(session):
    """Two starts 0.1 s apart, before either has a window: one copy runs, with one window; the
    other ends with 0."""
    session.write("fill.rom", rom_image(FILL_ROM))
    options = ("/rom:fill.rom", "/ram:state.bin")
    first = session.start(*options)
    time.sleep(0.1)
    second = session.start(*options)
    ended = wait_for("one of the two copies to end",
                     lambda: [p for p in (first, second) if p.poll() is not None], 20, 0.05)
    check(len(ended) == 1, "both copies ended")
    check(ended[0].returncode == 0, f"the copy that ended gave {ended[0].returncode}")
    running = second if ended[0] is first else first
    window = session.wait_window(CAPTION_RE)
    time.sleep(1.0)
    check(running.poll() is None, "the running copy ended")
    check(session.search(CAPTION_RE) == [window],
          f"windows captioned {CAPTION}: {session.search(CAPTION_RE)}")
    main_window_entry(session)  # exactly one window of the class
    prompt = session.close_to_prompt()
    session.key(prompt, "Return")  # Yes
    check(session.wait_exit(running) == 0, "exit code after Yes")
    check(len(session.read("state.bin")) == STATE_SIZE, "no state file of 32800 bytes")


# The notices of a /rom: and a /ram: value of 260 characters or more (the box shows each line
# feed as a blank).
ROM_NAME_NOTICE = ("The ROM file name given with /rom: is too long (260 characters or more). "
                   "The ROM image is read from Ti85rom.bin instead.")
STATE_NAME_NOTICE = ("The state file name given with /ram: is too long (260 characters or more). "
                     "The calculator state is read from and saved to Ti85stat.bin instead.")


def yellow_count(picture):
    """Pixels of the warning icon's yellow."""
    count = 0
    for y in range(picture.height):
        for x in range(picture.width):
            r, g, b = picture.pixel(x, y)
            count += r > 200 and g > 160 and b < 100
    return count


def case_name_too_long(session):
    """Names of 260 characters or more: a warning box, owned by the opened window, says which
    files are used instead; they are."""
    session.write("Ti85rom.bin", rom_image(FILL_ROM))
    program = session.start("/rom:" + "r" * 300 + ".rom", "/ram:" + "s" * 259 + "x")
    box = session.message_box("too long")
    check("Static:" + ROM_NAME_NOTICE + "  " + STATE_NAME_NOTICE in box["children"],
          f"the notice's texts: {box['children']}")
    _, main = main_window_entry(session)
    check(box["owner"] == main["window"], "the notice is not owned by the main window")
    check(main["visible"] == "1", "the main window is not open behind the notice")
    candidates = sorted(session.search(CAPTION_RE), key=lambda w: session.window_size(w)[1])
    check(len(candidates) == 2, f"windows captioned {CAPTION}: {candidates}")
    box_window, window = candidates
    check(yellow_count(session.screenshot(box_window, "notice")) > 20,
          "the notice shows no warning icon (no yellow)")
    session.key(box_window, "Return")
    wait_for("the notice to go", lambda: session.search(CAPTION_RE) == [window], 10)
    time.sleep(1.0)
    expect_lcd(session.screenshot(window, "running"), lambda c, r: r < 32,
               "the cold start of Ti85rom.bin")
    prompt = session.close_to_prompt()
    session.key(prompt, "Return")  # Yes
    check(session.wait_exit(program) == 0, "exit code after Yes")
    check(len(session.read("Ti85stat.bin")) == STATE_SIZE, "Ti85stat.bin was not saved")


def case_end_session(session):
    """Log-off or shutdown (wineboot --end-session) asks to save: Cancel refuses the end of
    the session and the calculator runs on; Yes saves and lets it end."""
    session.write("fill.rom", rom_image(FILL_ROM))
    program, window = start_running(session, "/rom:fill.rom", "/ram:state.bin")

    def end_session(answer):
        ending = subprocess.Popen(["wineboot", "--end-session"], env=session.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            prompt = session.wait_window(PROMPT_RE, timeout=15)
            session.key(prompt, answer)
            return ending.wait(timeout=20)
        finally:
            if ending.poll() is None:
                ending.kill()

    check(end_session("Escape") != 0, "Cancel did not refuse the end of the session")
    time.sleep(1.0)
    check(program.poll() is None and session.search(CAPTION_RE) == [window],
          "the calculator did not run on after Cancel")
    check(not os.path.exists(session.path("state.bin")), "Cancel wrote the state file")
    check(end_session("Return") == 0, "Yes did not let the session end")
    check(session.wait_exit(program) == 0, "exit code after Yes")
    check(len(session.read("state.bin")) == STATE_SIZE, "no state file of 32800 bytes")


# ---- with the test firmware (tests/firmware) ---------------------------------------------------

KEY_UP = (161, 185, 202, 204)
KEY_EXIT = (50, 193, 92, 212)
KEY_ON = (7, 427, 49, 446)
V_INTS, V_LAST_KEY, V_ARROWS, V_ON_SEEN = 0, 2, 3, 8


def read_lcd(picture, scale=1):
    """The 128 x 64 LCD as the window shows it (one sample per LCD pixel, the first window
    column and row that show it): rows of booleans. Every display-area pixel must be black or
    white."""
    x0, y0 = LCD_ORIGIN[0] * scale, LCD_ORIGIN[1] * scale
    for y in range(y0, y0 + LCD_SIZE[1] * scale):
        for x in range(x0, x0 + LCD_SIZE[0] * scale):
            check(picture.pixel(x, y) in (WHITE, BLACK),
                  f"display pixel ({x},{y}) is {picture.pixel(x, y)}, neither white nor black")
    return [[picture.pixel(x0 + (3 * c * scale + 1) // 2, y0 + 2 * r * scale) == WHITE
             for c in range(128)] for r in range(64)]


def lcd_of_memory(memory):
    return [[bool(memory[16 * r + c // 8] & (0x80 >> (c % 8))) for c in range(128)]
            for r in range(64)]


def lit_count(lcd):
    return sum(sum(row) for row in lcd)


def centre(rect, scale=1):
    """The key's centre in client coordinates at the scale."""
    return (rect[0] + rect[2]) // 2 * scale, (rect[1] + rect[3]) // 2 * scale


def start_firmware(session, state="state.bin", scale=1):
    check(session.args.firmware, "no test firmware given (--firmware)")
    shutil.copy(session.args.firmware, session.path("abacore-test.rom"))
    program, window = start_running(session, "/rom:abacore-test.rom", "/ram:" + state)
    # Power-on: the firmware waits for the ON key of the cold start, then draws its screen.
    wait_for("the firmware's first screen",
             lambda: lit_count(read_lcd(session.screenshot(window, "power-on"), scale)), 20)
    return program, window


def click_key(session, window, rect, settle=1.0):
    session.click(window, *centre(rect))
    time.sleep(settle)


def variables(state):
    return {"ints": struct.unpack_from("<H", state, V_INTS)[0], "last": state[V_LAST_KEY],
            "arrows": struct.unpack_from("<H", state, V_ARROWS)[0], "on": state[V_ON_SEEN]}


def save_and_read(session, program, window, label, scale=1, at_prompt=None):
    """Answers Yes to the close (after at_prompt(), if given) and returns the saved state; the
    window's last picture must equal the saved display memory (the calculator sleeps on its
    HALT meanwhile)."""
    shown = session.screenshot(window, label)
    read_lcd(shown, scale)
    prompt = session.close_to_prompt()
    if at_prompt:
        at_prompt()
    session.key(prompt, "Return")
    check(session.wait_exit(program) == 0, "exit code after Yes")
    state = session.read("state.bin")
    check(len(state) == STATE_SIZE, f"saved state has {len(state)} bytes")
    memory = lcd_of_memory(state[0x7C00:0x8000])
    expect_lcd(shown, lambda c, r: memory[r][c], "the window against the saved display memory",
               scale)
    return state


def case_keys(session):
    """Clicks reach the firmware; EXIT turns the LCD off, ON (its interrupt sequence) on again;
    Cancel keeps the calculator running."""
    program, window = start_firmware(session)
    system, _ = main_window_entry(session)
    first = read_lcd(session.screenshot(window, "before-enter"))
    click_key(session, window, KEY_ENTER)
    after_enter = read_lcd(session.screenshot(window, "enter"))
    check(after_enter != first, "a click on ENTER did not change the LCD")

    click_key(session, window, KEY_EXIT)
    check(lit_count(read_lcd(session.screenshot(window, "lcd-off"))) == 0,
          "EXIT did not switch the LCD off")
    session.mouse(window, *centre(KEY_ENTER), "mousedown")  # LCD off: only the edge
    time.sleep(0.5)
    held = session.screenshot(window, "lcd-off-key")
    expect_edge(held, system, KEY_ENTER, etched=True, what="key held with the LCD off")
    session.xdotool("mouseup", "1")
    click_key(session, window, KEY_ON)
    check(lit_count(read_lcd(session.screenshot(window, "lcd-on-again"))) > 0,
          "ON did not switch the LCD on again")

    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "Tab", "space")  # the Cancel button (Esc in end_session)
    wait_for("the prompt to go", lambda: not session.search(PROMPT_RE), 10)
    before = read_lcd(session.screenshot(window, "after-cancel"))
    click_key(session, window, KEY_ENTER)
    check(read_lcd(session.screenshot(window, "enter-after-cancel")) != before,
          "the calculator does not run on after Cancel")

    found = variables(save_and_read(session, program, window, "before-save"))
    # ENTER, EXIT, the eight interrupts of the ON sequence, ENTER; the click with the LCD off
    # delivers nothing.
    check(found["ints"] == 11, f"interrupts taken: {found}")
    check(found["last"] == 9 and found["arrows"] == 0, f"keys seen: {found}")
    check(found["on"] >= 1, f"the ON key was not seen on port 3: {found}")


def case_key_repeat(session):
    """A held arrow key: delivered on the first tick, not on the next seven, then on every tick;
    each tick an interrupt. However fast the ticks come, interrupts - arrow deliveries = 7."""
    program, window = start_firmware(session)
    system, _ = main_window_entry(session)
    session.mouse(window, *centre(KEY_UP), "mousedown")
    time.sleep(3.0)
    held = session.screenshot(window, "repeating")
    expect_edge(held, system, KEY_UP, etched=True, what="held arrow key")
    session.xdotool("mouseup", "1")
    time.sleep(1.0)
    found = variables(save_and_read(session, program, window, "after-repeat"))
    check(found["last"] == 4, f"last key: {found}")
    check(found["arrows"] >= 20, f"too few repeats after a 3 s hold: {found}")
    check(found["ints"] - found["arrows"] == 7, f"interrupts and arrow deliveries: {found}")


def expect_no_deliveries(session, window, label, seconds=2.0):
    """The firmware's screen (its key, interrupt count and timeline) stays as it is."""
    time.sleep(0.5)  # a tick under way
    before = read_lcd(session.screenshot(window, label + "-1"))
    time.sleep(seconds)
    after = read_lcd(session.screenshot(window, label + "-2"))
    check(after == before, f"{label}: the firmware still took interrupts after the release")


def case_key_released_outside(session):
    """A held arrow dragged out of the window and released there (over the desktop, at client
    points left of and above the window): no delivery afterwards."""
    program, window = start_firmware(session)
    system, _ = main_window_entry(session)
    session.mouse(window, *centre(KEY_UP), "mousedown")
    time.sleep(1.5)
    x, y = session.window_position(window)
    for dx, dy in [(-30, 195), (-60, -40)]:
        session.xdotool("mousemove", str(x + dx), str(y + dy))
        time.sleep(0.3)
    session.xdotool("mouseup", "1")
    expect_no_deliveries(session, window, "released-outside")
    expect_edge(session.screenshot(window, "edge"), system, KEY_UP, etched=False,
                what="arrow key released outside")
    found = variables(save_and_read(session, program, window, "before-save"))
    check(found["last"] == 4 and found["arrows"] >= 10, f"keys seen: {found}")
    check(found["ints"] - found["arrows"] == 7, f"interrupts and arrow deliveries: {found}")


def case_key_held_into_prompt(session):
    """A held arrow when the save prompt opens (the window loses the focus and the capture):
    released; after Cancel, with the button still down over the key, no delivery."""
    program, window = start_firmware(session)
    system, _ = main_window_entry(session)
    session.mouse(window, *centre(KEY_UP), "mousedown")
    time.sleep(1.5)
    prompt = session.close_to_prompt()
    time.sleep(0.5)
    session.key(prompt, "Escape")  # Cancel
    wait_for("the prompt to go", lambda: not session.search(PROMPT_RE), 10)
    expect_no_deliveries(session, window, "after-prompt")
    expect_edge(session.screenshot(window, "edge"), system, KEY_UP, etched=False,
                what="arrow key released by the prompt")
    session.xdotool("mouseup", "1")
    time.sleep(0.5)
    found = variables(save_and_read(session, program, window, "before-save"))
    check(found["last"] == 4 and found["arrows"] >= 10, f"keys seen: {found}")
    check(found["ints"] - found["arrows"] == 7, f"interrupts and arrow deliveries: {found}")


# ---- the scale for the monitor's DPI -----------------------------------------------------------

def case_dpi_192(session):
    """At 192 DPI (the prefix's LogPixels) the client area is the skin at twice its size,
    462 x 926; the skin, the key edges and every LCD pixel are drawn at 2x; a press at twice a
    key's centre reaches that key (the firmware keeps its code); the prompt's texts fit."""
    program, window = start_firmware(session, scale=2)
    system, main = main_window_entry(session)
    check(main["dpi"] == "192", f"the window's DPI is {main['dpi']}: the manifest's DPI "
          "awareness did not take (an unaware program is told 96)")
    expect_client_size(session, window, main, (2 * SKIN_SIZE[0], 2 * SKIN_SIZE[1]))
    expect_centred(main, [int(v) for v in system["workarea"].split(",")])
    expect_skin(session.screenshot(window, "running"), system, scale=2)

    session.mouse(window, *centre(KEY_STAT, 2), "mousedown")
    time.sleep(0.5)
    held = session.screenshot(window, "stat-held")
    expect_edge(held, system, KEY_STAT, etched=True, what="STAT held", scale=2)
    expect_edge(held, system, KEY_ENTER, etched=False, what="ENTER while STAT is held", scale=2)
    session.xdotool("mouseup", "1")
    time.sleep(1.0)
    found = variables(save_and_read(session, program, window, "before-save", scale=2,
                                    at_prompt=lambda: expect_prompt_texts_fit(session, 192)))
    check(found["last"] == 39 and found["ints"] >= 1, f"STAT (code 39) was not delivered: {found}")


def case_dpi_changed(session):
    """WM_DPICHANGED (sent by the probe, as Windows sends it when the window moves to a monitor
    of another DPI) redraws the window at the new scale: at 192 DPI every pixel outside the
    display area is the 96 DPI window's pixel enlarged to 2 x 2, the LCD is drawn at 2x and a
    press at twice a key's centre holds that key; back at 96 DPI the window is as it was."""
    session.write("fill.rom", rom_image(FILL_ROM))
    program, window = start_running(session, "/rom:fill.rom", "/ram:none.bin")
    system, main = main_window_entry(session)
    expect_client_size(session, window, main, SKIN_SIZE)
    first = session.screenshot(window, "scale1")
    expect_lcd(first, lambda c, r: r < 32, "cold start at 96 DPI")

    def dpi_changed(dpi):
        subprocess.run(["wine", session.args.probe, "dpichanged", str(dpi)], env=session.env,
                       check=True, timeout=30, capture_output=True)
        time.sleep(1.0)
        return main_window_entry(session)[1]

    # The frame stays the 96 DPI one, which is narrower than the one the window is sized for:
    # the client area is a little larger than the skin at 2x.
    main = dpi_changed(192)
    client = tuple(int(v) for v in main["client"].split(","))
    check(client[0] >= 2 * SKIN_SIZE[0] and client[1] >= 2 * SKIN_SIZE[1],
          f"client area {client} at scale 2")
    check(session.window_size(window) == client, "the X window is not the client area")
    second = session.screenshot(window, "scale2")
    x0, y0 = 2 * LCD_ORIGIN[0], 2 * LCD_ORIGIN[1]
    wrong = [(x, y) for y in range(2 * SKIN_SIZE[1]) for x in range(2 * SKIN_SIZE[0])
             if not (x0 <= x < x0 + 2 * LCD_SIZE[0] and y0 <= y < y0 + 2 * LCD_SIZE[1])
             and second.pixel(x, y) != first.pixel(x // 2, y // 2)]
    check(not wrong, f"{len(wrong)} pixels at 2x differ from the 1x window's, the first at "
          f"{wrong[0] if wrong else None} (see {second.path})")
    expect_lcd(second, lambda c, r: r < 32, "cold start at 192 DPI", scale=2)
    session.mouse(window, *centre(KEY_ENTER, 2), "mousedown")
    time.sleep(0.5)
    expect_edge(session.screenshot(window, "enter-held"), system, KEY_ENTER, etched=True,
                what="ENTER held at 2x", scale=2)
    session.xdotool("mouseup", "1")
    time.sleep(0.5)

    main = dpi_changed(96)
    expect_client_size(session, window, main, SKIN_SIZE)
    again = session.screenshot(window, "scale1-again")
    check(again.data == first.data, f"back at 96 DPI the window differs (see {again.path})")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


# ---- the command line's --version and the run command ------------------------------------------

def case_version(session):
    """--version writes "Abacore 1.0" to the standard output and ends with 0, opening no
    window, also while a copy runs (which it leaves alone); with no standard output at all it
    shows the line in a message box."""
    def version(**options):
        return subprocess.run(["wine", session.args.exe, "--version"], env=session.env,
                              cwd=session.folder, capture_output=True, text=True, timeout=30,
                              **options)
    result = version()
    check(result.returncode == 0 and result.stdout.strip() == "Abacore 1.0",
          f"--version gave {result.returncode} and {result.stdout!r}")
    check(not session.search(CAPTION_RE), "--version opened a window")

    session.write("fill.rom", rom_image(FILL_ROM))
    program, window = start_running(session, "/rom:fill.rom", "/ram:none.bin")
    result = version()
    check(result.returncode == 0 and result.stdout.strip() == "Abacore 1.0",
          f"--version beside a running copy gave {result.returncode} and {result.stdout!r}")
    check(session.search(CAPTION_RE) == [window], "--version beside a running copy opened a window")
    check(program.poll() is None, "the running copy ended")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")

    boxed = subprocess.Popen(["wine", session.args.exe, "--version"], env=session.env,
                             cwd=session.folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True,
                             preexec_fn=lambda: os.close(1))
    session.programs.append(boxed)
    box = session.message_box("Abacore 1.0")
    check("Static:Abacore 1.0" in box["children"], f"the version box's texts: {box['children']}")
    session.key(session.wait_window(CAPTION_RE), "Return")
    check(session.wait_exit(boxed) == 0, "exit code after the version box")


def case_run_script_demo(session):
    """tools/run-windows.sh run in a folder without Ti85rom.bin, with no /rom:, says that it
    starts the demo firmware, and which Wine prefix it uses, and starts it: the firmware's
    screen appears, its ROM image and state file are in the demo folder and nothing is left in
    the current one. Without a display it says that xvfb-run shows no window and names the
    headless runner. With a ROM image remembered from Open ROM... it starts the program without
    the demo, and the program runs that image."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    script = os.path.join(root, "tools", "run-windows.sh")
    here, demo = session.path("here"), session.path("demo")
    os.makedirs(here)
    env = dict(session.env)
    env.update(ABACORE_BUILD_DIR=os.path.dirname(os.path.dirname(os.path.dirname(session.args.exe))),
               ABACORE_NATIVE_BUILD_DIR=os.path.dirname(os.path.dirname(os.path.dirname(
                   session.args.firmware))),
               ABACORE_DEMO_DIR=demo)

    without = dict(env)
    without.pop("DISPLAY")
    result = subprocess.run(["bash", script], cwd=here, env=without, capture_output=True,
                            text=True, timeout=60)
    check(result.returncode == 1 and "xvfb-run" in result.stderr and
          "shows no window" in result.stderr and "abacore-headless" in result.stderr,
          f"without a display: {result.returncode} {result.stderr!r}")

    output = session.path("run-windows.log")
    started = time.monotonic()
    with open(output, "w") as log_file:
        program = subprocess.Popen(["bash", script], cwd=here, env=env, stdout=log_file,
                                   stderr=subprocess.STDOUT, start_new_session=True)
    session.programs.append(program)
    window = session.wait_window(CAPTION_RE, timeout=120)
    wait_for("the firmware's first screen",
             lambda: lit_count(read_lcd(session.screenshot(window, "power-on"))), 20)
    log(f"the demo's screen appeared {time.monotonic() - started:.1f} s after the start")
    with open(output) as f:
        said = f.read()
    for expected in ["starting the demo firmware", demo,
                     f"Wine prefix: {session.prefix} (from WINEPREFIX)"]:
        check(expected in said, f"the run command did not say {expected!r}: {said!r}")
    check(os.path.exists(os.path.join(demo, "abacore-test.rom")), "no ROM image in the demo folder")
    prompt = session.close_to_prompt()
    session.key(prompt, "Return")  # Yes
    check(session.wait_exit(program) == 0, "exit code after Yes")
    state = os.path.join(demo, "demo-state.bin")
    check(os.path.exists(state) and os.path.getsize(state) == STATE_SIZE,
          "no state file of 32800 bytes in the demo folder")
    check(os.listdir(here) == [], f"files left in the current folder: {os.listdir(here)}")

    # A ROM image chosen with Open ROM... before: the program takes it, not the demo.
    session.write("fill.rom", rom_image(FILL_ROM))
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Abacore", "/v", "RomFile", "/t", "REG_SZ",
                    "/d", windows_path(session.path("fill.rom")), "/f"], env=session.env, check=True,
                   timeout=60, capture_output=True)
    # The server writes its registry out when it ends: the run command reads it from the file.
    subprocess.run(["wineserver", "-k"], env=session.env, timeout=60, capture_output=True)
    output = session.path("run-windows-remembered.log")
    with open(output, "w") as log_file:
        program = subprocess.Popen(["bash", script, "/ram:none.bin"], cwd=here, env=env,
                                   stdout=log_file, stderr=subprocess.STDOUT, start_new_session=True)
    session.programs.append(program)
    window = session.wait_window(CAPTION_RE, timeout=120)
    time.sleep(1.5)
    expect_lcd(session.screenshot(window, "remembered-rom"), lambda c, r: r < 32,
               "the ROM image remembered from Open ROM...")
    with open(output) as f:
        said = f.read()
    check("chosen last with Open ROM..." in said and "starting the demo" not in said,
          f"the run command with a remembered ROM image: {said!r}")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


# ---- the PC keyboard, the system menu and screen capture -----------------------------------

KEY_ALPHA = (7, 223, 49, 242)
KEY_DOWN = (161, 226, 202, 245)
VK_UP = 0x26
RECORDING_RE = r"^Abacore 1\.0 - REC$"
PNG_RE = r"^abacore-\d{8}-\d{6}\.png$"


def windows_path(path):
    """The Linux path as Wine's drive Z: names it."""
    return "Z:" + path.replace("/", "\\")


def private_pictures(session):
    """The prefix's Pictures folder (a link to the user's home) pointed at the case's own
    folder, so that nothing is written outside the case; returns that folder."""
    folder = session.path("Pictures")
    os.makedirs(folder, exist_ok=True)
    links = glob.glob(os.path.join(session.prefix, "drive_c", "users", "*", "Pictures"))
    check(links, "the prefix has no users\\*\\Pictures folder")
    for link in links:
        if os.path.islink(link) or os.path.isdir(link):
            if os.path.islink(link):
                os.remove(link)
            else:
                shutil.rmtree(link)
            os.symlink(folder, link)
    return folder


def focus(session, window):
    session.xdotool("windowfocus", str(window))
    time.sleep(0.5)


def probe_menu(session):
    """The main window's system menu, read by window_probe inside the program: a list of
    entries (dicts with id, text, separator, checked, grayed, submenu, sub)."""
    result = subprocess.run(["wine", session.args.probe, "menu"], env=session.env, timeout=30,
                            capture_output=True, encoding="latin-1")
    check(result.returncode == 0, f"window_probe menu gave {result.returncode}: {result.stdout!r}")
    entries = []
    for line in result.stdout.splitlines():
        fields = line.rstrip("\r").split("\t")
        if fields[0] not in ("item", "subitem"):
            continue
        entry = dict(f.split("=", 1) for f in fields[1:])
        entry["sub"] = fields[0] == "subitem"
        entries.append(entry)
    return entries


def menu_texts(entries, sub=False):
    return [e["text"] for e in entries if e["sub"] == sub and e["separator"] == "0"]


def lcd_of_image(path, scale, what):
    """The 128 x 64 LCD that a picture file shows at the scale (decoded by ImageMagick): every
    pixel black or white and each scale x scale block of one colour."""
    picture = Picture(path)
    check((picture.width, picture.height) == (128 * scale, 64 * scale),
          f"{what}: {picture.width} x {picture.height}, expected {128 * scale} x {64 * scale}")
    lcd = []
    for r in range(64):
        row = []
        for c in range(128):
            first = picture.pixel(c * scale, r * scale)
            check(first in (WHITE, BLACK), f"{what}: pixel ({c * scale},{r * scale}) is {first}")
            for dy in range(scale):
                for dx in range(scale):
                    if picture.pixel(c * scale + dx, r * scale + dy) != first:
                        raise Failure(f"{what}: the block of LCD pixel ({c},{r}) is not of one colour")
            row.append(first == WHITE)
        lcd.append(row)
    return lcd


def gif_frames(session, path, scale):
    """The frames of an animated GIF, coalesced, as LCDs, and their delays in 1/100 s."""
    delays = subprocess.run(["identify", "-format", "%T ", path], check=True, capture_output=True,
                            text=True, timeout=60).stdout.split()
    verbose = subprocess.run(["identify", "-verbose", path], check=True, capture_output=True,
                             text=True, timeout=60).stdout
    check(verbose.count("Iterations: 0") == len(delays), f"{path} does not loop for ever")
    folder = session.path("frames-" + os.path.basename(path))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    subprocess.run(["convert", path, "-coalesce", os.path.join(folder, "frame-%d.png")], check=True,
                   capture_output=True, timeout=120)
    frames = [lcd_of_image(os.path.join(folder, f"frame-{i}.png"), scale, f"frame {i} of {path}")
              for i in range(len(delays))]
    return frames, [int(d) for d in delays]


def choose_in_menu(session, window, *keys):
    """Opens the system menu with Alt+Space and picks an entry by its access keys."""
    focus(session, window)
    session.xdotool("key", "alt+space")
    wait_for("the system menu", lambda: session.find_reported(session.report()[1], **{"class": "#32768"}), 10)
    for key in keys:
        session.xdotool("key", key)
        time.sleep(0.5)


def save_dialog(session, title, path=None):
    """Answers the save dialog captioned title: with the Linux path typed in, or with its
    default name (path None). Returns the name the dialog offered."""
    dialog = session.wait_window("^" + re.escape(title) + "$", timeout=20)
    time.sleep(1.0)
    _, windows = session.report()
    offered = [w for w in session.find_reported(windows, **{"class": "#32770", "title": title})]
    check(offered, f"no dialog {title!r} in the probe's report")
    edits = [c[len("Edit:"):] for c in offered[0]["children"] if c.startswith("Edit:")]
    check(edits, f"the dialog {title!r} has no file name box: {offered[0]['children']}")
    session.xdotool("windowfocus", str(dialog))
    time.sleep(0.3)
    if path is not None:
        # The offered name is selected: typing replaces it (XTEST keys, which carry Shift).
        session.xdotool("type", "--delay", "20", windows_path(path))
        time.sleep(0.3)
    session.xdotool("key", "Return")
    wait_for(f"the dialog {title!r} to go", lambda: not session.search("^" + re.escape(title) + "$"), 15)
    return edits[0]


def fixture_lcd(name):
    """A 128 x 64 P4 picture of tests/firmware/fixtures as the LCD (a clear bit is lit)."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "firmware", "fixtures", name),
              "rb") as f:
        data = f.read()
    check(data.startswith(b"P4\n128 64\n"), f"{name} is not a 128 x 64 P4 picture")
    bits = data[len(b"P4\n128 64\n"):]
    return [[not bits[16 * r + c // 8] & (0x80 >> (c % 8)) for c in range(128)] for r in range(64)]


def case_pc_keys(session):
    """PC keys reach the firmware through the key tracker: Return gives 9; a held Up arrow
    repeats by the tracker's rule, not by Windows' auto-repeat; the key's edge is etched while
    it is held; focus lost to another window releases a held key; Alt alone is ALPHA and opens
    no menu; a keyboard press after a mouse press wins; Alt+Space opens the system menu and
    presses nothing; Alt+F4 still closes."""
    program, window = start_firmware(session)
    system, _ = main_window_entry(session)
    focus(session, window)
    session.xdotool("key", "Return")
    time.sleep(1.0)
    # KEY 9, INT 1 and one bar in the timeline: the headless runner's picture of a click on
    # ENTER after the power-on.
    check(read_lcd(session.screenshot(window, "return")) == fixture_lcd("click_enter.pbm"),
          "Return did not give the firmware key code 9 once")

    # Up held for about two seconds, with Windows' auto-repeat (more WM_KEYDOWN, bit 30 set)
    # posted meanwhile as the system posts it.
    session.xdotool("keydown", "Up")
    time.sleep(0.3)
    expect_edge(session.screenshot(window, "up-held"), system, KEY_UP, etched=True, what="Up held")
    repeats = subprocess.run(["wine", session.args.probe, "repeat", hex(VK_UP), "50", "33"], env=session.env,
                             capture_output=True, timeout=60)
    check(repeats.returncode == 0, f"window_probe repeat gave {repeats.returncode}")
    session.xdotool("keyup", "Up")
    time.sleep(0.5)
    expect_edge(session.screenshot(window, "up-released"), system, KEY_UP, etched=False, what="Up released")

    # Alt alone: ALPHA, and no menu opens.
    before = read_lcd(session.screenshot(window, "before-alt"))
    session.xdotool("key", "alt")
    time.sleep(1.0)
    _, windows = session.report()
    check(not session.find_reported(windows, **{"class": "#32768"}), "Alt opened a menu")
    check(read_lcd(session.screenshot(window, "alt")) != before, "Alt did not reach the firmware")

    # A mouse press on ENTER, then Up from the keyboard: Up wins; the mouse's moves and its
    # release leave the keyboard's key alone.
    session.mouse(window, *centre(KEY_ENTER), "mousedown")
    time.sleep(0.3)
    session.xdotool("keydown", "Up")
    time.sleep(1.0)
    session.xdotool("mousemove", "--window", str(window), "100", "100")
    time.sleep(0.2)
    session.xdotool("mouseup", "1")
    time.sleep(0.3)
    both = session.screenshot(window, "mouse-then-key")
    expect_edge(both, system, KEY_UP, etched=True, what="Up pressed after the mouse's ENTER")
    expect_edge(both, system, KEY_ENTER, etched=False, what="ENTER let go for the later press")
    session.xdotool("keyup", "Up")
    time.sleep(0.5)

    # Down held, then another program's window takes the focus: the key is released.
    focus(session, window)
    session.xdotool("keydown", "Down")
    time.sleep(1.0)
    other = subprocess.Popen(["wine", "notepad"], cwd=session.folder, env=session.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    session.programs.append(other)
    session.wait_window("Notepad", timeout=30)
    expect_no_deliveries(session, window, "focus-lost")
    session.xdotool("keyup", "Down")
    subprocess.run(["wine", "taskkill", "/F", "/IM", "notepad.exe"], env=session.env, capture_output=True,
                   timeout=30)
    wait_for("Notepad to end", lambda: not session.search("Notepad"), 20)
    expect_edge(session.screenshot(window, "down-released"), system, KEY_DOWN, etched=False,
                what="Down released by the focus loss")

    # Alt+Space opens the system menu and presses nothing: the screen stays as it is.
    session.click(window, 100, 60)  # on the LCD, no key: the window is active again
    time.sleep(0.5)
    before = read_lcd(session.screenshot(window, "before-menu"))
    session.xdotool("key", "alt+space")
    wait_for("the system menu", lambda: session.find_reported(session.report()[1], **{"class": "#32768"}), 10)
    session.xdotool("key", "Escape")
    wait_for("the system menu to close",
             lambda: not session.find_reported(session.report()[1], **{"class": "#32768"}), 10)
    time.sleep(0.5)
    check(read_lcd(session.screenshot(window, "after-menu")) == before, "Alt+Space changed the screen")

    # Alt+F4 closes: the save prompt.
    focus(session, window)
    session.xdotool("key", "alt+F4")
    prompt = session.wait_window(PROMPT_RE, timeout=15)
    time.sleep(0.5)
    session.key(prompt, "Return")
    check(session.wait_exit(program) == 0, "exit code after Yes")
    found = variables(session.read("state.bin"))
    # Return, ALPHA (Alt alone; Alt with Space or F4 presses nothing) and the mouse's ENTER,
    # one interrupt each; three arrow holds, each delivered once, then 0 on seven ticks, then
    # on every tick. The last key is the down arrow's (1).
    check(found["last"] == 1, f"last key: {found}")
    check(found["arrows"] >= 20, f"too few repeats: {found}")
    check(found["ints"] - found["arrows"] == 3 + 3 * 7, f"interrupts and arrow deliveries: {found}")


def case_system_menu(session):
    """The system menu holds the capture entries, the picture size (3x at the start, a radio
    choice), Keyboard help and About; Alt+Space and the access keys reach them."""
    session.write("fill.rom", rom_image(FILL_ROM))
    program, window = start_running(session, "/rom:fill.rom", "/ram:none.bin")
    entries = probe_menu(session)
    texts = menu_texts(entries)
    ours = ["Save screensho&t... Ctrl+S", "Cop&y screen Ctrl+C", "Record &GIF... Ctrl+G", "Picture si&ze",
            "&Keyboard help", "A&bout Abacore"]
    check(texts[-len(ours):] == ours, f"the system menu's last entries: {texts}")
    check("&Close Alt+F4" in texts or any(t.startswith("&Close") for t in texts), f"no Close entry: {texts}")
    sizes = picture_sizes(entries)
    check([e["text"] for e in sizes] == [f"&{n}x ({128 * n} x {64 * n})" for n in range(1, 9)],
          f"the picture sizes: {[e['text'] for e in sizes]}")
    check([e["checked"] for e in sizes] == ["0", "0", "1", "0", "0", "0", "0", "0"], "3x is not the choice")
    check("&Open ROM..." in texts and "&Window scale" in texts, f"no Open ROM... or Window scale: {texts}")
    # On a screen of 768 rows only 1x fits (2x is 926 rows high).
    scales = window_scales(entries)
    check([(e["text"], e["checked"], e["grayed"]) for e in scales] ==
          [("&1x", "1", "0"), ("&2x", "0", "1"), ("&3x", "0", "1")], f"the scales: {scales}")

    choose_in_menu(session, window, "z", "5")
    sizes = picture_sizes(probe_menu(session))
    check([e["checked"] for e in sizes] == ["0", "0", "0", "0", "1", "0", "0", "0"], "5x was not chosen")

    choose_in_menu(session, window, "k")
    help_window = session.wait_window("^Abacore keyboard$", timeout=15)
    _, windows = session.report()
    helps = session.find_reported(windows, title="Abacore keyboard")
    text = " ".join(c for c in helps[0]["children"] if c.startswith("Edit:"))
    for row in ["Enter", "ENTER", "F12 or Home", "ON", "A..Z", "the key with that letter in blue above it"]:
        check(row in text, f"the keyboard help lacks {row!r}: {text[:300]!r}")
    session.key(help_window, "Return")
    wait_for("the keyboard help to close", lambda: not session.search("^Abacore keyboard$"), 10)

    choose_in_menu(session, window, "b")
    about = session.wait_window("^About Abacore$", timeout=15)
    _, windows = session.report()
    boxes = session.find_reported(windows, title="About Abacore")
    check(boxes and any("TI-85" in c for c in boxes[0]["children"]), "the About box")
    session.key(about, "Return")
    wait_for("the About box to close", lambda: not session.search("^About Abacore$"), 10)
    check(program.poll() is None, "the program ended")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


def picture_sizes(entries):
    return [e for e in entries if e["sub"] and 0x210 <= int(e["id"], 16) <= 0x280]


def window_scales(entries):
    return [e for e in entries if e["sub"] and 0x310 <= int(e["id"], 16) <= 0x330]


def registry_value(session, name):
    result = subprocess.run(["wine", "reg", "query", r"HKCU\Software\Abacore", "/v", name],
                            env=session.env, capture_output=True, text=True, timeout=30)
    match = re.search(name + r"\s+REG_\w+\s+(.*)", result.stdout)
    return match.group(1).strip() if match else None


def expect_window_at(session, window, system, scale, label):
    """The client area is the skin at the scale; the skin, a held key's edge and every LCD
    pixel are drawn at it (the fill ROM's cold start: rows 0-31 lit)."""
    _, main = main_window_entry(session)
    expect_client_size(session, window, main, (scale * SKIN_SIZE[0], scale * SKIN_SIZE[1]))
    picture = session.screenshot(window, label)
    expect_skin(picture, system, scale=scale)
    expect_lcd(picture, lambda c, r: r < 32, f"the LCD at {scale}x", scale=scale)
    session.mouse(window, *centre(KEY_ENTER, scale), "mousedown")
    time.sleep(0.5)
    expect_edge(session.screenshot(window, label + "-enter-held"), system, KEY_ENTER, etched=True,
                what=f"ENTER held at {scale}x", scale=scale)
    session.xdotool("mouseup", "1")
    time.sleep(0.5)


def case_scale(session):
    """The system menu's Scale: 1x, 2x and 3x of the whole window, every LCD pixel checked at
    each, a press at the scaled centre of a key holds it; the choice is remembered and the next
    start opens at it."""
    session.write("fill.rom", rom_image(FILL_ROM))
    program, window = start_running(session, "/rom:fill.rom", "/ram:none.bin")
    system, _ = main_window_entry(session)
    scales = window_scales(probe_menu(session))
    check([(e["checked"], e["grayed"]) for e in scales] == [("1", "0"), ("0", "0"), ("0", "0")],
          f"the scales on a screen where all fit: {scales}")
    expect_window_at(session, window, system, 1, "1x")
    for scale in (2, 3):
        choose_in_menu(session, window, "w", str(scale))
        time.sleep(1.0)
        expect_window_at(session, window, system, scale, f"{scale}x")
        checked = [e["checked"] for e in window_scales(probe_menu(session))]
        check(checked == ["1" if n == scale else "0" for n in (1, 2, 3)], f"checked: {checked}")
        check(registry_value(session, "Scale") == hex(scale), f"remembered: {registry_value(session, 'Scale')}")
    _, main = main_window_entry(session)
    x, y, width, height = (int(v) for v in main["outer"].split(","))
    work = [int(v) for v in system["workarea"].split(",")]
    check(x >= 0 and y >= 0 and x + width <= work[2] and y + height <= work[3],
          f"the window at 3x ({x},{y} {width} x {height}) reaches out of the work area {work}")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")

    program, window = start_running(session, "/rom:fill.rom", "/ram:none.bin")
    expect_window_at(session, window, system, 3, "3x-next-start")
    choose_in_menu(session, window, "w", "1")
    time.sleep(1.0)
    expect_window_at(session, window, system, 1, "1x-again")
    check(registry_value(session, "Scale") == "0x1", f"remembered: {registry_value(session, 'Scale')}")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


def case_open_rom(session):
    """After "Loading romfile failed." the system menu's Open ROM... starts the calculator: a
    file of the wrong version is refused with the reason, the fill ROM runs and is remembered
    (chosen again while it runs, it is kept for the next start); the next start without /rom:
    takes it."""
    session.write("fill.rom", rom_image(FILL_ROM))
    session.write("old.rom", rom_image(FILL_ROM, version=b"9.00"))
    program = session.start("/ram:none.bin")
    box = session.message_box("Loading romfile failed.")
    check(any(c.endswith(":Loading romfile failed.") for c in box["children"]), f"texts {box['children']}")
    box_window = session.wait_window(CAPTION_RE)
    session.key(box_window, "Return")
    window = session.wait_window(CAPTION_RE, other_than=(box_window,))
    time.sleep(1.0)
    check(any(t == "&Open ROM..." for t in menu_texts(probe_menu(session))), "no Open ROM... entry")

    choose_in_menu(session, window, "o")
    open_dialog(session, "Open ROM image", [windows_path(session.path("old.rom"))])
    texts = outcome_box(session, window, "The ROM image is not changed.")
    check("9.00" in texts or "version" in texts, f"the refusal names no version: {texts!r}")
    picture = session.screenshot(window, "still-skin-only")
    picture.expect(200, 100, BLACK, "the skin's black display area")
    check(registry_value(session, "RomFile") is None, "a refused ROM image was remembered")

    choose_in_menu(session, window, "o")
    open_dialog(session, "Open ROM image", [windows_path(session.path("fill.rom"))])
    time.sleep(1.5)
    picture = session.screenshot(window, "running")
    expect_lcd(picture, lambda c, r: r < 32, "the chosen ROM's cold start fills rows 0-31")
    check(registry_value(session, "RomFile") == windows_path(session.path("fill.rom")),
          f"remembered: {registry_value(session, 'RomFile')!r}")
    # With a calculator running, a ROM image chosen serves from the next start; this one runs on.
    choose_in_menu(session, window, "o")
    open_dialog(session, "Open ROM image", [windows_path(session.path("fill.rom"))])
    texts = outcome_box(session, window, "is remembered as the ROM image")
    check("This calculator runs on." in texts, f"the box: {texts!r}")
    prompt = session.close_to_prompt()  # a calculator runs now: the close asks
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")

    program, window = start_running(session, "/ram:none.bin")
    check(session.search(CAPTION_RE) == [window], "a box at the next start")
    expect_lcd(session.screenshot(window, "next-start"), lambda c, r: r < 32,
               "the remembered ROM at the next start")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


def case_save_screenshot(session):
    """Ctrl+S: the save dialog offers abacore-YYYYMMDD-HHMMSS.png in the Pictures folder; the
    PNG written shows the firmware's display memory at the chosen size (3x at the start, then
    2x from the menu), pixel for pixel; over a read-only file an error box names it and why,
    the file stays, and the calculator runs on."""
    pictures = private_pictures(session)
    program, window = start_firmware(session)
    focus(session, window)
    session.xdotool("key", "Return")
    time.sleep(1.0)

    # Over a read-only file: the dialog asks to replace it, and the save refuses.
    session.write("locked.png", b"old")
    os.chmod(session.path("locked.png"), 0o444)
    session.xdotool("key", "ctrl+s")
    dialog = session.wait_window("^Save screenshot$", timeout=20)
    time.sleep(1.0)
    session.xdotool("windowfocus", str(dialog))
    time.sleep(0.3)
    session.xdotool("type", "--delay", "20", windows_path(session.path("locked.png")))
    session.xdotool("key", "Return")
    wait_for("the question to replace locked.png",
             lambda: [w for w in session.report()[1] if any("already exists" in c for c in w["children"])],
             15, interval=0.5)
    confirm = session.wait_window("^Save screenshot$", timeout=10, other_than=(dialog,))
    session.key(confirm, "Return")  # Yes
    box = session.message_box("could not be saved")
    expected = f"locked.png is read-only; it was left as it is."
    check(any(c.startswith("Static:The screenshot could not be saved to Z:") and c.endswith(expected)
              for c in box["children"]), f"the error: {box['children']}")
    check(session.read("locked.png") == b"old", "the read-only file was changed")
    errors = [w for w in session.search(CAPTION_RE) if w != window]
    session.key(errors[0], "Return")
    wait_for("the error box to go", lambda: session.search(CAPTION_RE) == [window], 10)
    before = read_lcd(session.screenshot(window, "after-error"))
    click_key(session, window, KEY_ENTER)
    check(read_lcd(session.screenshot(window, "runs-on")) != before, "the calculator does not run on")

    focus(session, window)
    session.xdotool("key", "ctrl+s")
    offered = save_dialog(session, "Save screenshot")
    check(re.match(PNG_RE, offered), f"the name offered: {offered!r}")
    wait_for("the screenshot in the Pictures folder", lambda: os.listdir(pictures), 10)
    check(os.listdir(pictures) == [offered], f"the Pictures folder: {os.listdir(pictures)}")

    choose_in_menu(session, window, "z", "2")
    focus(session, window)
    session.xdotool("key", "ctrl+s")
    save_dialog(session, "Save screenshot", session.path("shot.png"))
    wait_for("shot.png", lambda: os.path.exists(session.path("shot.png")), 10)
    check(not [n for n in os.listdir(session.folder) if n.startswith(".abacore-")], "a new file was left behind")

    prompt = session.close_to_prompt()
    session.key(prompt, "Return")  # Yes
    check(session.wait_exit(program) == 0, "exit code after Yes")
    memory = lcd_of_memory(session.read("state.bin")[0x7C00:0x8000])
    check(lit_count(memory) > 0, "the screen is blank")
    check(lcd_of_image(os.path.join(pictures, offered), 3, "the default screenshot") == memory,
          "the screenshot at 3x is not the display memory")
    check(lcd_of_image(session.path("shot.png"), 2, "shot.png") == memory,
          "the screenshot at 2x is not the display memory")


def case_copy_screen(session):
    """Ctrl+C puts the screen on the clipboard as a CF_DIB at the chosen size (3x at the
    start), pixel for pixel the firmware's display memory."""
    program, window = start_firmware(session)
    focus(session, window)
    session.xdotool("key", "Return")
    time.sleep(1.0)
    session.xdotool("key", "ctrl+c")
    time.sleep(1.0)
    result = subprocess.run(["wine", session.args.probe, "clipboard", "clip.bmp"], cwd=session.folder,
                            env=session.env, capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, f"no DIB on the clipboard: {result.returncode} {result.stdout!r}")
    check("width=384\theight=192\tbits=24" in result.stdout, f"the DIB: {result.stdout!r}")
    copied = lcd_of_image(session.path("clip.bmp"), 3, "the clipboard's picture")
    prompt = session.close_to_prompt()
    session.key(prompt, "Return")  # Yes
    check(session.wait_exit(program) == 0, "exit code after Yes")
    memory = lcd_of_memory(session.read("state.bin")[0x7C00:0x8000])
    check(copied == memory, "the clipboard's picture is not the display memory")
    check(lit_count(copied) > 0, "the copied screen is blank")


def case_record_gif(session):
    """Ctrl+G records: "REC" in the title; the GIF's frames are the LCD pictures the window
    showed, in order, each shown for whole 50 ms ticks, looping; Ctrl+G stops and puts the
    file in place. A second recording ends with the window's close and is kept. A folder that
    goes away during a recording: an error box at the stop, no file, the calculator runs on."""
    program, window = start_firmware(session)
    focus(session, window)

    session.xdotool("key", "ctrl+g")
    save_dialog(session, "Record GIF", session.path("run.gif"))
    wait_for("REC in the title", lambda: session.search(RECORDING_RE), 10)
    check(not session.search(CAPTION_RE), "the title still lacks REC")
    seen = [read_lcd(session.screenshot(window, "rec-0"))]
    for i, key in enumerate(["Return", "2", "3", "F1"]):
        focus(session, window)
        session.xdotool("key", key)
        time.sleep(1.0)
        seen.append(read_lcd(session.screenshot(window, f"rec-{i + 1}")))
    check(not os.path.exists(session.path("run.gif")), "run.gif exists before the stop")
    focus(session, window)
    session.xdotool("key", "ctrl+g")
    wait_for("REC to leave the title", lambda: session.search(CAPTION_RE) == [window], 10)
    frames, delays = gif_frames(session, session.path("run.gif"), 3)
    check(len(frames) >= len(seen), f"{len(frames)} frames for {len(seen)} pictures")
    check(all(d > 0 and d % 5 == 0 for d in delays), f"delays not whole ticks: {delays}")
    check(all(a != b for a, b in zip(frames, frames[1:])), "two frames in a row show the same picture")
    at = 0
    for i, picture in enumerate(seen):
        while at < len(frames) and frames[at] != picture:
            at += 1
        check(at < len(frames), f"the window's picture {i} is not among the frames in order")
    check(frames[-1] == seen[-1], "the last frame is not the last picture")
    check(sum(delays) >= 250, f"the frames last {sum(delays) / 100} s, the recording over 4 s")

    # A recording into a folder that goes away: the stop cannot put it in place.
    os.makedirs(session.path("gone"))
    focus(session, window)
    session.xdotool("key", "ctrl+g")
    save_dialog(session, "Record GIF", session.path("gone/lost.gif"))
    wait_for("REC in the title", lambda: session.search(RECORDING_RE), 10)
    shutil.rmtree(session.path("gone"))
    focus(session, window)
    session.xdotool("key", "ctrl+g")
    box = session.message_box("could not be saved")
    check(any("went away" in c for c in box["children"]), f"the error: {box['children']}")
    boxes = [w for w in session.search(CAPTION_RE) if w != window]
    session.key(boxes[0], "Return")
    wait_for("the error box to go", lambda: session.search(CAPTION_RE) == [window], 10)
    check(not os.path.exists(session.path("gone")), "the folder came back")
    before = read_lcd(session.screenshot(window, "after-error"))
    click_key(session, window, KEY_ENTER)
    check(read_lcd(session.screenshot(window, "runs-on")) != before, "the calculator does not run on")

    # Recording when the window closes: the file is finished and kept.
    focus(session, window)
    session.xdotool("key", "ctrl+g")
    save_dialog(session, "Record GIF", session.path("closed.gif"))
    wait_for("REC in the title", lambda: session.search(RECORDING_RE), 10)
    click_key(session, window, KEY_ENTER)
    last = read_lcd(session.screenshot(window, "before-close"))
    prompt = session.close_to_prompt()
    session.key(prompt, "Return")  # Yes
    check(session.wait_exit(program) == 0, "exit code after Yes")
    frames, delays = gif_frames(session, session.path("closed.gif"), 3)
    memory = lcd_of_memory(session.read("state.bin")[0x7C00:0x8000])
    check(frames[-1] == last == memory, "the last frame of closed.gif is not the saved display memory")
    check(not [n for n in os.listdir(session.folder) if n.startswith(".abacore-")], "a new file was left behind")


# ---- the link cable ---------------------------------------------------------------------------

LINK_FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "link", "fixtures")
KEY_F1 = (7, 161, 49, 180)
KEY_F2 = (50, 161, 92, 180)
KEY_F3 = (94, 161, 136, 180)
KEY_F4 = (137, 161, 179, 180)
LINK_STORE = 0x200  # the firmware's receive store, 0x8200 in its RAM
V_LINK_MODE, V_LINK_STATUS, V_LINK_COUNT = 18, 19, 20
STATUS_OK, STATUS_SKIP = 1, 3
TIMELINE_ROW = 48  # the firmware's timeline of interrupts starts in this LCD row
SENDING_RE = r"^Abacore 1\.0 - sending "
RECEIVING_RE = r"^Abacore 1\.0 - receiving"


def link_fixture(name):
    with open(os.path.join(LINK_FIXTURES, name), "rb") as f:
        return f.read()


def copy_fixtures(session, *names):
    for name in names:
        session.write(name, link_fixture(name))


def file_entries(data):
    """The entries of a calculator variable file, read here from the format: (type, name,
    variable data)."""
    check(data[:11] == b"**TI85**\x1a\x0c\x00", "not a calculator file")
    length = struct.unpack_from("<H", data, 53)[0]
    section, at, entries = data[55:55 + length], 0, []
    while at < len(section):
        _, size, kind, name_length = struct.unpack_from("<HHBB", section, at)
        name = section[at + 6:at + 6 + name_length]
        at += 6 + name_length + 2
        entries.append((kind, name, section[at:at + size]))
        at += size
    return entries


def stored_entries(data):
    """What the firmware's receive stores for a variable file: per variable, the header's
    length, the header as the VAR packet carries it (data length, type, name length, name),
    then the data."""
    stored = b""
    for kind, name, body in file_entries(data):
        header = struct.pack("<HBB", len(body), kind, len(name)) + name
        stored += bytes([len(header)]) + header + body
    return stored


def without_comment(data):
    """A calculator file with its comment blanked: received files carry Abacore's own."""
    return data[:11] + bytes(42) + data[53:]


def outcome_box(session, window, fragment, timeout=30):
    """The message box (captioned "Abacore 1.0") holding fragment, over the main window: its
    texts, after it is closed with Return."""
    try:
        box = session.message_box(fragment, timeout)
    except Failure as failure:
        boxes = [w["children"] for w in session.report()[1] if w.get("class") == "#32770"]
        raise Failure(f"{failure}; the boxes open: {boxes}; the title: {title_of(session)!r}")
    texts = " ".join(c for c in box["children"] if c.startswith("Static:"))
    for w in session.search(CAPTION_RE):
        if w != window:
            session.key(w, "Return")
    # Gone from the window system, and from the X display (which Wine may take a second for).
    wait_for("the box to go", lambda: not [w for w in session.report()[1]
                                           if w.get("class") == "#32770" and w.get("title") == CAPTION], 10)
    wait_for("the box's window to go", lambda: not [w for w in session.search(CAPTION_RE) if w != window], 10)
    return texts


def open_dialog(session, title, typed):
    """Answers the open dialog captioned title: each of typed is typed into its file name box
    and entered (a folder opens, a file or a list of quoted names is chosen)."""
    dialog = session.wait_window("^" + re.escape(title) + "$", timeout=20)
    time.sleep(1.0)
    for text in typed:
        session.xdotool("windowfocus", str(dialog))
        time.sleep(0.3)
        session.xdotool("type", "--delay", "20", text)
        time.sleep(0.3)
        session.xdotool("key", "Return")
        time.sleep(1.0)
    wait_for(f"the dialog {title!r} to go", lambda: not session.search("^" + re.escape(title) + "$"), 15)


def title_of(session, window_id=None):
    _, windows = session.report()
    main = session.find_reported(windows, **{"class": "AbacoreCalculator"})
    check(main, "no main window in the report")
    return main[0]["title"]


def wait_title(session, pattern, timeout=15):
    return wait_for(f"a title matching {pattern!r}", lambda: re.search(pattern, title_of(session)), timeout,
                    interval=0.3)


def case_link_send_menu(session):
    """Send file to calculator... in the system menu: two files chosen at once in the open
    dialog, the title says what is being sent while the calculator is not yet receiving; F1 on
    the firmware receives them; one box names each variable sent; the firmware's RAM at 0x8200
    holds them byte for byte, its LCD shows the last one, the title is the caption again."""
    copy_fixtures(session, "prog1.85p", "x.85n")
    program, window = start_firmware(session)
    entries = probe_menu(session)
    texts = menu_texts(entries)
    ours = ["Sen&d file to calculator...", "R&eceive from calculator...", "Cance&l transfer"]
    check(all(t in texts for t in ours), f"the system menu: {texts}")
    cancel = [e for e in entries if e["text"] == "Cance&l transfer"]
    check(cancel[0]["grayed"] == "1", "Cancel transfer is on while nothing is under way")

    choose_in_menu(session, window, "d")
    open_dialog(session, "Send file to calculator",
                [windows_path(session.folder), '"prog1.85p" "x.85n"'])
    title = wait_title(session, SENDING_RE).string
    check(title == "Abacore 1.0 - sending PROG1, waiting for the calculator", f"the title: {title!r}")
    cancel = [e for e in probe_menu(session) if e["text"] == "Cance&l transfer"]
    check(cancel[0]["grayed"] == "0", "Cancel transfer is off while a send waits")
    click_key(session, window, KEY_F1)
    texts = outcome_box(session, window, "Sent X")
    folder = windows_path(session.folder)
    for line in ["Sent to the calculator.", f"Sent PROG1 ({folder}\\prog1.85p).", f"Sent X ({folder}\\x.85n)."]:
        check(line in texts, f"the outcome lacks {line!r}: {texts!r}")
    wait_title(session, CAPTION_RE)
    shown = read_lcd(session.screenshot(window, "received"))
    state = save_and_read(session, program, window, "saved")
    expected = stored_entries(link_fixture("prog1.85p")) + stored_entries(link_fixture("x.85n"))
    check(state[LINK_STORE:LINK_STORE + len(expected)] == expected,
          f"the firmware's RAM at 0x8200: {state[LINK_STORE:LINK_STORE + len(expected)].hex()}, "
          f"expected {expected.hex()}")
    check(state[V_LINK_COUNT] == 2 and state[V_LINK_STATUS] == STATUS_OK,
          f"the firmware's count and status: {state[V_LINK_COUNT]}, {state[V_LINK_STATUS]}")
    check(shown == lcd_of_memory(state[0x7C00:0x8000]), "the window's LCD is not the display memory")


def calculator_file(section):
    """A calculator file around a data section, with a blank comment."""
    return (b"**TI85**\x1a\x0c\x00" + bytes(42) + struct.pack("<H", len(section)) + section +
            struct.pack("<H", sum(section) & 0xFFFF))


# The firmware's built-in backup (F3): parts of 16, 64 and 3 bytes, address 0x8000.
FIRMWARE_BACKUP = calculator_file(
    bytes([0x09, 0x00, 0x10, 0x00, 0x1D, 0x40, 0x00, 0x03, 0x00, 0x00, 0x80]) +
    b"\x10\x00" + b"ABACORE BACKUP 1" +
    b"\x40\x00" + bytes(range(32)) + bytes(range(0xF0, 0x100)) + bytes(0xAA if i % 2 else 0x55 for i in range(16)) +
    b"\x03\x00\x85\x86\x87")


def drop(session, *names):
    """Drops the case folder's files on the main window (window_probe drop)."""
    result = subprocess.run(["wine", session.args.probe, "drop", "100", "100",
                             *[windows_path(session.path(n)) for n in names]],
                            env=session.env, capture_output=True, timeout=30)
    check(result.returncode == 0, f"window_probe drop gave {result.returncode}")


def short_drive(session):
    """Drive R: of the prefix is the case folder: Wine's folder dialog takes no name longer
    than its Folder box shows."""
    os.symlink(session.folder, os.path.join(session.prefix, "dosdevices", "r:"))
    return "R:\\"


def folder_dialog(session, typed=None):
    """Answers Receive from calculator's folder dialog: with the folder typed into its Folder
    box, or with the folder it selected at the start (typed None). Returns the Folder box's
    text as offered."""
    dialog = session.wait_window("^Receive from calculator$", timeout=20)
    time.sleep(1.0)
    _, windows = session.report()
    offered = session.find_reported(windows, **{"class": "#32770", "title": "Receive from calculator"})
    check(offered, "no folder dialog in the probe's report")
    edits = [c[len("Edit:"):] for c in offered[0]["children"] if c.startswith("Edit:")]
    check(edits, f"the folder dialog has no Folder box: {offered[0]['children']}")
    session.xdotool("windowfocus", str(dialog))
    time.sleep(0.3)
    if typed is not None:
        session.xdotool("key", "Tab")
        time.sleep(0.3)
        session.xdotool("key", "End", "shift+Home")
        session.xdotool("type", "--delay", "20", typed)
        time.sleep(0.3)
    session.xdotool("key", "Return")
    wait_for("the folder dialog to go", lambda: not session.search("^Receive from calculator$"), 15)
    return edits[0]


def remembered_folder(session):
    result = subprocess.run(["wine", "reg", "query", r"HKCU\Software\Abacore", "/v", "ReceiveFolder"],
                            env=session.env, capture_output=True, text=True, timeout=30)
    match = re.search(r"ReceiveFolder\s+REG_SZ\s+(.*)", result.stdout)
    return match.group(1).strip() if match else None


def leftovers(folder):
    return [n for n in os.listdir(folder) if n.endswith(".receiving") or n.startswith(".abacore-")]


def case_link_drop(session):
    """Files dropped on the window: a file that is no calculator file alone is refused at once
    with the reason (the window takes no ROM image), and the calculator runs on; dropped with a
    group, the group is sent when F1 receives and one box tells both; the firmware's RAM at
    0x8200 holds the group's variables and its LCD shows the last one, as the headless runner's
    picture of the same transfer (its text lines)."""
    copy_fixtures(session, "group.85g")
    session.write("notes.txt", b"hello, not a calculator file")
    program, window = start_firmware(session)

    drop(session, "notes.txt")
    texts = outcome_box(session, window, "notes.txt")
    folder = windows_path(session.folder)
    for line in ["Nothing was sent to the calculator.",
                 f'{folder}\\notes.txt: not a calculator file (it does not start with "**TI85**"); nothing of it is sent.',
                 "its ROM image is named on the command line (/rom:FILE)", "The calculator keeps running."]:
        check(line in texts, f"the refusal lacks {line!r}: {texts!r}")
    check(title_of(session) == CAPTION, "the title changed for a refused drop")
    before = read_lcd(session.screenshot(window, "refused"))
    click_key(session, window, KEY_ENTER)
    check(read_lcd(session.screenshot(window, "runs-on")) != before, "the calculator does not run on")

    drop(session, "notes.txt", "group.85g")
    title = wait_title(session, SENDING_RE).string
    check(title == "Abacore 1.0 - sending PROG1, waiting for the calculator", f"the title: {title!r}")
    click_key(session, window, KEY_F1)
    texts = outcome_box(session, window, "Sent S1")
    for line in ["Not everything went through.", f"{folder}\\notes.txt: not a calculator file",
                 f"Sent PROG1 ({folder}\\group.85g).", f"Sent X ({folder}\\group.85g).",
                 f"Sent S1 ({folder}\\group.85g)."]:
        check(line in texts, f"the outcome lacks {line!r}: {texts!r}")
    wait_title(session, CAPTION_RE)
    shown = read_lcd(session.screenshot(window, "received"))
    # The text lines; the timeline below them counts this case's other key presses too.
    check(shown[:TIMELINE_ROW] == fixture_lcd("link_received.pbm")[:TIMELINE_ROW],
          "the LCD does not show the firmware's link page for the group")
    state = save_and_read(session, program, window, "saved")
    expected = stored_entries(link_fixture("group.85g"))
    check(state[LINK_STORE:LINK_STORE + len(expected)] == expected,
          f"the firmware's RAM at 0x8200: {state[LINK_STORE:LINK_STORE + len(expected)].hex()}, "
          f"expected {expected.hex()}")
    check(state[V_LINK_COUNT] == 3 and state[V_LINK_STATUS] == STATUS_OK,
          f"the firmware's count and status: {state[V_LINK_COUNT]}, {state[V_LINK_STATUS]}")


def firmware_with_group(session):
    """The test firmware running with the group received (dropped, F1), for F2 to send back."""
    copy_fixtures(session, "group.85g")
    program, window = start_firmware(session)
    drop(session, "group.85g")
    wait_title(session, SENDING_RE)
    click_key(session, window, KEY_F1)
    outcome_box(session, window, "Sent S1")
    return program, window


def case_link_receive(session):
    """Receive from calculator...: a folder typed into the folder dialog is remembered; F2 on
    the firmware sends back the group it received, one file a variable, equal to the files sent
    (the comment aside); the next Receive starts in the remembered folder, and F3's backup
    arrives as the expected file. Nothing half written is left."""
    drive = short_drive(session)
    os.makedirs(session.path("received"))
    program, window = firmware_with_group(session)

    choose_in_menu(session, window, "e")
    folder_dialog(session, drive + "received")
    title = wait_title(session, RECEIVING_RE).string
    check(title == "Abacore 1.0 - receiving, waiting for the calculator", f"the title: {title!r}")
    check(remembered_folder(session) == drive + "received", f"remembered: {remembered_folder(session)!r}")
    click_key(session, window, KEY_F2)
    texts = outcome_box(session, window, "Received S1")
    for line in ["Received from the calculator.", f"Received PROG1 as {drive}received\\PROG1.85p.",
                 f"Received X as {drive}received\\X.85n.", f"Received S1 as {drive}received\\S1.85s."]:
        check(line in texts, f"the outcome lacks {line!r}: {texts!r}")
    wait_title(session, CAPTION_RE)
    received = session.path("received")
    check(sorted(os.listdir(received)) == ["PROG1.85p", "S1.85s", "X.85n"], f"received: {os.listdir(received)}")
    for name, fixture in [("PROG1.85p", "prog1.85p"), ("X.85n", "x.85n")]:
        got = session.read(os.path.join("received", name))
        check(without_comment(got) == without_comment(link_fixture(fixture)), f"{name} differs from {fixture}")
    check(file_entries(session.read("received/S1.85s")) == file_entries(link_fixture("group.85g"))[2:],
          "S1.85s is not the group's string")

    choose_in_menu(session, window, "e")
    offered = folder_dialog(session)
    check(offered == "received", f"the folder dialog did not start in the remembered folder: {offered!r}")
    wait_title(session, RECEIVING_RE)
    click_key(session, window, KEY_F3)
    texts = outcome_box(session, window, "Received backup")
    check(f"Received backup as {drive}received\\backup.85b." in texts, f"the outcome: {texts!r}")
    check(without_comment(session.read("received/backup.85b")) == FIRMWARE_BACKUP,
          "backup.85b is not the firmware's backup")
    check(leftovers(received) == [] and leftovers(session.folder) == [],
          f"files left behind: {leftovers(received)} {leftovers(session.folder)}")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


def calculator_file(entries):
    """A calculator file of (type, name, data) entries, written here from the format."""
    section = b""
    for kind, name, body in entries:
        section += struct.pack("<HHBB", 4 + len(name), len(body), kind, len(name)) + name
        section += struct.pack("<H", len(body)) + body
    return (b"**TI85**\x1a\x0c\x00" + b"Abacore device names".ljust(42, b"\x00") +
            struct.pack("<H", len(section)) + section + struct.pack("<H", sum(section) & 0xFFFF))


def case_link_device_names(session):
    """Variables named after Windows devices (PRN, LPT1, CON, aux, NUL, COM1), sent back by the
    firmware's F2, are written as files of their own (PRN_.85p, ...), not into the device and
    not under a number."""
    names = [b"PRN", b"LPT1", b"CON", b"aux", b"NUL", b"COM1"]
    session.write("devices.85g", calculator_file([(0x12, n, b"\x02\x00" + n[:2]) for n in names]))
    drive = short_drive(session)
    os.makedirs(session.path("received"))
    program, window = start_firmware(session)
    drop(session, "devices.85g")
    wait_title(session, SENDING_RE)
    click_key(session, window, KEY_F1)
    outcome_box(session, window, "Sent COM1")
    choose_in_menu(session, window, "e")
    folder_dialog(session, drive + "received")
    wait_title(session, RECEIVING_RE)
    click_key(session, window, KEY_F2)
    texts = outcome_box(session, window, "Received COM1")
    files = [n.decode() + "_.85p" for n in names]
    for name, file in zip(names, files):
        line = f"Received {name.decode()} as {drive}received\\{file}."
        check(line in texts, f"the outcome lacks {line!r}: {texts!r}")
    received = session.path("received")
    check(sorted(os.listdir(received)) == sorted(files), f"received: {os.listdir(received)}")
    for name, file in zip(names, files):
        check(file_entries(session.read(os.path.join("received", file))) == [(0x12, name, b"\x02\x00" + name[:2])],
              f"{file} is not the variable {name!r}")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


def answer_box(session, window, fragment, key, label, timeout=30):
    """The message box holding fragment (its screenshot labelled): its texts, after key was
    pressed in it."""
    box = session.message_box(fragment, timeout)
    texts = " ".join(c for c in box["children"] if c.startswith("Static:"))
    for w in session.search(CAPTION_RE):
        if w != window:
            session.screenshot(w, label)
            session.key(w, key)
    time.sleep(1.0)
    return texts


def case_link_receive_kept(session):
    """The receive folder removed while the calculator sends: nothing is thrown away. The box
    offers another folder, the same again or discarding; Try Again names the missing folder,
    Cancel asks first (No keeps them), Continue and another folder write them, equal to the
    files sent."""
    drive = short_drive(session)
    os.makedirs(session.path("inbox"))
    os.makedirs(session.path("other"))
    program, window = firmware_with_group(session)

    choose_in_menu(session, window, "e")
    folder_dialog(session, drive + "inbox")
    wait_title(session, RECEIVING_RE)
    shutil.rmtree(session.path("inbox"))
    click_key(session, window, KEY_F2)
    texts = answer_box(session, window, "kept in memory", "t", "kept")  # Try Again
    for line in ["Nothing was received from the calculator.", "Received PROG1 but could not write it",
                 "PROG1, X and S1 are kept in memory, not written yet: choose another folder for them, "
                 f"or try {drive}inbox again.", "Continue: choose another folder."]:
        check(line in texts, f"the box lacks {line!r}: {texts!r}")
    texts = answer_box(session, window, "does not exist", "Escape", "still-missing")  # Cancel
    check(f"The folder {drive}inbox does not exist: nothing is written." in texts, f"the box: {texts!r}")
    texts = answer_box(session, window, "Discard PROG1, X and S1?", "n", "discard")  # No: kept
    check("the calculator still has them" in texts, f"the question: {texts!r}")
    answer_box(session, window, "kept in memory", "Return", "kept-again")  # Continue
    folder_dialog(session, drive + "other")
    texts = outcome_box(session, window, "The received variables are written.")
    for name in ["PROG1.85p", "X.85n", "S1.85s"]:
        check(f"as {drive}other\\{name}." in texts, f"the outcome lacks {name}: {texts!r}")
    other = session.path("other")
    check(sorted(os.listdir(other)) == ["PROG1.85p", "S1.85s", "X.85n"], f"written: {os.listdir(other)}")
    for name, fixture in [("PROG1.85p", "prog1.85p"), ("X.85n", "x.85n")]:
        check(without_comment(session.read(os.path.join("other", name))) == without_comment(link_fixture(fixture)),
              f"{name} differs from {fixture}")
    check(remembered_folder(session) == drive + "other", f"remembered: {remembered_folder(session)!r}")
    check(session.search(CAPTION_RE) == [window], "a box is still open")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


def case_link_failures(session):
    """A send the calculator never answers ends after 5 s with its box; a drop while a send
    waits is refused at once; Cancel transfer ends a waiting send with its box, a waiting
    receive quietly; a calculator that skips a variable and a file with a wrong checksum are
    named with the reason; after each the calculator runs on."""
    copy_fixtures(session, "prog1.85p", "x.85n")
    bad = bytearray(link_fixture("prog1.85p"))
    bad[-1] ^= 0xFF
    session.write("bad.85p", bytes(bad))
    program, window = start_firmware(session)
    folder = windows_path(session.folder)

    def runs_on(label):
        before = read_lcd(session.screenshot(window, label))
        click_key(session, window, KEY_ENTER)
        check(read_lcd(session.screenshot(window, label + "-on")) != before,
              f"the calculator does not run on ({label})")

    # No F1: the calculator never answers.
    choose_in_menu(session, window, "d")
    open_dialog(session, "Send file to calculator", [windows_path(session.path("prog1.85p"))])
    wait_title(session, SENDING_RE)
    started = time.monotonic()
    texts = outcome_box(session, window, "did not answer", timeout=30)
    check(time.monotonic() - started >= 3, "the send ended before the calculator's time was up")
    check("The calculator did not answer within 5 s (is it waiting in its receive mode?); not sent: "
          f"PROG1 ({folder}\\prog1.85p)." in texts, f"the outcome: {texts!r}")
    check("The calculator keeps running." in texts, f"the outcome: {texts!r}")
    wait_title(session, CAPTION_RE)
    runs_on("timed-out")

    # A drop while a send waits; then Cancel transfer.
    drop(session, "prog1.85p")
    wait_title(session, SENDING_RE)
    drop(session, "x.85n")
    texts = outcome_box(session, window, "Another transfer is under way")
    check(f"{folder}\\x.85n is not sent" in texts, f"the refusal: {texts!r}")
    check(re.search(SENDING_RE, title_of(session)), "the waiting send was dropped")
    choose_in_menu(session, window, "l")
    texts = outcome_box(session, window, "cancelled")
    check("The transfer was cancelled." in texts and
          f"Transfer cancelled; not sent: PROG1 ({folder}\\prog1.85p)." in texts, f"the outcome: {texts!r}")
    wait_title(session, CAPTION_RE)

    # A waiting receive cancelled: no box.
    os.makedirs(session.path("received"))
    choose_in_menu(session, window, "e")
    folder_dialog(session, windows_path(session.path("received")))
    wait_title(session, RECEIVING_RE)
    choose_in_menu(session, window, "l")
    wait_title(session, CAPTION_RE)
    time.sleep(1.0)
    check(session.search(CAPTION_RE) == [window], "a box for a receive the calculator never began")
    runs_on("receive-cancelled")

    # The partner in mode 1 skips every variable (F4 once); a wrong checksum.
    click_key(session, window, KEY_F4)
    drop(session, "prog1.85p", "bad.85p")
    wait_title(session, SENDING_RE)
    click_key(session, window, KEY_F1)
    texts = outcome_box(session, window, "skipped")
    for line in ["Nothing was sent to the calculator.", f"{folder}\\bad.85p: ",
                 f"{folder}\\prog1.85p: the calculator skipped PROG1."]:
        check(line in texts, f"the outcome lacks {line!r}: {texts!r}")
    check("checksum" in texts, f"the wrong checksum is not named: {texts!r}")
    runs_on("skipped")
    state = save_and_read(session, program, window, "saved")
    check(state[V_LINK_MODE] == 1 and state[V_LINK_STATUS] == STATUS_SKIP,
          f"the firmware's mode and status: {state[V_LINK_MODE]}, {state[V_LINK_STATUS]}")


SCREENS = {"window": "1025x771", "small_screen": "230x600", "dpi_192": "1600x1200",
           "dpi_changed": "1024x1700", "scale": "1400x1500"}
DPIS = {"dpi_192": 192}

def find_picture(picture, lcd):
    """Whether the 128 x 64 LCD (rows of booleans) shows somewhere in the picture, one pixel an
    LCD pixel, lit white on black."""
    rows = [b"".join(bytes(WHITE if lit else BLACK) for lit in row) for row in lcd]
    stride = 3 * picture.width
    start = picture.data.find(rows[0])
    while start >= 0:
        x, y = (start % stride), start // stride
        if x % 3 == 0 and x + len(rows[0]) <= stride and y + 64 <= picture.height and all(
                picture.data[(y + r) * stride + x:(y + r) * stride + x + len(rows[r])] == rows[r]
                for r in range(64)):
            return True
        start = picture.data.find(rows[0], start + 1)
    return False


def case_states(session):
    """Saved states, rewinding and the resets: Ctrl+Shift+1 saves to slot 1 beside the state
    file (a 32800-byte state file and its side file), ENTER changes the calculator, Ctrl+Alt+1
    brings back the saved picture; Ctrl+R held goes back to before a later key, and the
    calculator goes on when it is let go; Reset calculator... with Yes writes Before-reset.bin
    first and shows the power-on screen, No writes nothing; Restart shows it too."""
    program, window, power_on, saved, slot = start_with_slot_one(session)
    check(os.path.getsize(slot) == STATE_SIZE, "slot 1 is not a state file")
    # The Quick slots submenu shows slot 1's LCD beside its Load entry, white on black.
    choose_in_menu(session, window, "q")
    slot_lcd = lcd_of_memory(session.read("Slot1.bin")[0x7C00:0x8000])
    check(find_picture(session.screenshot("root", "quick-slots"), slot_lcd),
          "the Quick slots submenu does not show slot 1's picture")
    session.xdotool("key", "Escape", "Escape")
    time.sleep(0.5)
    session.xdotool("key", "Return")
    time.sleep(1.0)
    changed = read_lcd(session.screenshot(window, "changed"))
    check(changed != saved, "the second Return did not change the LCD")
    session.xdotool("key", "ctrl+alt+1")
    time.sleep(1.0)
    check(read_lcd(session.screenshot(window, "loaded")) == saved,
          "the loaded slot does not show the saved picture")

    time.sleep(1.0)  # steps of the history with the loaded picture
    session.xdotool("key", "Return")
    time.sleep(1.0)
    later = read_lcd(session.screenshot(window, "later"))
    check(later != saved, "Return after the load did not change the LCD")
    session.xdotool("keydown", "ctrl")
    session.xdotool("keydown", "r")
    time.sleep(1.5)
    session.xdotool("keyup", "r")
    session.xdotool("keyup", "ctrl")
    time.sleep(0.5)
    rewound = read_lcd(session.screenshot(window, "rewound"))
    check(rewound == saved, "Ctrl+R did not go back to the picture before the key")
    session.xdotool("key", "Return")
    time.sleep(1.0)
    check(read_lcd(session.screenshot(window, "after-rewind")) != rewound,
          "the calculator does not go on after the rewind")

    before_reset = session.path("Before-reset.bin")
    choose_in_menu(session, window, "u")
    box = session.wait_window(r"^Abacore 1\.0$", timeout=10, other_than=(window,))
    session.key(box, "y")
    box_gone = lambda: not [w for w in session.search(r"^Abacore 1\.0$") if w != window]
    wait_for("the reset's question to go", box_gone, 10)
    wait_for("the state saved before the reset", lambda: os.path.exists(before_reset), 10)
    time.sleep(1.0)
    check(read_lcd(session.screenshot(window, "reset-saved")) == power_on,
          "the reset does not show the power-on screen")
    stamp = os.path.getmtime(before_reset)
    focus(session, window)
    session.xdotool("key", "Return")
    time.sleep(1.0)
    choose_in_menu(session, window, "u")
    box = session.wait_window(r"^Abacore 1\.0$", timeout=10, other_than=(window,))
    session.key(box, "n")
    wait_for("the reset's question to go", box_gone, 10)
    time.sleep(1.0)
    check(read_lcd(session.screenshot(window, "reset-plain")) == power_on,
          "the plain reset does not show the power-on screen")
    check(os.path.getmtime(before_reset) == stamp, "the plain reset saved the state")

    focus(session, window)
    session.xdotool("key", "Return")
    time.sleep(1.0)
    choose_in_menu(session, window, "h")
    time.sleep(1.0)
    check(read_lcd(session.screenshot(window, "restarted")) == power_on,
          "Restart does not show the power-on screen")
    check(program.poll() is None, "the program ended")


def case_hardware_timing(session):
    """The hardware timer remembered in the registry: the test firmware starts its hardware
    page, whose three pictures flipped at 200 Hz show as the headless runner's shades, LCD
    pixel for LCD pixel (the cursor aside, which blinks); Speed 4x from the system menu shows in
    the title and is remembered; the key-events mode is the default elsewhere."""
    check(session.args.headless, "no headless runner given (--headless)")
    subprocess.run(["wine", "reg", "add", r"HKCU\Software\Abacore", "/v", "Timing", "/t", "REG_SZ",
                    "/d", "hardware", "/f"], env=session.env, check=True, capture_output=True, timeout=30)
    picture = session.path("headless.png")
    subprocess.run([session.args.headless, "--rom", session.args.firmware, "--ram", session.path("headless.bin"),
                    "--timing", "hardware", "--ticks", "40", "--screenshot", picture],
                   check=True, capture_output=True, timeout=60)
    headless = Picture(picture)

    def without_cursor(colour_at):
        return [[None if 40 <= r < 48 and 16 <= c < 24 else colour_at(c, r) for c in range(128)]
                for r in range(64)]

    expected = without_cursor(headless.pixel)
    shutil.copy(session.args.firmware, session.path("abacore-test.rom"))
    program, window = start_running(session, "/rom:abacore-test.rom", "/ram:state.bin")
    x0, y0 = LCD_ORIGIN

    def window_lcd():
        shot = session.screenshot(window, "grey")
        return without_cursor(lambda c, r: shot.pixel(x0 + (3 * c + 1) // 2, y0 + 2 * r))
    wait_for("the headless runner's grey picture in the window", lambda: window_lcd() == expected, 20,
             interval=0.5)
    bands = [headless.pixel(32 * band + 8, 8) for band in range(4)]
    check(bands == [WHITE, (170, 170, 170), (85, 85, 85), BLACK], f"the grey bands: {bands}")

    entries = probe_menu(session)
    texts, subs = menu_texts(entries), menu_texts(entries, True)
    for entry in ["S&peed", "T&iming"]:
        check(entry in texts, f"the system menu lacks {entry!r}: {texts}")
    for entry in ["&Calculator", "&2x", "&4x", "&Unlimited", "&Key events (Abacore 1.0)", "&Hardware timer"]:
        check(entry in subs, f"the system menu's submenus lack {entry!r}: {subs}")
    choose_in_menu(session, window, "p", "4")
    session.wait_window(r"^Abacore 1\.0 - 4x$", timeout=10)
    check(registry_value(session, "Speed") == "4x", "the speed is not remembered")
    choose_in_menu(session, window, "i", "k")  # Key events (Abacore 1.0)
    session.wait_window(CAPTION_RE, timeout=10)
    check(registry_value(session, "Timing") == "keys", "the timing is not remembered")
    prompt = session.close_to_prompt()
    session.key(prompt, "Tab", "space")  # No
    check(session.wait_exit(program) == 0, "exit code after No")


CASES = {
    "hardware_timing": case_hardware_timing,
    "window": case_window,
    "states": case_states,
    "illegal_recovery": case_illegal_recovery,
    "small_screen": case_small_screen,
    "save_yes_no": case_save_yes_no,
    "failed_save": case_failed_save,
    "frozen_save": case_frozen_save,
    "save_over_rom": case_save_over_rom,
    "no_rom": case_no_rom,
    "wrong_version": case_wrong_version,
    "illegal_opcode": case_illegal_opcode,
    "single_copy": case_single_copy,
    "two_starts": case_two_starts,
    "name_too_long": case_name_too_long,
    "end_session": case_end_session,
    "keys": case_keys,
    "key_repeat": case_key_repeat,
    "key_released_outside": case_key_released_outside,
    "key_held_into_prompt": case_key_held_into_prompt,
    "dpi_192": case_dpi_192,
    "dpi_changed": case_dpi_changed,
    "version": case_version,
    "run_script_demo": case_run_script_demo,
    "pc_keys": case_pc_keys,
    "system_menu": case_system_menu,
    "save_screenshot": case_save_screenshot,
    "copy_screen": case_copy_screen,
    "record_gif": case_record_gif,
    "link_send_menu": case_link_send_menu,
    "link_drop": case_link_drop,
    "link_receive": case_link_receive,
    "link_failures": case_link_failures,
    "link_receive_kept": case_link_receive_kept,
    "link_device_names": case_link_device_names,
    "scale": case_scale,
    "open_rom": case_open_rom,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["prepare", "case"])
    parser.add_argument("name", nargs="?")
    parser.add_argument("--work", required=True)
    parser.add_argument("--exe")
    parser.add_argument("--probe")
    parser.add_argument("--firmware")
    parser.add_argument("--headless")
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    args.exe = args.exe and os.path.abspath(args.exe)
    args.probe = args.probe and os.path.abspath(args.probe)
    if args.firmware:
        args.firmware = os.path.abspath(args.firmware)
    if args.action == "prepare":
        prepare(args.work)
        return 0
    check(args.name in CASES, f"unknown case {args.name}")
    session = Session(args, args.name, SCREENS.get(args.name, "1024x768"), DPIS.get(args.name, 96))
    try:
        CASES[args.name](session)
    except Failure as failure:
        log("FAILED:", failure)
        return 1
    finally:
        session.close()
    log("passed:", args.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
