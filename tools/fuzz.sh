#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the fuzz targets of tests/fuzz/ as libFuzzer programs (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz/) and runs each for a bounded time, starting from
# its committed corpus (tests/fuzz/corpus/NAME/).
#   bash tools/fuzz.sh [SECONDS] [NAME...]   SECONDS per target (default 20, or FUZZ_SECONDS)
# New inputs that reach new code go to build-fuzz/corpus/NAME/. An input that breaks a rule or
# crashes is written to build-fuzz/failures/NAME/ and the script fails: once the fault is
# mended, copy that file into tests/fuzz/corpus/NAME/, so that every build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-fuzz"
seconds=${1:-${FUZZ_SECONDS:-20}}
if [ $# -gt 0 ]; then shift; fi

bash tools/install-packages.sh
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DABACORE_WERROR=ON -DABACORE_FUZZ=ON -DABACORE_SANITIZE="address;undefined" >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in "$root"/tests/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi

failed=()
for name in "${targets[@]}"; do
  program="$build/tests/fuzz/fuzz_$name"
  found="$build/corpus/$name"
  failures="$build/failures/$name"
  mkdir -p "$found" "$failures"
  echo "== fuzz_$name: $seconds s"
  # -timeout: an input that runs for 10 s counts as a failure; the total time is bounded.
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$failures/" "$found" "$root/tests/fuzz/corpus/$name" \
       >"$build/fuzz_$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/fuzz_$name.log"
  else
    grep -E '^#[0-9]+.*DONE' "$build/fuzz_$name.log" | tail -n 1 || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found failing inputs for: ${failed[*]} (see build-fuzz/failures/)"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets ran $seconds s each without a failure"
