# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""What the end-to-end drivers of both window programs share (tests/win32/e2e.py under Wine,
tests/gtk/e2e.py for the native program): failures and bounded waits, a private Xvfb display,
and screenshots read back through ImageMagick."""

import os
import subprocess
import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(*parts):
    print(*parts, flush=True)


def wait_for(what, probe, timeout, interval=0.1):
    """Calls probe until it returns a true value; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def start_xvfb(screen):
    """Starts Xvfb on a free display of its own choosing (screen: "WxH"); returns the process
    and the display's name (":N"). Fails when it has not started within 20 s."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen + "x24", "-nolisten",
         "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    os.set_blocking(read_end, False)
    while not number.endswith(b"\n"):
        check(time.monotonic() < deadline, "Xvfb did not start")
        check(xvfb.poll() is None, "Xvfb ended at start")
        try:
            chunk = os.read(read_end, 16)
            if chunk:
                number += chunk
                continue
        except BlockingIOError:
            pass
        time.sleep(0.05)
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


class Frozen:
    """The threads of a process but its first (the window thread) and those named in `keep`,
    the emulation thread among them, held by ptrace: each is seized and interrupted alone, so
    that the rest of the process runs on, until thaw()."""

    PTRACE_DETACH, PTRACE_SEIZE, PTRACE_INTERRUPT = 17, 0x4206, 0x4207
    WALL = 0x40000000

    def __init__(self, pid, keep=()):
        import ctypes
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p,
                                     ctypes.c_void_p]
        self.tids = []
        for name in sorted(os.listdir(f"/proc/{pid}/task"), key=int):
            tid = int(name)
            with open(f"/proc/{pid}/task/{name}/comm") as f:
                comm = f.read().strip()
            if tid == pid or comm in keep:
                continue
            check(self.libc.ptrace(self.PTRACE_SEIZE, tid, None, None) == 0,
                  f"ptrace cannot seize thread {tid} ({comm}): errno {ctypes.get_errno()}")
            self.tids.append(tid)
            self.libc.ptrace(self.PTRACE_INTERRUPT, tid, None, None)
            os.waitpid(tid, self.WALL)
        check(self.tids, f"no thread of process {pid} to freeze")

    def thaw(self):
        for tid in self.tids:
            self.libc.ptrace(self.PTRACE_DETACH, tid, None, None)
        self.tids = []


class Picture:
    """A screenshot's pixels as 8-bit RGB."""

    def __init__(self, path, timeout=30):
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              capture_output=True, text=True, timeout=timeout).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                   capture_output=True, timeout=timeout).stdout
        self.path = path

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def expect(self, x, y, colour, what):
        got = self.pixel(x, y)
        check(got == tuple(colour),
              f"{what}: pixel ({x},{y}) is {got}, expected {tuple(colour)} (see {self.path})")
