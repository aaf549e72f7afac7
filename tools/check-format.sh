#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks that the C++ sources keep the style of .clang-format: clang-format --dry-run --Werror on
# every .h and .cpp file of the project (the files git tracks; without git, those outside the
# build trees), except generated files and third-party code. Names each file that differs, with
# the number of places and the first one, and fails if any does.
#   bash tools/check-format.sh [FILE...]    the files named, or all
# To give a file the style: clang-format-14 -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

# Version 14 (Debian 12's), since other versions lay the same code out differently.
formatter=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
    formatter=$candidate
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "check-format: needs clang-format 14 (Debian 12's clang-format package; tools/install-packages.sh installs it)" >&2
  exit 2
fi

# Not ours to format: the build trees (which hold every generated source: the embedded files,
# the benchmark's workload), third-party code, and any file that says at its head that it is
# generated ("do not edit").
excluded='^(\./)?(build[^/]*|third_party)/'
if [ $# -gt 0 ]; then
  files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp' | grep -Ev "$excluded" || true)
else
  mapfile -t files < <(find . -path ./.git -prune -o \( -name '*.h' -o -name '*.cpp' \) -print |
                       grep -Ev "$excluded" | sed 's|^\./||' | sort)
fi

checked=0
differing=0
for file in "${files[@]}"; do
  if head -n 3 "$file" | grep -qi 'do not edit'; then continue; fi
  checked=$((checked + 1))
  if ! report=$("$formatter" --dry-run --Werror "$file" 2>&1); then
    differing=$((differing + 1))
    places=$(grep -c ': error: ' <<<"$report" || true)
    first=$(grep -m 1 -o ":[0-9]*:[0-9]*: error: .*" <<<"$report" | cut -d: -f2 || true)
    if [ "$places" -gt 0 ]; then
      echo "$file: $places places differ from .clang-format (the first at line $first)"
    else
      echo "$file: $report"
    fi
  fi
done

if [ "$differing" -ne 0 ]; then
  echo "check-format: $differing of $checked files differ from .clang-format ($formatter -i FILE gives a file the style)"
  exit 1
fi
echo "check-format: $checked files keep .clang-format"
