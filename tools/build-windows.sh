#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Configures and builds the 32-bit Windows program with MinGW-w64.
#   bash tools/build-windows.sh [BUILD_DIR]     (default: build-windows/ in the project)
# Prints the size of abacore.exe and, on its last line, its path. Extra cmake options:
# ABACORE_CMAKE_ARGS; fewer parallel jobs: ABACORE_JOBS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-windows}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

generator=()
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
# shellcheck disable=SC2086
cmake -S "$root" -B "$dir" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DABACORE_WERROR=ON ${ABACORE_CMAKE_ARGS:-} >/dev/null
# The window probe of the end-to-end tests (tests/win32/) too, unless the tests are switched off.
targets=(abacore)
if ! grep -q '^BUILD_TESTING:BOOL=OFF' "$dir/CMakeCache.txt"; then targets+=(window_probe); fi
cmake --build "$dir" --target "${targets[@]}" -j "${ABACORE_JOBS:-$(nproc)}"
exe="$dir/frontend/win32/abacore.exe"
[ -f "$exe" ] || { echo "build-windows: $exe was not built" >&2; exit 1; }
bytes=$(stat -c %s "$exe")
echo "build-windows: abacore.exe is $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1048576 }') MB)"
echo "$exe"
