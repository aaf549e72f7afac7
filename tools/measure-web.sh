#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the web page and prints its two figures: the size of its files, gzip-compressed, and
# the time from the page's load to the demo's picture on the LCD in Debian's chromium.
#   bash tools/measure-web.sh [LOADS]     (default: 7 fresh loads)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$(bash "$root/tools/build-web.sh" | tail -n 1)
(cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node "$root/tests/web/measure.mjs" "$site" "${1:-7}"
