#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""abacore-headless's debugging from the outside, on the test firmware in deterministic mode:
the trace of the first instructions against the reference trace checked in, breakpoints by
name from pasmo's symbol table (going on, and ending the run with --break-stops), watches,
registers and dumps byte for byte (two runs alike, a dump against the saved state), and bad
input refused with a clear message.

    headless_debugging_test.py RUNNER ROM SYMBOLS REFERENCE_TRACE"""
import os
import subprocess
import sys
import tempfile

runner, rom, symbols, reference = (os.path.abspath(a) for a in sys.argv[1:5])
work = tempfile.mkdtemp(prefix="abacore-debugging-test-")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args, state="state.bin"):
    path = os.path.join(work, state)
    if os.path.exists(path):
        os.remove(path)
    done = subprocess.run([runner, "--rom", rom, "--ram", path, *args], cwd=work,
                          capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def symbol(name):
    """The address pasmo's table gives NAME, as four hexadecimal digits."""
    with open(symbols) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and fields[0] == name and fields[1] == "EQU":
                return "%04X" % int(fields[2].rstrip("Hh"), 16)
    raise SystemExit(f"{name} is not in {symbols}")


def read(name, mode="rb"):
    with open(os.path.join(work, name), mode) as f:
        return f.read()


# The trace of the cold start, against the reference.
code, out, err = run("--ticks", "0", "--symbols", symbols, "--trace", "start.trace",
                     "--trace-limit", "60")
check(code == 0 and out == "running\n", f"trace run: {code} {out!r} {err!r}")
with open(reference) as f:
    expected = f.read()
check(read("start.trace", "r") == expected, "the trace of the first 60 instructions differs from "
      "the reference (diff " + os.path.join(work, "start.trace") + " " + reference + ")")

# --trace-from: the trace begins where the key press of tick 2 wakes the processor: the
# instruction after its HALT, then the interrupt.
keys = ["--event", "press F1 at 2", "--event", "release at 3"]
code, out, err = run("--ticks", "4", "--trace", "late.trace", "--trace-from", "2",
                     "--trace-limit", "5", "--symbols", symbols, *keys)
lines = read("late.trace", "r").splitlines()
check(code == 0 and len(lines) == 5, f"trace from tick 2: {code} {len(lines)} lines {err!r}")
check(len(lines) > 1 and lines[1].startswith("0038 "), f"the interrupt second: {lines[:2]}")

# A breakpoint by name goes on and reports each hit on stderr, the same on every run.
args = ["--ticks", "5", "--symbols", symbols, "--event", "break keyInterrupt", "--event",
        "press F2 at 4", *keys]
first = run(*args)
second = run(*args)
code, out, err = first
check(code == 0 and out == "running\n", f"breakpoint run: {code} {out!r}")
key_interrupt = symbol("keyInterrupt")
check(err.count(f"abacore-headless: breakpoint at {key_interrupt} (keyInterrupt)\n") == 2,
      f"two hits at keyInterrupt: {err!r}")
check(f"PC={key_interrupt}" in err and "PUSH AF" in err,
      f"the hit shows registers and the instruction: {err!r}")
check(first == second, "two runs of the same breakpoint script differ")

# --break-stops ends the run at the first hit: exit code 7, nothing saved.
code, out, err = run(*args, "--break-stops", "--save")
check(code == 7 and out == f"Stopped at PC 0x{key_interrupt}\n", f"--break-stops: {code} {out!r}")
check(err.count("breakpoint at") == 1, f"one hit before the end: {err!r}")
check(not os.path.exists(os.path.join(work, "state.bin")), "--break-stops saved the state")

# A write watch on the LCD memory stops at the instruction after the store.
code, out, err = run("--ticks", "5", "--event", "watch write 0xFC00-0xFFFF", "--break-stops",
                     *keys)
check(code == 7 and "write to FC" in err, f"write watch: {code} {out!r} {err!r}")

# registers and dump at a tick: the same bytes on every run, and the dump is the RAM the
# state file saves at the end.
args = ["--ticks", "4", "--symbols", symbols, *keys, "--event", "registers at 4",
        "--event", "dump LCD_RAM 1024 lcd.bin at 4", "--save"]
code, out, err = run(*args)
lcd = read("lcd.bin")
saved = read("state.bin")
check(code == 0 and out.startswith("registers at tick 4:\n  AF="), f"registers: {code} {out!r}")
check(len(lcd) == 1024 and lcd == saved[0x7C00:0x8000], "the dump is not the saved LCD memory")
code2, out2, err2 = run(*args)
check((code2, out2) == (code, out) and read("lcd.bin") == lcd, "two dumps differ")

# Bad input: one clear message, exit code 64, nothing run.
broken = os.path.join(work, "broken.sym")
with open(broken, "w") as f:
    f.write("good = 1\nthis is not a symbol\nbad = 0x12345\n")
wrap = os.path.join(work, "wrap.bin")
for extra, message in [
    (["--symbols", symbols, "--event", "break nosuch"], 'break nosuch: no symbol "nosuch" is loaded'),
    (["--event", "break 0x10000"], '"0x10000" is not an address from 0 to 0xFFFF'),
    (["--symbols", broken], "line 2: "),
    (["--symbols", broken], "line 3: "),
    (["--event", "watch write 0xFFF0-0x0010"], "wraps past FFFF"),
    (["--event", "dump 0xFFF0 32 " + wrap + " at 1"], "32 bytes from FFF0 wrap past FFFF"),
    (["--event", "break 0x8000 page 2"], "a ROM page belongs to addresses 4000-7FFF only"),
    (["--event", "watch sideways 0x8000"], 'expected "watch read|write ADDR[-ADDR]"'),
    (["--symbols", os.path.join(work, "missing.sym")], "cannot read the symbol file"),
]:
    code, out, err = run("--ticks", "2", *extra)
    check(code == 64 and message in err and out == "", f"{extra}: {code} {out!r} {err!r}")
check(not os.path.exists(wrap), "a refused dump wrote its file")

if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print("headless debugging: ok")
