#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""abacore-headless from the outside: its report line and exit code for each kind of run, its
usage errors, byte-identical results in deterministic mode, and pictures that show the display
memory (PNG decoded with zlib, PBM read back, both against the saved state's RAM).

The firmware is a few bytes of Z80 written here: the main loop enables interrupts and halts;
the handler at 0x0038 counts interrupts in the LCD's top-left byte and stores the keypad
reading (IN 1, all rows selected) in the byte below it."""
import os
import stat
import struct
import subprocess
import sys
import tempfile
import zlib

runner = os.path.abspath(sys.argv[1])
work = tempfile.mkdtemp(prefix="abacore-headless-test-")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def rom(main, name):
    image = bytearray(0x20000)
    image[0x328A:0x328E] = b"10.0"
    image[0:len(main)] = bytes(main)
    handler = [0xF5, 0xE5, 0x21, 0x00, 0xFC, 0x34,  # PUSH AF; PUSH HL; LD HL,FC00; INC (HL)
               0x21, 0x10, 0xFC, 0xDB, 0x01, 0x77,  # LD HL,FC10; IN A,(1); LD (HL),A
               0xE1, 0xF1, 0xFB, 0xC9]              # POP HL; POP AF; EI; RET
    image[0x38:0x38 + len(handler)] = bytes(handler)
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(image)
    return path


halting = rom([0x31, 0x00, 0xF0, 0xFB, 0x76, 0x18, 0xFD], "halting.rom")  # LD SP,F000; EI; HALT; JR
illegal = rom([0x31, 0x00, 0xF0, 0xED, 0x00], "illegal.rom")             # ED 00 leaves PC at 5
wrongVersion = os.path.join(work, "version.rom")
with open(halting, "rb") as f, open(wrongVersion, "wb") as g:
    data = bytearray(f.read())
    data[0x328D] = ord("1")
    g.write(data)


def run(*args, timeout=60):
    """Exit code, stdout and stderr; exit code None when the runner did not end in time."""
    try:
        done = subprocess.run([runner, *args], cwd=work, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "", f"did not end within {timeout} s"
    return done.returncode, done.stdout, done.stderr


def state(name):
    with open(os.path.join(work, name), "rb") as f:
        return f.read()


# Report line and exit code.
cases = [
    (["/rom:missing.rom"], 2, "Loading romfile failed.\n"),
    (["/rom:version.rom"], 2, "Wrong ROM version. Version 10.0 needed.\n"),
    (["/rom:illegal.rom", "/ram:none.bin", "--save"], 1, "Illegal Z80 opcode at PC 0x5\n"),
    (["/rom:halting.rom", "/ram:none.bin", "--ticks", "5"], 0, "running\n"),
    (["/rom:halting.rom", "/ram:none.bin", "--event", "stop at 2"], 0, "stopped\n"),
    # Option names in any case, and both options in one argument, as the window program reads them.
    (["/ROM:halting.rom", "/Ram:none.bin", "--ticks", "2"], 0, "running\n"),
    (["/rom:halting.rom/ram:none.bin", "--ticks", "2"], 0, "running\n"),
    (["--rom", halting, "--ram", os.path.join(work, "no", "dir.bin"), "--save", "--ticks", "1"], 3, "running\n"),
]
for args, code, out in cases:
    rc, stdout, stderr = run(*args)
    check((rc, stdout) == (code, out), f"{args}: got {rc} {stdout!r} {stderr!r}")
check(not os.path.exists(os.path.join(work, "none.bin")), "a run without --save or with an illegal opcode wrote the state")

# A file that is not a state file, the ROM itself say, is never replaced by a save; the reason is
# on stderr and the exit code is 3.
own = rom([0x31, 0x00, 0xF0, 0xFB, 0x76, 0x18, 0xFD], "own.rom")  # halting.rom's twin
with open(own, "rb") as f:
    romBytes = f.read()
copy = os.path.join(work, "r.bin")
with open(copy, "wb") as f:
    f.write(romBytes)
for ram in (copy, own):
    rc, stdout, stderr = run("--rom", own, "--ram", ram, "--ticks", "3", "--save")
    check((rc, stdout) == (3, "running\n") and
          f'"{ram}" is not a calculator state file: it has 131072 bytes, a state file 32800. '
          "The calculator starts afresh." in stderr and
          f'cannot save the state file "{ram}": {ram} is not a calculator state file; it was left as it is'
          in stderr, f"--ram {ram} --save: {rc} {stdout!r} {stderr!r}")
    with open(ram, "rb") as f:
        check(f.read() == romBytes, f"--ram {ram} --save changed the file")
check(sorted(n for n in os.listdir(work) if n.startswith(".")) == [], "a save left a file behind")

# A pipe as the ROM or the state file is not read, and the start does not wait for a writer:
# the ROM fails, the state file gives a cold start, and a save to it fails.
pipe = os.path.join(work, "pipe")
os.mkfifo(pipe)
for args, code, out, err in (
        (["--rom", pipe], 2, "Loading romfile failed.\n", ""),
        (["--rom", halting, "--ram", pipe, "--ticks", "2"], 0, "running\n", ""),
        (["--rom", halting, "--ram", pipe, "--ticks", "2", "--save"], 3, "running\n",
         f"{pipe} is not a calculator state file; it was left as it is (it is a device or a pipe)"),
        (["--rom", "/dev/zero", "--ram", "/dev/null"], 2, "Loading romfile failed.\n", "")):
    rc, stdout, stderr = run(*args, timeout=20)
    check((rc, stdout) == (code, out) and err in stderr, f"{args}: {rc} {stdout!r} {stderr!r}")
check(stat.S_ISFIFO(os.lstat(pipe).st_mode), "the pipe is no longer a pipe")

# Usage errors: each bad argument list ends with 64, nothing on stdout, and a message that
# names the fault.
os.makedirs(os.path.join(work, "folder"), exist_ok=True)
tooLong = "x" * 260
usageCases = [
    (["--ticks"], "--ticks needs a value"),
    (["--ticks", "-1"], "--ticks needs a whole number"),
    (["--bogus"], 'unknown option "--bogus"'),
    (["--event", "press NOKEY at 1"], 'unknown key "NOKEY"'),
    (["--event", "press ENTER at 101"], "after the last tick (100)"),
    (["--event", "release"], "with a tick number"),
    (["--event", "jump at 1"], 'unknown event "jump"'),
    (["--screenshot", "x.gif"], "--screenshot needs a file name ending in .png or .pbm"),
    (["--gif", "x.png"], "--gif needs a file name ending in .gif"),
    (["--gif"], "--gif needs a value"),
    (["--script", "missing.txt"], 'cannot read the script "missing.txt"'),
    (["--scale", "9"], "--scale needs a number from 1 to 8"),
    (["stray"], 'unknown option "stray"'),
    # A folder is no script.
    (["--script", "folder"], 'the script "folder" is a folder'),
    # A stray "/" argument is as wrong as a stray word; so is a "/" or blank that would cut a
    # /rom: or /ram: value short.
    (["/bogus"], 'unknown option "/bogus"'),
    (["/romfile.bin"], 'unknown option "/romfile.bin"'),
    (["/rom:halting.rom", "/x"], 'unknown option "/x"'),
    (["/ram:folder/state.bin"], 'unknown option "/state.bin" in "/ram:folder/state.bin"'),
    (["/ram:my state.bin"], "value ends at a blank"),
    # Numbers are plain digits.
    (["--ticks", " +7"], "--ticks needs a whole number"),
    (["--ticks", "+7"], "--ticks needs a whole number"),
    (["--ticks", "7 "], "--ticks needs a whole number"),
    (["--busy-limit", " 5"], "--busy-limit needs a whole number"),
    (["--scale", "+2"], "--scale needs a number"),
    (["--event", "press ENTER at +1"], "with a tick number"),
    # A tick count the counter could not reach, or one above the bound.
    (["--ticks", "4294967295"], "--ticks needs a whole number from 0 to 1000000000"),
    (["--ticks", "1000000001"], "--ticks needs a whole number from 0 to 1000000000"),
    (["--ticks", "99999999999999999999"], "--ticks needs a whole number from 0 to 1000000000"),
    # A /rom: or /ram: value that the window program would skip, or an empty one.
    (["/ram:" + tooLong], "/ram: needs a file name of 1 to 259 characters"),
    (["/ROM:" + tooLong, "/ram:none.bin"], "/rom: needs a file name of 1 to 259 characters"),
    (["/ram:"], "/ram: needs a file name of 1 to 259 characters"),
    # --name=value: a value for an option that takes none, an empty one, an unknown name.
    (["--save=yes"], '--save takes no value ("--save=yes")'),
    (["--version=2"], '--version takes no value'),
    (["--ticks="], "--ticks needs a whole number"),
    (["--rom="], "--rom needs a file name of 1 to 259 characters"),
    (["--bogus=1"], 'unknown option "--bogus=1"'),
    (["--rom", tooLong], "--rom needs a file name of 1 to 259 characters"),
    (["--ram", ""], "--ram needs a file name of 1 to 259 characters"),
    (["/rom:" + tooLong, "--rom", "short.rom"], "/rom: needs a file name of 1 to 259 characters"),
]
for args, message in usageCases:
    rc, stdout, stderr = run(*args)
    shown = [a if len(a) < 40 else a[:20] + "..." for a in args]
    check(rc == 64 and stdout == "" and stderr.startswith("abacore-headless: ") and message in stderr,
          f"usage {shown}: {rc} {stderr!r}")
rc, stdout, _ = run("--help")
check(rc == 0 and "Exit codes" in stdout, "--help")
rc, stdout, stderr = run("--version")
check((rc, stdout, stderr) == (0, "Abacore 1.0\n", ""), f"--version: {rc} {stdout!r} {stderr!r}")
rc, stdout, _ = run("/rom:halting.rom", "--version", "--bogus")
check((rc, stdout) == (0, "Abacore 1.0\n"), f"--version among other options: {rc} {stdout!r}")

# --name=value is --name value: the same run gives the same state, byte for byte; a value
# may hold "=" and blanks.
for name, arguments in (("spaced.bin", ["--ram", "spaced.bin", "--ticks", "12", "--event", "press ENTER at 2",
                                        "--event", "release at 3", "--screenshot", "spaced.pbm"]),
                        ("equals.bin", ["--ram=equals.bin", "--ticks=12", "--event=press ENTER at 2",
                                        "--event=release at 3", "--screenshot=equals.pbm"])):
    rc, stdout, stderr = run("--rom=" + halting, *arguments, "--save")
    check((rc, stdout) == (0, "running\n"), f"{arguments}: {rc} {stdout!r} {stderr!r}")
check(state("spaced.bin") == state("equals.bin") and state("spaced.pbm") == state("equals.pbm"),
      "--name=value and --name value gave different runs")
rc, _, stderr = run("/rom:halting.rom", "/ram:warm.bin", "--ticks=0", "--screenshot=a=b.pbm")
check(rc == 0 and os.path.exists(os.path.join(work, "a=b.pbm")), f"a value holding '=': {rc} {stderr!r}")

# A click on ENTER and a held up arrow, twice: identical state files and pictures. The
# handler runs once for ENTER (tick 1) and on ticks 3 to 29 for the up arrow (4, seven 0s, 4s).
with open(os.path.join(work, "keys.txt"), "w") as f:
    f.write("# a click, then a held arrow\n\npress ENTER at 1\nrelease at 1\nPRESS up arrow at 3\n"
            "screenshot mid.pbm at 10\nrelease at 30\n")
results = []
for attempt in range(2):
    for name in ("warm.bin", "end.png", "end.pbm", "mid.pbm"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    rc, stdout, stderr = run("/rom:halting.rom", "/ram:warm.bin", "--script", "keys.txt", "--ticks", "40",
                             "--save", "--screenshot", "end.png")
    check((rc, stdout) == (0, "running\n"), f"key run: {rc} {stdout!r} {stderr!r}")
    run("/rom:halting.rom", "/ram:warm.bin", "--ticks", "0", "--screenshot", "end.pbm")
    results.append([state(n) for n in ("warm.bin", "end.png", "end.pbm", "mid.pbm")])
check(results[0] == results[1], "two deterministic runs differ")

ram = results[0][0]
check(ram[0x7C00] == 28, f"interrupts counted: {ram[0x7C00]}")
check(ram[0x7C10] == 0xF7, f"last keypad reading: {ram[0x7C10]:#x}")  # code 4: bit 3 low
check(ram[0x7C10 + 0x10] == 0, "nothing else drawn")

# The PNG and the PBM show the display memory: a set bit is white (palette entry 1 in the PNG,
# 0 in PBM). The PNG is compressed: stored blocks would take more than 1 KB.
png = results[0][1]
check(png[:8] == b"\x89PNG\r\n\x1a\n", "PNG signature")
at, idat, header, palette = 8, b"", None, None
while at < len(png):
    size, kind = struct.unpack(">I4s", png[at:at + 8])
    body = png[at + 8:at + 8 + size]
    check(zlib.crc32(kind + body) == struct.unpack(">I", png[at + 8 + size:at + 12 + size])[0], f"CRC of {kind}")
    if kind == b"IHDR":
        header = struct.unpack(">IIBBBBB", body)
    if kind == b"PLTE":
        palette = body
    if kind == b"IDAT":
        idat += body
    at += 12 + size
check(header == (128, 64, 1, 3, 0, 0, 0), f"PNG header {header}")
check(palette == b"\x00\x00\x00\xff\xff\xff", f"PNG palette {palette!r}")
check(len(idat) < 1024, f"PNG data of {len(idat)} bytes is not compressed")
raw = zlib.decompress(idat)
rows = [raw[y * 17 + 1:y * 17 + 17] for y in range(64)]
check(all(raw[y * 17] == 0 for y in range(64)), "PNG row filters")
check(b"".join(rows) == ram[0x7C00:0x8000], "PNG pixels are the display memory")
pbm = results[0][2]
check(pbm[:10] == b"P4\n128 64\n", f"PBM header {pbm[:10]!r}")
check(bytes(255 - b for b in pbm[10:]) == ram[0x7C00:0x8000], "PBM pixels are the inverted display memory")
mid = results[0][3]
check(mid[10] == 255 - 9, f"picture at tick 10 shows 9 interrupts: {255 - mid[10]}")  # ENTER, ticks 3..10

# A warm start resumes from the saved state: the count goes on.
rc, _, _ = run("/rom:halting.rom", "/ram:warm.bin", "--event", "press 2 at 1", "--ticks", "3", "--save")
check(rc == 0 and state("warm.bin")[0x7C00] == 29, f"warm start count {state('warm.bin')[0x7C00]}")

# A screenshot's file name is kept as written, blanks and all.
rc, _, stderr = run("/rom:halting.rom", "/ram:warm.bin", "--ticks", "1", "--event", "screenshot  a  b.pbm  at 1")
check(rc == 0 and os.path.exists(os.path.join(work, "a  b.pbm")) and not os.path.exists(os.path.join(work, "a b.pbm")),
      f"screenshot name with two blanks: {rc} {stderr!r} {sorted(os.listdir(work))}")

# --scale enlarges each pixel.
rc, _, _ = run("/rom:halting.rom", "/ram:warm.bin", "--ticks", "0", "--scale", "3", "--screenshot", "big.pbm")
big = state("big.pbm")
check(big.startswith(b"P4\n384 192\n") and len(big) == 11 + 48 * 192, "scaled PBM size")

# A recording that cannot be written ends with exit code 4 and the reason; the run itself goes
# on to its end (the state is saved) and nothing is left under the name.
rc, stdout, stderr = run("/rom:halting.rom", "/ram:gif.bin", "--ticks", "3", "--save", "--gif", "no/dir/x.gif")
check((rc, stdout) == (4, "running\n") and
      "The recording could not be started in no/dir/x.gif: its folder does not exist." in stderr,
      f"--gif into a missing folder: {rc} {stdout!r} {stderr!r}")
check(os.path.exists(os.path.join(work, "gif.bin")), "the state was not saved after the failed recording")
os.makedirs(os.path.join(work, "taken.gif"))
rc, stdout, stderr = run("/rom:halting.rom", "/ram:gif.bin", "--ticks", "3", "--gif", "taken.gif")
check(rc == 4 and "taken.gif is a folder; it was left as it is." in stderr and
      os.listdir(os.path.join(work, "taken.gif")) == [],
      f"--gif onto a folder: {rc} {stdout!r} {stderr!r}")
rc, stdout, stderr = run("/rom:halting.rom", "/ram:gif.bin", "--ticks", "3", "--gif", "fine.gif", "--scale", "2")
with open(os.path.join(work, "fine.gif"), "rb") as f:
    check(rc == 0 and f.read(10) == b"GIF89a\x00\x01\x80\x00", f"--gif at scale 2: {rc} {stderr!r}")
check(sorted(n for n in os.listdir(work) if n.startswith(".")) == [], "a recording left a file behind")

# A ROM image that cannot be used: the report line on stdout, the reason on stderr as the native
# program words it.
text = os.path.join(work, "notes.txt")
with open(text, "w") as f:
    f.write("hi\n")
for args, reason in (
        (["/rom:missing.rom"], '"missing.rom" does not exist.'),
        (["--rom", "folder"], '"folder" is not a file (it is a folder or a device).'),
        (["--rom", text], f'"{text}" holds 3 bytes; a TI-85 ROM image holds 131072.'),
        (["/rom:version.rom"], '"version.rom" is not a ROM image of version 10.0: at offset 0x328A it reads "10.1"')):
    rc, stdout, stderr = run(*args)
    check(rc == 2 and stdout in ("Loading romfile failed.\n", "Wrong ROM version. Version 10.0 needed.\n") and
          stderr.startswith("abacore-headless: " + reason), f"{args}: {rc} {stdout!r} {stderr!r}")

# A script is a regular file or a named pipe, its lines and its whole bounded: /dev/zero (an
# endless line) is refused at once, so is a line too long, and a pipe is read as a file is.
longLine = os.path.join(work, "long.txt")
with open(longLine, "w") as f:
    f.write("press ENTER at 1\n" + "#" * 5000 + "\n")
for args, message in ((["--script", "/dev/zero"], 'the script "/dev/zero" is a device, not a file'),
                      (["--script", longLine], f"{longLine}:2: a line longer than 4096 characters")):
    rc, stdout, stderr = run(*args, timeout=20)
    check(rc == 64 and message in stderr, f"{args}: {rc} {stderr!r}")
scriptPipe = os.path.join(work, "script-pipe")
os.mkfifo(scriptPipe)
writer = subprocess.Popen(["sh", "-c", f"printf 'press ENTER at 1\\nrelease at 2' > '{scriptPipe}'"])
rc, stdout, stderr = run("/rom:halting.rom", "/ram:pipe.bin", "--script", scriptPipe, "--ticks", "3", timeout=20)
writer.wait(timeout=20)
check((rc, stdout) == (0, "running\n"), f"a script through a pipe: {rc} {stdout!r} {stderr!r}")

# --demo: the built-in test firmware, with a state file of its own.
rc, stdout, stderr = run("--demo", "--ticks", "10", "--save", "--screenshot", "demo.pbm")
check((rc, stdout, stderr) == (0, "running\n", "") and len(state("Demo-stat.bin")) == 32800 and
      not os.path.exists(os.path.join(work, "Ti85stat.bin")), f"--demo: {rc} {stdout!r} {stderr!r}")
firmware = os.path.join(os.path.dirname(runner), "..", "..", "tests", "firmware", "abacore-test.rom")
if os.path.exists(firmware):
    rc, _, _ = run("--rom", firmware, "--ram", "firmware.bin", "--ticks", "10", "--screenshot", "firmware.pbm")
    check(rc == 0 and state("firmware.pbm") == state("demo.pbm"), "--demo is not the test firmware")
rc, stdout, stderr = run("--demo", "--rom", "x.rom")
check(rc == 64 and "--demo runs the built-in test firmware: it takes no ROM image" in stderr,
      f"--demo with --rom: {rc} {stderr!r}")

if failures:
    print(f"{len(failures)} failure(s); files in {work}")
    sys.exit(1)
print("headless runner: ok")
