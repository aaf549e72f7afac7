#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds every package of Abacore into one folder:
#   bash tools/package.sh [OUT]                (default: build-packages/ in the project)
# gives, for version V,
#   abacore_V-1_amd64.deb          the Debian package (CPack: programs, desktop files, manuals)
#   abacore-V-windows.zip          the portable Windows program: abacore.exe, README.txt, LICENSE.txt
#   abacore-V-setup.exe            the Windows installer (NSIS; per user, no administrator)
# The programs are built in OUT/native/ and OUT/windows/ without the tests; to package trees
# built already, name them: ABACORE_NATIVE_BUILD=build ABACORE_WINDOWS_BUILD=build-windows.
# Fewer parallel jobs: ABACORE_JOBS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-packages}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=${ABACORE_JOBS:-$(nproc)}
version=$(sed -n 's/^project(Abacore VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }

bash "$root/tools/install-packages.sh"

# The Debian package.
native=${ABACORE_NATIVE_BUILD:-}
if [ -z "$native" ]; then
  native=$out/native
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DABACORE_WERROR=ON \
    -DBUILD_TESTING=OFF -DABACORE_BUILD_BENCH=OFF >/dev/null
fi
native=$(cd "$native" && pwd)
cmake --build "$native" -j "$jobs" >"$out/native-build.log" 2>&1 ||
  { tail -n 30 "$out/native-build.log" >&2; exit 1; }
rm -f "$native"/packages/abacore_*.deb
(cd "$native" && cpack -G DEB >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
rm -f "$out"/abacore_*.deb
cp "$native"/packages/abacore_*.deb "$out/"

# The Windows program, the portable zip and the installer.
windows=${ABACORE_WINDOWS_BUILD:-}
if [ -z "$windows" ]; then
  windows=$out/windows
  ABACORE_CMAKE_ARGS="-DBUILD_TESTING=OFF -DABACORE_BUILD_BENCH=OFF" ABACORE_JOBS=$jobs \
    bash "$root/tools/build-windows.sh" "$windows" >"$out/windows-build.log" 2>&1 ||
    { tail -n 30 "$out/windows-build.log" >&2; exit 1; }
fi
exe=$(cd "$windows" && pwd)/frontend/win32/abacore.exe
[ -f "$exe" ] || { echo "package: $exe is missing" >&2; exit 1; }

# The files of both, with Windows line ends for Notepad.
stage=$out/stage/abacore-$version
rm -rf "$out/stage"
mkdir -p "$stage"
cp "$exe" "$stage/abacore.exe"
sed 's/$/\r/' "$root/packaging/windows/README.txt" >"$stage/README.txt"
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
touch -d "@${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}" "$stage"/*

zip="$out/abacore-$version-windows.zip"
rm -f "$zip"
(cd "$out/stage" && zip -q -X -r "$zip" "abacore-$version")

setup="$out/abacore-$version-setup.exe"
rm -f "$setup"
makensis -V2 -DVERSION="$version" -DFILES="$stage" -DICON="$root/resources/icon.ico" \
  -DOUTFILE="$setup" "$root/packaging/windows/abacore.nsi" >"$out/makensis.log" 2>&1 ||
  { cat "$out/makensis.log" >&2; exit 1; }
rm -rf "$out/stage"

echo "package: the packages of Abacore $version in $out:"
(cd "$out" && ls -l abacore_*.deb "abacore-$version-windows.zip" "abacore-$version-setup.exe" |
  awk '{ printf "  %-34s %9d bytes\n", $9, $5 }')
