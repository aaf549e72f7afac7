#!/usr/bin/env bash
# Builds the Windows program when anything changed and starts it under Wine, in the current
# directory, with this script's arguments as its command line:
#   bash tools/run-windows.sh /rom:Ti85rom.bin /ram:Ti85stat.bin
# Uses WINEPREFIX when set (else Wine's default prefix) and ABACORE_BUILD_DIR when set (else
# build-windows/ in the project). Needs an X display (DISPLAY); run it under xvfb-run without one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${ABACORE_BUILD_DIR:-$root/build-windows}

bash "$root/tools/build-windows.sh" "$dir" >&2
exe="$dir/frontend/win32/abacore.exe"
if [ -z "${DISPLAY:-}" ]; then
  echo "run-windows: no X display (DISPLAY is not set); try: xvfb-run -a bash $0 $*" >&2
  exit 1
fi
export WINEDEBUG=${WINEDEBUG:--all}
# A new prefix would otherwise offer to install Mono and Gecko, which the program does not use.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$exe" "$@"
