#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The Windows installer under Wine, in a private prefix on a private Xvfb display: it installs
for the user alone (no administrator, nothing outside the user's folders and HKCU), the program
starts from the Start menu's link in its own folder, a calculator file opened through the
association reaches the running copy and starts a new one when none runs (each shown by the
window's title: the file is being sent), and the uninstaller removes what was installed and
leaves the user's own files.

Wine 8 does not read HKCU\Software\Classes into HKEY_CLASSES_ROOT as Windows does, so its
shell finds no per-user association: a file is opened here as Explorer opens it, by the
association's own open command with "%1" replaced, started in the file's folder.

    windows_installer.py SETUP.EXE TEST-ROM FIXTURES-FOLDER WORK-FOLDER
"""

import glob
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support import Failure, check, log, start_xvfb, wait_for  # noqa: E402

PROGID = "Abacore.CalculatorFile"
EXTENSIONS = [".85" + letter for letter in "bcdegiklmnprsv"]
CLASSES = r"HKEY_CURRENT_USER\Software\Classes"
UNINSTALL = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Abacore"


class Wine:
    def __init__(self, work):
        self.prefix = os.path.join(work, "prefix")
        shutil.rmtree(self.prefix, ignore_errors=True)
        self.xvfb, display = start_xvfb("1024x768")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEARCH="win32", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=display)

    def run(self, *command, timeout=120, check_exit=True):
        result = subprocess.run(list(command), env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        if check_exit:
            check(result.returncode == 0,
                  f"{' '.join(command)} ended with {result.returncode}: {result.stderr[-400:]}")
        return result

    def start(self, unix_path):
        """Opens a file as the shell does (start.exe: ShellExecute; here for the link)."""
        subprocess.Popen(["wine", "start", "/unix", unix_path], env=self.env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True)

    def open_with_association(self, extension, unix_path):
        """Opens a file as Explorer does: the open command of the extension's file type, with
        "%1" the file's Windows name (the program and the file, each in its quotes), started
        in the file's folder."""
        classes = self.export(CLASSES)
        progid = classes.get(rf"{CLASSES}\{extension}".lower(), {}).get("@", "").strip('"')
        command = classes.get(rf"{CLASSES}\{progid}\shell\open\command".lower(), {}).get("@")
        check(command, f"{extension} has no open command")
        # .reg data: a string in quotes, its quotes and backslashes escaped.
        command = command[1:-1].replace('\\"', '"').replace("\\\\", "\\")
        parts = re.fullmatch(r'"([^"]+)" "%1"', command)
        check(parts, f"the open command of {progid} is {command!r}")
        windows_name = self.run("winepath", "-w", unix_path).stdout.strip()
        subprocess.Popen(["wine", parts.group(1), windows_name], env=self.env,
                         cwd=os.path.dirname(unix_path), stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, start_new_session=True)

    def windows(self, pattern):
        result = subprocess.run(["xdotool", "search", "--name", pattern], env=self.env,
                                capture_output=True, text=True, timeout=20)
        return result.stdout.split()

    def export(self, key):
        """The key and all below it, as {key path in lower case: {value name: data}}, from one
        `wine reg export` (one Wine start instead of one a key); {} when the key is missing."""
        target = os.path.join(self.prefix, "drive_c", "export.reg")
        if os.path.exists(target):
            os.remove(target)
        result = self.run("wine", "reg", "export", key, r"C:\export.reg", "/y",
                          check_exit=False, timeout=60)
        if result.returncode != 0 or not os.path.exists(target):
            return {}
        with open(target, "rb") as f:
            text = f.read().decode("utf-16")
        tree, values = {}, None
        for line in text.splitlines():
            if line.startswith("[") and line.endswith("]"):
                values = tree.setdefault(line[1:-1].lower(), {})
            elif values is not None and "=" in line:
                name, data = line.split("=", 1)
                values[name.strip('"')] = data
        return tree

    def stop_programs(self):
        self.run("wineserver", "-k", check_exit=False, timeout=60)
        self.run("wineserver", "-w", check_exit=False, timeout=60)

    def close(self):
        self.stop_programs()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=20)


def only(paths, what):
    check(len(paths) == 1, f"{what}: found {paths}")
    return paths[0]


def main():
    setup, rom, fixtures, work = sys.argv[1:5]
    work = os.path.abspath(work)
    os.makedirs(work, exist_ok=True)
    wine = Wine(work)
    try:
        wine.run("wineboot", "-i", timeout=240)
        wine.run("wineserver", "-w", timeout=120)
        drive = os.path.join(wine.prefix, "drive_c")
        before = set(glob.glob(os.path.join(drive, "**"), recursive=True))

        log("installing:", setup)
        wine.run("wine", setup, "/S", timeout=120)
        folder = only(glob.glob(os.path.join(drive, "users", "*", "AppData", "Local", "Programs",
                                             "Abacore")), "the per-user install folder")
        installed = sorted(os.listdir(folder))
        check(installed == ["LICENSE.txt", "README.txt", "abacore.exe", "uninstall.exe"],
              f"the install folder holds {installed}")
        link = only(glob.glob(os.path.join(drive, "users", "*", "AppData", "Roaming", "Microsoft",
                                           "Windows", "Start Menu", "Programs", "Abacore.lnk")),
                    "the Start menu link")
        added = set(glob.glob(os.path.join(drive, "**"), recursive=True)) - before
        outside = [path for path in added if not path.startswith(os.path.join(drive, "users"))]
        check(not outside, f"the installer wrote outside the user's folders: {sorted(outside)}")
        classes = wine.export(CLASSES)
        command = classes.get(rf"{CLASSES}\{PROGID}\shell\open\command".lower(), {}).get("@")
        check(command and "abacore.exe" in command and '%1' in command,
              f"the open command is {command!r}")
        for extension in EXTENSIONS:
            value = classes.get(rf"{CLASSES}\{extension}".lower(), {}).get("@")
            check(value == f'"{PROGID}"', f"{extension} is not opened with Abacore: {value!r}")
        uninstall = wine.export(UNINSTALL).get(UNINSTALL.lower(), {})
        check("UninstallString" in uninstall, "no uninstaller registered")
        check(not wine.export(r"HKEY_LOCAL_MACHINE\Software\Classes\Abacore.CalculatorFile"),
              "the association went into HKLM")
        log("installed per user into", folder)

        # The user's ROM image beside the program, where its Start menu link starts it.
        shutil.copyfile(rom, os.path.join(folder, "Ti85rom.bin"))
        opened = os.path.join(work, "my files")
        shutil.rmtree(opened, ignore_errors=True)
        os.makedirs(opened)
        for name in ("prog1.85p", "x.85n"):
            shutil.copyfile(os.path.join(fixtures, name), os.path.join(opened, name))

        wine.start(link)
        wait_for("the window started from the Start menu",
                 lambda: wine.windows(r"^Abacore 1\.0$"), 60)
        log("started from the Start menu")
        wine.open_with_association(".85p", os.path.join(opened, "prog1.85p"))
        wait_for("the running copy sending prog1.85p",
                 lambda: wine.windows(r"^Abacore 1\.0 - sending PROG1"), 60)
        log("an opened file went to the running copy")

        wine.stop_programs()
        wine.open_with_association(".85n", os.path.join(opened, "x.85n"))
        wait_for("a new copy sending x.85n", lambda: wine.windows(r"^Abacore 1\.0 - sending X"),
                 60)
        log("an opened file started a copy of its own, in the program's folder")
        wine.stop_programs()

        log("uninstalling")
        wine.run("wine", os.path.join(folder, "uninstall.exe"), "/S", timeout=120)
        # The uninstaller runs on as a copy of itself in the temporary folder.
        wait_for("the uninstaller to remove the program",
                 lambda: not os.path.exists(os.path.join(folder, "uninstall.exe")), 60)
        wine.run("wineserver", "-w", timeout=60)
        left = sorted(os.listdir(folder))
        check(left == ["Ti85rom.bin"], f"the folder keeps {left}, not just the user's ROM image")
        check(not os.path.exists(link), "the Start menu link is still there")
        left = [key for key in wine.export(CLASSES)
                if PROGID.lower() in key or key.rsplit("\\", 1)[-1] in EXTENSIONS]
        check(not left, f"still registered: {left}")
        check(not wine.export(UNINSTALL), "the uninstaller is still registered")
        log("uninstalled: the program, its link and its registry keys are gone")
    finally:
        wine.close()
    print("windows installer: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("windows installer: FAILED:", failure, file=sys.stderr)
        sys.exit(1)
