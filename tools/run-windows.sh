#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sets up what is missing, builds the Windows program when anything changed and starts it under
# Wine, in the current directory, with this script's arguments as its command line:
#   bash tools/run-windows.sh /rom:Ti85rom.bin /ram:Ti85stat.bin
# With no /rom: among the arguments, no Ti85rom.bin in the current directory and no ROM image
# chosen with the program's Open ROM... before (remembered in the prefix's registry), it starts
# our demo firmware instead (tests/firmware, assembled by the native build's target test_firmware),
# in the demo folder: the ROM image is copied there and the state file is demo-state.bin there.
#
# Environment:
#   ABACORE_BUILD_DIR         the Windows build (default build-windows/ in the project)
#   ABACORE_NATIVE_BUILD_DIR  the native build that assembles the demo (default build/)
#   ABACORE_DEMO_DIR          the demo folder (default demo/ in the Windows build)
#   WINEPREFIX                the Wine prefix to use; without it the script keeps a 32-bit
#                             prefix of its own in the Windows build (wine-prefix/), so that
#                             ~/.wine is left alone
# Needs an X display (DISPLAY). Under xvfb-run the window is drawn on an invisible screen;
# without a display, use the headless runner (build/frontend/headless/abacore-headless).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${ABACORE_BUILD_DIR:-$root/build-windows}
native=${ABACORE_NATIVE_BUILD_DIR:-$root/build}
say() { echo "run-windows: $*" >&2; }

if [ -z "${DISPLAY:-}" ]; then
  say "no X display (DISPLAY is not set), so the program's window cannot open."
  say "xvfb-run shows no window: the program would run there on a screen that nobody sees."
  say "Without a display, run the calculator with the headless runner instead:"
  say "  bash tools/test.sh  (or cmake -S . -B build && cmake --build build), then"
  say "  build/frontend/headless/abacore-headless --help"
  exit 1
fi
case "${XAUTHORITY:-}" in
  */xvfb-run.*)
    say "running under xvfb-run: the window opens on an invisible screen, and nobody sees it;" \
        "for a calculator without a window use build/frontend/headless/abacore-headless." ;;
esac

bash "$root/tools/install-packages.sh"

# Builds quietly; the log is shown when the build fails.
build() {  # build WHAT LOG COMMAND...
  local what=$1 log=$2; shift 2
  say "building $what ..."
  mkdir -p "$(dirname "$log")"
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    say "building $what failed; the whole log is $log"
    exit 1
  fi
}

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
build "the Windows program in $dir" "$dir/run-windows-build.log" \
  bash "$root/tools/build-windows.sh" "$dir"
exe="$dir/frontend/win32/abacore.exe"

# The program reads /rom: and /ram: in any case, also several options in one argument.
namesRom=false
for argument in "$@"; do
  shopt -s nocasematch
  if [[ $argument == */rom:* ]]; then namesRom=true; fi
  shopt -u nocasematch
done
arguments=("$@")
if [ -n "${WINEPREFIX:-}" ]; then
  say "Wine prefix: $WINEPREFIX (from WINEPREFIX)"
else
  export WINEPREFIX="$dir/wine-prefix"
  export WINEARCH=win32
  say "Wine prefix: $WINEPREFIX (the run command's own; set WINEPREFIX to use another)"
fi
# Wine finds Ti85rom.bin in any case, as Windows would.
hasDefaultRom() { [ -n "$(find . -maxdepth 1 -iname Ti85rom.bin -print -quit 2>/dev/null)" ]; }
# The ROM image last chosen with Open ROM..., which the program takes when no /rom: is given
# (HKCU\Software\Abacore, RomFile, in the prefix's user.reg).
hasRememberedRom() {
  [ -f "$WINEPREFIX/user.reg" ] &&
    sed -n '/^\[Software\\\\Abacore\]/,/^\[/p' "$WINEPREFIX/user.reg" | grep -q '^"RomFile"='
}
if ! $namesRom && ! hasDefaultRom && hasRememberedRom; then
  say "no ROM named (/rom:) and no Ti85rom.bin in $(pwd): the program takes the ROM image"
  say "chosen last with Open ROM... (reg delete HKCU\\Software\\Abacore /v RomFile forgets it)"
elif ! $namesRom && ! hasDefaultRom; then
  demo=${ABACORE_DEMO_DIR:-$dir/demo}
  mkdir -p "$demo"
  demo=$(cd "$demo" && pwd)
  if [ ! -f "$native/CMakeCache.txt" ]; then
    generator=()
    if command -v ninja >/dev/null; then generator=(-G Ninja); fi
    build "the native build in $native (configuring it)" "$native/run-windows-configure.log" \
      cmake -S "$root" -B "$native" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
  fi
  build "the demo firmware (target test_firmware)" "$native/run-windows-firmware.log" \
    cmake --build "$native" --target test_firmware
  cp "$native/tests/firmware/abacore-test.rom" "$demo/abacore-test.rom"
  say "no ROM named (/rom:) and no Ti85rom.bin in $(pwd):"
  say "starting the demo firmware (tests/firmware) instead, in $demo"
  say "  ROM image  $demo/abacore-test.rom"
  say "  state file $demo/demo-state.bin"
  if [ $# -gt 0 ]; then say "  (the file names among your arguments are read in that folder too)"; fi
  say "Click its keys: it shows the code of the last key (KEY) and counts the interrupts."
  say "For the calculator's own firmware, put your ROM image of version 10.0 here as"
  say "Ti85rom.bin, or name it with /rom:."
  cd "$demo"
  arguments=(/rom:abacore-test.rom /ram:demo-state.bin "$@")
fi

export WINEDEBUG=${WINEDEBUG:--all}
# A new prefix would otherwise offer to install Mono and Gecko, which the program does not use.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "preparing the Wine prefix (once; it takes some seconds) ..."
  wineboot -i >/dev/null 2>&1 || true
fi
say "starting $exe ${arguments[*]}"
exec wine "$exe" "${arguments[@]}"
