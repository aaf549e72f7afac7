#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the web page and serves it on this computer only, then prints its address.
#   bash tools/run-web.sh [PORT]     (default: 8085)
# The folder it serves (build-web/web/) is the whole page: copy it to any static web host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8085}
bash "$root/tools/install-packages.sh"
site=$(bash "$root/tools/build-web.sh" | tail -n 1)
echo "Abacore in the browser: http://127.0.0.1:$port/  (Ctrl+C ends the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
