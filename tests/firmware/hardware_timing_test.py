#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The test firmware's page 3 in abacore-headless --timing hardware, deterministic: the grey
test's three pictures flipped at every timer interrupt give the shades 6/6, 4/6, 2/6 and 0/6 in
the PNG (decoded here with zlib) at the contrast the firmware sets, contrast 0 and 31 give
their colours, the timer interrupts counted over the firmware's busy loop of 599,997 T-states
are the 20 timer periods it lasts (one more for the phase), the ON key raises its interrupt,
two runs are byte-identical, and a state saved in either timing mode runs on in the other.

Arguments: the runner, the test ROM."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

runner = os.path.abspath(sys.argv[1])
testRom = os.path.abspath(sys.argv[2])
work = tempfile.mkdtemp(prefix="abacore-hardware-timing-")
failures = []

# The firmware's variables (abacore_test.inc), as offsets into the state file's RAM.
V_HW, V_HW_TICKS, V_HW_ON, V_HW_BUSY, V_HW_CONTRAST = 71, 72, 74, 75, 78
PORT2_LATCH = 0x801B


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args, events=()):
    command = [runner, "--rom", testRom, *args]
    for event in events:
        command += ["--event", event]
    done = subprocess.run(command, cwd=work, capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def read(name):
    with open(os.path.join(work, name), "rb") as f:
        return f.read()


def pngPixels(name):
    """The rows of 0xRRGGBB pixels of an 8-bit palette PNG without filters, as ours are."""
    data = read(name)
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert (depth, colour) == (8, 3), "an 8-bit palette picture"
    palette = chunks[b"PLTE"]
    colours = [palette[i] << 16 | palette[i + 1] << 8 | palette[i + 2] for i in range(0, len(palette), 3)]
    raw = zlib.decompress(chunks[b"IDAT"])
    rows = []
    for y in range(height):
        row = raw[y * (width + 1):(y + 1) * (width + 1)]
        assert row[0] == 0
        rows.append([colours[i] for i in row[1:]])
    return rows


def bands(rows):
    """The colour of each of the grey test's four column bands, outside the cursor, or None
    when a band is not one colour."""
    found = []
    for band in range(4):
        seen = {rows[y][x] for y in range(64) for x in range(32 * band, 32 * band + 32)
                if not (40 <= y < 48 and 16 <= x < 24)}
        found.append(seen.pop() if len(seen) == 1 else None)
    return found


def keyTaps(key, count, first):
    """A press and a release of the key on every other tick from `first` on."""
    return [e for i in range(count) for e in (f"press {key} at {first + 2 * i}",
                                              f"release at {first + 2 * i + 1}")]


# The grey test at the firmware's contrast 16: white lit pixels on black, as the runner's
# pictures have them; twice, byte for byte the same.
for attempt in ("a", "b"):
    code, out, err = run("--ram", f"grey-{attempt}.bin", "--timing", "hardware", "--ticks", "40",
                         "--screenshot", f"grey-{attempt}.png", "--gif", f"grey-{attempt}.gif",
                         "--save", events=["press ON at 30", "release at 31"])
    check((code, out) == (0, "running\n"), f"grey run {attempt}: {code} {out!r} {err!r}")
for name in ("grey-{}.bin", "grey-{}.png", "grey-{}.gif"):
    check(read(name.format("a")) == read(name.format("b")), "two runs differ in " + name.format("*"))

rows = pngPixels("grey-a.png")
check(bands(rows) == [0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000], f"grey bands {bands(rows)}")
check(rows[40][16] in (0xFFFFFF, 0x000000), "the cursor is lit or clear")
state = read("grey-a.bin")
check(state[V_HW] == 1, "the firmware runs its hardware page")
ticks = state[V_HW_TICKS] | state[V_HW_TICKS + 1] << 8
# 40 ticks of 300,000 T-states are 400 timer periods; the power-on's ON hold takes a few.
check(390 <= ticks <= 400, f"timer interrupts in 40 ticks: {ticks}")
check(state[V_HW_BUSY] in (20, 21), f"timer interrupts over the busy loop: {state[V_HW_BUSY]}")
check(state[V_HW_ON] == 1, f"ON-key interrupts: {state[V_HW_ON]}")

# Contrast: down to 0 (16 presses and some to spare), then up to 31.
for name, taps, expected in (("low", keyTaps("down", 20, 2), [0x1F1F1F, 0x141414, 0x0A0A0A, 0x000000]),
                             ("high", keyTaps("up", 20, 2), [0xFFFFFF, 0xEAEAEA, 0xD4D4D4, 0xBFBFBF])):
    code, out, err = run("--ram", f"{name}.bin", "--timing", "hardware", "--ticks", "50",
                         "--screenshot", f"{name}.png", "--save", events=taps)
    check(code == 0, f"contrast {name}: {code} {err!r}")
    state = read(f"{name}.bin")
    contrast = 0 if name == "low" else 31
    check((state[V_HW_CONTRAST], state[PORT2_LATCH]) == (contrast, contrast),
          f"contrast {name}: {state[V_HW_CONTRAST]}, port 2 {state[PORT2_LATCH]}")
    check(bands(pngPixels(f"{name}.png")) == expected,
          f"contrast {contrast} bands {[hex(c) for c in bands(pngPixels(name + '.png')) if c is not None]}")

# A tap pressed and released within one tick (before the firmware's next scan) is seen all the
# same: five taps of up raise the contrast from 16 to 21.
code, out, err = run("--ram", "taps.bin", "--timing", "hardware", "--ticks", "14", "--save",
                     events=[e for t in range(2, 12, 2) for e in (f"press up at {t}", f"release at {t}")])
state = read("taps.bin")
check(code == 0 and (state[V_HW_CONTRAST], state[PORT2_LATCH]) == (21, 21),
      f"five taps within a tick: {code} {err!r}, contrast {state[V_HW_CONTRAST]}, port 2 {state[PORT2_LATCH]}")

# A state of one mode runs on in the other: the hardware page's state under key events (its
# busy loop runs on, no interrupt comes), the key-event firmware's under the hardware timer.
code, out, err = run("--ram", "grey-a.bin", "--ticks", "5")
check((code, out) == (0, "running\n"), f"hardware state in key-events mode: {code} {out!r} {err!r}")
code, out, err = run("--ram", "keys.bin", "--ticks", "5", "--save")
check(code == 0 and read("keys.bin")[V_HW] == 0, f"key-events run: {code} {err!r}")
code, out, err = run("--ram", "keys.bin", "--timing", "hardware", "--ticks", "5")
check((code, out) == (0, "running\n"), f"key-events state in hardware mode: {code} {out!r} {err!r}")

# Usage: the values the options take.
for args, message in ((["--timing", "fast"], "--timing needs keys or hardware"),
                      (["--timing", "hardware", "--realtime", "--speed", "3"], "--speed needs 1, 2, 4 or max"),
                      (["--timing", "hardware", "--speed", "2"], "--speed paces the clock"),
                      (["--timing-report"], "--timing-report needs --timing hardware")):
    code, out, err = run("--ram", "usage.bin", *args)
    check(code == 64 and message in err, f"{args}: {code} {err!r}")

if failures:
    print(f"{len(failures)} failed")
    sys.exit(1)
print("all passed")
