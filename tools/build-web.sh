#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the web page with Debian's emscripten into one folder that any static web server can
# serve (the wasm, its script, the page, its style and the skin).
#   bash tools/build-web.sh [BUILD_DIR]     (default: build-web/ in the project)
# Prints the folder on its last line. Fewer parallel jobs: ABACORE_JOBS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-web}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
# emcc's JavaScript optimiser needs acorn, which Debian keeps in /usr/share/nodejs; a node on
# PATH that is not Debian's does not look there.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
command -v emcmake >/dev/null || { echo "build-web: emscripten is missing: run tools/install-packages.sh" >&2; exit 1; }
emcmake cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DABACORE_WERROR=ON \
  -DBUILD_TESTING=OFF -DABACORE_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target web -j "${ABACORE_JOBS:-$(nproc)}"
site="$dir/web"
[ -f "$site/abacore.wasm" ] || { echo "build-web: $site/abacore.wasm was not built" >&2; exit 1; }
echo "$site"
