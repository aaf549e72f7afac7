#!/usr/bin/env python3
"""End-to-end tests of abacore.exe in a real window: Wine on a private Xvfb display, driven by
xdotool, looked at with ImageMagick screenshots and with window_probe.exe (a Windows tool that
reports titles, classes, styles, owners and message texts from the window system).

    e2e.py prepare --work DIR                 prepares the Wine prefix that the cases copy
    e2e.py case NAME --work DIR --exe EXE --probe PROBE [--firmware ROM]

Every case runs in its own copy of the prefix, on its own display, in its own folder
DIR/cases/NAME; its screenshots go to DIR/screenshots/NAME-*.png. Every wait is bounded.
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

CAPTION = "Abacore 1.0"
CAPTION_RE = r"^Abacore 1\.0$"
PROMPT_RE = r"^Abacore$"
STATE_SIZE = 32800
ROM_SIZE = 131072

# Client coordinates of a few keys: (left, top, right, bottom).
KEY_STAT = (50, 252, 92, 271)
KEY_ENTER = (181, 427, 223, 446)
LCD_ORIGIN = (19, 13)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(*parts):
    print(*parts, flush=True)


def wait_for(what, probe, timeout, interval=0.2):
    """Calls probe until it returns a true value; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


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

class Picture:
    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              capture_output=True, text=True, timeout=30).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                   capture_output=True, timeout=30).stdout
        self.path = path

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def expect(self, x, y, colour, what):
        got = self.pixel(x, y)
        check(got == tuple(colour),
              f"{what}: pixel ({x},{y}) is {got}, expected {tuple(colour)} (see {self.path})")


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
    def __init__(self, args, name, screen="1024x768"):
        self.args = args
        self.screen = screen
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

    def start_display(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen + "x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n"):
            check(time.monotonic() < deadline, "Xvfb did not start")
            check(self.xvfb.poll() is None, "Xvfb ended at start")
            try:
                chunk = os.read(read_end, 16)
                if chunk:
                    number += chunk
                    continue
            except BlockingIOError:
                pass
            time.sleep(0.05)
        os.close(read_end)
        self.display = ":" + number.decode().strip()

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

def expect_lcd(picture, lit, what):
    """Checks every pixel of the display area against lit(column, row) of the 128 x 64 LCD:
    each LCD row is two window rows, and the 128 columns spread over 192 with every second
    column repeated (window column dx shows LCD column dx * 2 // 3). Lit is white."""
    x0, y0 = LCD_ORIGIN
    wrong = [(dx, dy) for dy in range(128) for dx in range(192)
             if picture.pixel(x0 + dx, y0 + dy) != (WHITE if lit(dx * 2 // 3, dy // 2) else BLACK)]
    if wrong:
        dx, dy = wrong[0]
        raise Failure(f"{what}: {len(wrong)} display pixels wrong, the first at window "
                      f"({x0 + dx},{y0 + dy}), LCD ({dx * 2 // 3},{dy // 2}) (see {picture.path})")


def edge_colours(system, etched):
    """Colours of the outer top and outer bottom line that DrawEdge draws with BF_RECT."""
    if etched:  # EDGE_ETCHED: sunken outer
        return colour(system["shadow"]), colour(system["highlight"])
    return colour(system["light"]), colour(system["darkshadow"])  # EDGE_RAISED


def expect_edge(picture, system, rect, etched, what):
    left, top, right, bottom = rect
    upper, lower = edge_colours(system, etched)
    middle = (left + right) // 2
    picture.expect(middle, top, upper, f"{what}: top edge")
    picture.expect(left, (top + bottom) // 2, upper, f"{what}: left edge")
    picture.expect(middle, bottom - 1, lower, f"{what}: bottom edge")
    picture.expect(right - 1, (top + bottom) // 2, lower, f"{what}: right edge")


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


# ---- the cases --------------------------------------------------------------------------------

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
    check(int(main["exstyle"], 16) & ~0x100 == 0, f"extended style {main['exstyle']}")
    x, y, width, height = (int(v) for v in main["outer"].split(","))
    check((width, height) == (237, 483), f"outer size {width} x {height}")
    work = [int(v) for v in system["workarea"].split(",")]
    expected_x = max(0, int((work[2] - 237) / 2))
    expected_y = max(0, int((work[3] - 487) / 2))
    check((x, y) == (expected_x, expected_y),
          f"position ({x},{y}), expected ({expected_x},{expected_y}) on work area {work}")
    client = tuple(int(v) for v in main["client"].split(","))
    check(session.window_size(window) == client,
          f"X window {session.window_size(window)} is not the client area {client}")

    picture = session.screenshot(window, "running")
    face = colour(system["face"])
    for point in [(2, 150), (228, 300), (100, 250), (30, 453)]:
        picture.expect(*point, face, "skin face in the 3-D face colour")
    for point in [(10, 196), (45, 208)]:
        picture.expect(*point, (191, 127, 63), "the 2nd key's orange")
    for point in [(10, 226), (45, 238)]:
        picture.expect(*point, (63, 63, 191), "the ALPHA key's blue")
    expect_lcd(picture, lambda c, r: r < 32, "cold start fills rows 0-31")
    for rect in [KEY_STAT, KEY_ENTER, (7, 161, 49, 180)]:
        expect_edge(picture, system, rect, etched=False, what=f"key {rect} at rest")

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
    check(main["outer"] == "0,56,237,483", f"window at {main['outer']}, expected 0,56,237,483")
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
    session.key(prompt, "Return")  # Yes
    check(session.wait_exit(program) == 0, "exit code after Yes")
    saved = session.read("state.bin")
    check(len(saved) == STATE_SIZE, f"saved state has {len(saved)} bytes")
    left = sorted(n for n in os.listdir(session.folder) if n != "prefix")
    check(left == ["fill.rom", "state.bin"], f"files in the case folder after the save: {left}")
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


def case_save_over_rom(session):
    """The ROM image given as the state file: it loads (its first 32800 bytes), but Yes does not
    replace it: the error names it, the calculator runs on, and the file stays byte for byte."""
    rom = rom_image(FILL_ROM)
    session.write("fill.rom", rom)
    program, window = start_running(session, "/rom:fill.rom", "/ram:fill.rom")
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
    check(session.wait_exit(program) == 0, "exit code after the report")
    check(session.read("state.bin") == before, "the state file changed")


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


def read_lcd(picture):
    """The 128 x 64 LCD as the window shows it (one sample per LCD pixel): rows of booleans.
    Every display-area pixel must be black or white."""
    x0, y0 = LCD_ORIGIN
    for y in range(y0, y0 + 128):
        for x in range(x0, x0 + 192):
            check(picture.pixel(x, y) in (WHITE, BLACK),
                  f"display pixel ({x},{y}) is {picture.pixel(x, y)}, neither white nor black")
    return [[picture.pixel(x0 + (3 * c + 1) // 2, y0 + 2 * r) == WHITE for c in range(128)]
            for r in range(64)]


def lcd_of_memory(memory):
    return [[bool(memory[16 * r + c // 8] & (0x80 >> (c % 8))) for c in range(128)]
            for r in range(64)]


def lit_count(lcd):
    return sum(sum(row) for row in lcd)


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


def start_firmware(session, state="state.bin"):
    check(session.args.firmware, "no test firmware given (--firmware)")
    shutil.copy(session.args.firmware, session.path("abacore-test.rom"))
    program, window = start_running(session, "/rom:abacore-test.rom", "/ram:" + state)
    # Power-on: the firmware waits for the ON key of the cold start, then draws its screen.
    lcd = wait_for("the firmware's first screen",
                   lambda: lit_count(read_lcd(session.screenshot(window, "power-on"))), 20)
    return program, window


def click_key(session, window, rect, settle=1.0):
    session.click(window, *centre(rect))
    time.sleep(settle)


def variables(state):
    return {"ints": struct.unpack_from("<H", state, V_INTS)[0], "last": state[V_LAST_KEY],
            "arrows": struct.unpack_from("<H", state, V_ARROWS)[0], "on": state[V_ON_SEEN]}


def save_and_read(session, program, window, label):
    """Answers Yes to the close and returns the saved state; the window's last picture must
    equal the saved display memory (the calculator sleeps on its HALT meanwhile)."""
    shown = session.screenshot(window, label)
    read_lcd(shown)
    prompt = session.close_to_prompt()
    session.key(prompt, "Return")
    check(session.wait_exit(program) == 0, "exit code after Yes")
    state = session.read("state.bin")
    check(len(state) == STATE_SIZE, f"saved state has {len(state)} bytes")
    memory = lcd_of_memory(state[0x7C00:0x8000])
    expect_lcd(shown, lambda c, r: memory[r][c], "the window against the saved display memory")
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


SCREENS = {"window": "1025x771", "small_screen": "230x600"}

CASES = {
    "window": case_window,
    "small_screen": case_small_screen,
    "save_yes_no": case_save_yes_no,
    "failed_save": case_failed_save,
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
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["prepare", "case"])
    parser.add_argument("name", nargs="?")
    parser.add_argument("--work", required=True)
    parser.add_argument("--exe")
    parser.add_argument("--probe")
    parser.add_argument("--firmware")
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    if args.firmware:
        args.firmware = os.path.abspath(args.firmware)
    if args.action == "prepare":
        prepare(args.work)
        return 0
    check(args.name in CASES, f"unknown case {args.name}")
    session = Session(args, args.name, SCREENS.get(args.name, "1024x768"))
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
