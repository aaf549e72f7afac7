#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The Debian package as a desktop sees it: lintian finds no error; unpacked into a scratch
root (dpkg -x) its files are exactly where the FHS puts them; the desktop entry, the metainfo
and the MIME definition pass their validators and the manual pages render without a warning;
the desktop entry's Exec, launched as a desktop launches it (gio launch), starts the installed
program's window on a private Xvfb display; and after update-mime-database and
update-desktop-database on a scratch data folder, xdg-mime takes a .85p file (and a file
without an extension that starts with **TI85**) for a calculator file and names Abacore as
the program that opens it.

    debian_package.py PACKAGE.deb CALCULATOR-FILE WORK-FOLDER
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from e2e_support import Failure, check, log, start_xvfb, wait_for  # noqa: E402

APP = "org.abacore.Abacore"
MIME_TYPE = "application/x-ti85-file"
ICON_SIZES = ["16x16", "32x32", "48x48", "64x64", "128x128", "256x256"]
EXPECTED = sorted(
    ["usr/bin/abacore", "usr/bin/abacore-headless", "usr/share/abacore/abacore-test.rom",
     f"usr/share/applications/{APP}.desktop", "usr/share/doc/abacore/changelog.Debian.gz",
     "usr/share/doc/abacore/copyright", "usr/share/man/man1/abacore.1.gz",
     "usr/share/man/man1/abacore-headless.1.gz", f"usr/share/metainfo/{APP}.metainfo.xml",
     f"usr/share/mime/packages/{APP}.xml", f"usr/share/icons/hicolor/scalable/apps/{APP}.svg"]
    + [f"usr/share/icons/hicolor/{size}/apps/{APP}.png" for size in ICON_SIZES])


def run(*command, env=None, timeout=120):
    result = subprocess.run(list(command), env=env, capture_output=True, text=True,
                            timeout=timeout)
    check(result.returncode == 0, f"{' '.join(command)} ended with {result.returncode}:\n"
                                  f"{result.stdout[-1500:]}{result.stderr[-1500:]}")
    return result


def files_under(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, name), root) for name in names]
    return sorted(found)


def check_lintian(package):
    result = subprocess.run(["lintian", "--fail-on", "error", package], capture_output=True,
                            text=True, timeout=300)
    errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
    check(result.returncode == 0 and not errors, "lintian:\n" + result.stdout + result.stderr)
    log(f"lintian: no error ({len(result.stdout.splitlines())} lines of warnings and notes)")


def check_files(root):
    found = files_under(root)
    check(found == EXPECTED, "the package's files are not those expected:\n  missing: "
          f"{sorted(set(EXPECTED) - set(found))}\n  extra: {sorted(set(found) - set(EXPECTED))}")
    for program in ("usr/bin/abacore", "usr/bin/abacore-headless"):
        check(os.access(os.path.join(root, program), os.X_OK), f"{program} is not executable")
    log(f"the {len(found)} files are where the FHS puts them")


def check_validators(root):
    share = os.path.join(root, "usr", "share")
    run("desktop-file-validate", os.path.join(share, "applications", f"{APP}.desktop"))
    run("appstreamcli", "validate", "--no-net", os.path.join(share, "metainfo",
                                                             f"{APP}.metainfo.xml"))
    run("xmllint", "--noout", os.path.join(share, "mime", "packages", f"{APP}.xml"))
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    for page in ("abacore.1.gz", "abacore-headless.1.gz"):
        result = run("man", "--warnings", "-E", "UTF-8", "-l",
                     os.path.join(share, "man", "man1", page), env=env)
        check(not result.stderr.strip(), f"man -l {page} warns:\n{result.stderr}")
        check("SYNOPSIS" in result.stdout or "Usage" in result.stdout,
              f"{page} renders no usage")
    log("desktop-file-validate, appstreamcli, xmllint and man -l pass")


def desktop_exec(root):
    with open(os.path.join(root, "usr", "share", "applications", f"{APP}.desktop")) as entry:
        lines = [line.strip() for line in entry]
    execs = [line[len("Exec="):] for line in lines if line.startswith("Exec=")]
    check(execs == ["abacore %F"], f"the desktop entry's Exec is {execs}")
    return execs[0]


def check_launch(root, work):
    """gio launch runs the entry's Exec as a desktop does, the installed program first on the
    PATH and the installed data (the icons) among the XDG data folders, on a D-Bus session bus
    and with XDG folders of its own; the window carries the theme's icon."""
    desktop_exec(root)
    home = os.path.join(work, "home")
    shutil.rmtree(home, ignore_errors=True)
    for name in ("config", "data", "cache", "runtime"):
        os.makedirs(os.path.join(home, name))
    os.chmod(os.path.join(home, "runtime"), 0o700)
    xvfb, display = start_xvfb("1024x768")
    env = dict(os.environ, DISPLAY=display, GDK_BACKEND="x11", GSK_RENDERER="cairo",
               GTK_A11Y="none", HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
               XDG_DATA_DIRS=os.path.join(root, "usr", "share") + os.pathsep + "/usr/share",
               PATH=os.path.join(root, "usr", "bin") + os.pathsep + os.environ["PATH"])
    env.pop("WAYLAND_DISPLAY", None)
    script = ("gio launch \"$1\" && "
              "for i in $(seq 200); do "
              "  window=$(xdotool search --name '^Abacore 1\\.0$' | head -n 1); "
              "  if [ -n \"$window\" ]; then "
              "    pid=$(xdotool getwindowpid \"$window\"); "
              "    sleep 0.5; icon=$(xprop -id \"$window\" _NET_WM_ICON | head -n 1 | cut -c 1-60); "
              "    exe=$(readlink /proc/$pid/exe); kill \"$pid\"; "
              "    echo \"$icon\"; echo \"$exe\"; exit 0; "
              "  fi; sleep 0.1; "
              "done; exit 1")
    try:
        entry = os.path.join(root, "usr", "share", "applications", f"{APP}.desktop")
        result = subprocess.run(["dbus-run-session", "--", "bash", "-c", script, "launch", entry],
                                env=env, capture_output=True, text=True, timeout=90)
        check(result.returncode == 0,
              f"no Abacore window after gio launch:\n{result.stdout}{result.stderr[-1500:]}")
        lines = result.stdout.strip().splitlines()
        program = lines[-1]
        check(program == os.path.join(root, "usr", "bin", "abacore"),
              f"the window belongs to {program}, not the installed program")
        # GTK sets the window's icon from the theme's org.abacore.Abacore.
        check(any("_NET_WM_ICON(CARDINAL) =" in line for line in lines),
              f"the window has no icon: {lines}")
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=20)
    log("the desktop entry's Exec started the installed program's window, with its icon")


def check_mime(root, calculator_file, work):
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    for folder in ("mime", "applications"):
        shutil.copytree(os.path.join(root, "usr", "share", folder), os.path.join(data, folder))
    run("update-mime-database", os.path.join(data, "mime"))
    run("update-desktop-database", os.path.join(data, "applications"))
    files = os.path.join(work, "files")
    shutil.rmtree(files, ignore_errors=True)
    os.makedirs(files)
    named = os.path.join(files, "prog1.85p")
    unnamed = os.path.join(files, "program-without-extension")
    shutil.copyfile(calculator_file, named)
    shutil.copyfile(calculator_file, unnamed)
    # GNOME's way (gio) reads the shared MIME database, magic included.
    env = dict(os.environ, XDG_DATA_HOME=data, XDG_DATA_DIRS="/usr/share",
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_CURRENT_DESKTOP="GNOME")
    for path in (named, unnamed):
        kind = run("xdg-mime", "query", "filetype", path, env=env).stdout.strip()
        check(kind == MIME_TYPE, f"xdg-mime takes {os.path.basename(path)} for {kind!r}")
    default = run("xdg-mime", "query", "default", MIME_TYPE, env=env).stdout.strip()
    check(default == f"{APP}.desktop", f"xdg-mime names {default!r} for {MIME_TYPE}")
    log(f"xdg-mime: a .85p file is {MIME_TYPE}, opened by {default}")


def main():
    package, calculator_file, work = sys.argv[1:4]
    work = os.path.abspath(work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    check_lintian(package)
    root = os.path.join(work, "root")
    run("dpkg", "-x", package, root)
    check_files(root)
    check_validators(root)
    check_launch(root, work)
    check_mime(root, calculator_file, work)
    print("debian package: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("debian package: FAILED:", failure, file=sys.stderr)
        sys.exit(1)
