#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sets up a Debian 12 machine, builds the native program (build/ in the project) and starts it.
# The arguments go on to the program:
#   bash tools/run.sh [--rom FILE] [--ram FILE] [--scale N] [--demo]
# When no ROM image is named and none is found in the default place ($XDG_DATA_HOME/abacore/
# Ti85rom.bin, or the one last opened from the menu), it starts the demo, Abacore's own test
# firmware, and says so and how to use it; when a copy runs already, the arguments go to it as
# they are. The Windows program under Wine: tools/run-windows.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build

bash "$root/tools/install-packages.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { [ -f "$dir/CMakeCache.txt" ] || cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release; } >"$log" 2>&1 ||
   ! cmake --build "$dir" --target abacore >>"$log" 2>&1; then
  cat "$log" >&2
  echo "run: the build failed" >&2
  exit 1
fi

# A copy that runs already (on this session bus) takes the arguments as they are: it has its
# calculator, and a --demo added here would only be refused there.
running=no
if command -v gdbus >/dev/null &&
   gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
     --method org.freedesktop.DBus.NameHasOwner org.abacore.Abacore 2>/dev/null | grep -q true; then
  running=yes
fi

named=no
for argument in "$@"; do
  case "$argument" in
    --rom | --rom=* | --demo | --help | -h | --version | [/][rR][oO][mM]:*) named=yes ;;
  esac
done
if [ "$named" = no ] && [ "$running" = no ]; then
  data=${XDG_DATA_HOME:-$HOME/.local/share}/abacore
  settings=${XDG_CONFIG_HOME:-$HOME/.config}/abacore/settings.ini
  last=""
  if [ -f "$settings" ]; then last=$(sed -n 's/^last-rom=//p' "$settings" | tail -n 1); fi
  if [ ! -f "$data/Ti85rom.bin" ] && { [ -z "$last" ] || [ ! -f "$last" ]; }; then
    echo "run: no ROM image found at $data/Ti85rom.bin: starting the demo (Abacore's own test firmware)." >&2
    echo "run: click its keys (or type on the PC keyboard): it shows the code of the last key (KEY) and counts the interrupts (INT); EXIT switches its LCD off, ON back on." >&2
    echo "run: put your TI-85 ROM image of version 10.0 there, name it with --rom FILE, or choose it with Open ROM... in the menu." >&2
    set -- --demo "$@"
  fi
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); without one, use build/frontend/headless/abacore-headless" >&2
  exit 1
fi
exec "$dir/frontend/gtk/abacore" "$@"
