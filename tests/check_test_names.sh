#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Every test that ctest lists has a short name of its own words: no parameter printed as bytes
# ("96-byte object <C0-36 ...>", which also changes from build to build) or as a value after
# "#", and at most 100 characters, so that a test run prints lines that fit a terminal.
#   check_test_names.sh CTEST BUILD_DIR
set -u
ctest=${1:?ctest} build=${2:?build folder}
names=$("$ctest" --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "no tests listed in $build"; exit 1; }
bad=$(grep -nE 'object <|GetParam|TypeParam|#|[^A-Za-z0-9_/.-]' <<<"$names")
long=$(awk 'length($0) > 100' <<<"$names")
if [ -n "$bad$long" ]; then
  [ -n "$bad" ] && { echo "names with printed parameters or other characters:"; echo "$bad"; }
  [ -n "$long" ] && { echo "names longer than 100 characters:"; echo "$long"; }
  exit 1
fi
echo "test names: $(wc -l <<<"$names") ok"
