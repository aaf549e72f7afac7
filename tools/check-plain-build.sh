#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the programs alone, as someone without the test tools would:
#   cmake -S . -B DIR -DBUILD_TESTING=OFF -DABACORE_BUILD_BENCH=OFF && cmake --build DIR
# in two trees, with GoogleTest and libz80ex hidden in both and pasmo in the second (a private
# mount namespace: needs root and unshare; without them the trees are built with everything in
# sight, and the script says so):
#   build-plain/         the headless runner and the native program (with its demo)
#   build-plain-nopasmo/ the headless runner only; the configure step says why abacore is not
# Fewer parallel jobs: ABACORE_JOBS.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${ABACORE_JOBS:-$(nproc)}

# hidden PATHS... -- COMMAND...: runs COMMAND where each path (a file or a folder) looks absent.
hidden() {
  local paths=()
  while [ "$1" != "--" ]; do paths+=("$1"); shift; done
  shift
  unshare --mount --propagation private bash -c '
    set -e
    empty=$(mktemp -d)
    while [ "$1" != "--" ]; do
      if [ -d "$1" ]; then mount --bind "$empty" "$1"
      elif [ -e "$1" ]; then mount --bind /dev/null "$1"   # not executable: find_program skips it
      fi
      shift
    done
    shift
    exec "$@"' hidden "${paths[@]}" -- "$@"
}

testTools=(/usr/include/gtest /usr/include/gmock /usr/include/z80ex)
for dir in /usr/lib/*/cmake/GTest /usr/lib/cmake/GTest; do
  [ -e "$dir" ] && testTools+=("$dir")
done
pasmo=$(command -v pasmo || true)

canHide=no
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then canHide=yes; fi
if [ "$canHide" = no ]; then
  echo "check-plain-build: cannot hide the test tools here (needs root and unshare): building with them in sight"
fi

plainBuild() {  # plainBuild DIR HIDDEN-PATHS...
  local dir=$root/$1; shift
  local run=()
  if [ "$canHide" = yes ]; then run=(hidden "$@" --); fi
  rm -rf "$dir"
  "${run[@]}" cmake -S "$root" -B "$dir" -G Ninja -DABACORE_WERROR=ON \
    -DBUILD_TESTING=OFF -DABACORE_BUILD_BENCH=OFF >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; echo "check-plain-build: configuring $dir failed"; exit 1; }
  mv "$dir.configure.log" "$dir/configure.log"
  "${run[@]}" cmake --build "$dir" -j "$jobs" >"$dir/build.log" 2>&1 ||
    { tail -n 40 "$dir/build.log"; echo "check-plain-build: building $dir failed"; exit 1; }
}

expect() {  # expect DIR FILE yes|no
  local present=no
  [ -e "$root/$1/$2" ] && present=yes
  if [ "$present" != "$3" ]; then
    echo "check-plain-build: $1/$2 $([ "$3" = yes ] && echo "was not built" || echo "was built")"; exit 1
  fi
}

plainBuild build-plain "${testTools[@]}"
expect build-plain frontend/headless/abacore-headless yes
if pkg-config --exists gtk4 2>/dev/null; then expect build-plain frontend/gtk/abacore yes; fi
expect build-plain CTestTestfile.cmake no  # no test registered

if [ "$canHide" = yes ] && [ -n "$pasmo" ]; then
  plainBuild build-plain-nopasmo "${testTools[@]}" "$pasmo"
  expect build-plain-nopasmo frontend/headless/abacore-headless yes
  expect build-plain-nopasmo frontend/gtk/abacore no
  if pkg-config --exists gtk4 2>/dev/null &&
     ! grep -q 'pasmo not found: the native program abacore' "$root/build-plain-nopasmo/configure.log"; then
    echo "check-plain-build: without pasmo, the configure step does not say why abacore is not built"; exit 1
  fi
fi
echo "check-plain-build: the programs build without the test tools (hidden: $canHide)"
