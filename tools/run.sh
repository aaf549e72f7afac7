#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the Windows program and starts it under Wine in the
# current directory. Arguments go on to the program's command line:
#   bash tools/run.sh /rom:Ti85rom.bin /ram:Ti85stat.bin
set -euo pipefail
tools=$(cd "$(dirname "$0")" && pwd)
bash "$tools/install-packages.sh"
exec bash "$tools/run-windows.sh" "$@"
