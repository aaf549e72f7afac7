#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the fuzz targets of tests/fuzz/ as libFuzzer programs (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz/) and runs each, starting from its committed corpus
# (tests/fuzz/corpus/NAME/), in one of two ways:
#   bash tools/fuzz.sh [NAME...]
#       deterministic, as tools/test.sh runs it: the corpus replayed, then a fixed number of
#       runs from a fixed seed (the table below; FUZZ_RUNS for all), without address
#       randomisation, so that the same commit always gives the same result. What it finds on
#       the way is thrown away.
#   bash tools/fuzz.sh --long [SECONDS] [NAME...]
#       random, SECONDS per target (default 600, or FUZZ_SECONDS): a new seed each time. New
#       inputs that reach new code are kept in build-fuzz/corpus/NAME/ for the next long run.
# An input that breaks a rule or crashes is written to build-fuzz/failures/NAME/ and the script
# fails: once the fault is mended, copy that file into tests/fuzz/corpus/NAME/ (as failed-WHAT),
# so that every build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-fuzz"

long=no
if [ "${1:-}" = "--long" ]; then
  long=yes
  shift
  seconds=${FUZZ_SECONDS:-600}
  if [[ "${1:-}" =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  echo "fuzz.sh: a number of seconds goes with --long (bash tools/fuzz.sh --long $1)" >&2
  exit 64
fi
for name in "$@"; do
  if [ ! -d "$root/tests/fuzz/corpus/$name" ]; then
    echo "fuzz.sh: no fuzz target \"$name\" (the targets: $(ls "$root/tests/fuzz/corpus" | paste -sd " "))" >&2
    exit 64
  fi
done

# The deterministic runs of each target: about ten seconds each here (the targets differ a
# thousandfold in speed: rom_loader writes and loads a 128 KB file per input).
declare -A runs=(
  [command_line]=500000
  [key_script]=500000
  [rom_loader]=5000
  [state_loader]=20000
  [runner_options]=150000
  [calculator_file]=1000000
  [dom_key]=3000000
  [lone_file_argument]=3000000
  [symbol_file]=30000
)

bash tools/install-packages.sh
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DABACORE_WERROR=ON -DABACORE_FUZZ=ON -DABACORE_SANITIZE="address;undefined" >/dev/null
cmake --build "$build" -j "${ABACORE_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in "$root"/tests/fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi

# Without address randomisation a run is the same from one time to the next (the comparisons
# libFuzzer learns from include addresses); where setarch cannot turn it off, it runs as it is.
fixed=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed=(setarch "$(uname -m)" -R); fi

failed=()
for name in "${targets[@]}"; do
  program="$build/tests/fuzz/fuzz_$name"
  failures="$build/failures/$name"
  mkdir -p "$failures"
  # -timeout: an input that runs this long counts as a failure.
  common=(-timeout=60 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$failures/")
  if [ "$long" = yes ]; then
    found="$build/corpus/$name"
    mkdir -p "$found"
    echo "== fuzz_$name: $seconds s, random"
    command=("$program" -max_total_time="$seconds" "${common[@]}" "$found" "$root/tests/fuzz/corpus/$name")
  else
    count=${FUZZ_RUNS:-${runs[$name]:-10000}}
    scratch="$build/scratch-corpus/$name"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    echo "== fuzz_$name: $count runs from seed 1"
    # -reload=0: the corpus folders are not read again on the clock.
    command=("${fixed[@]}" "$program" -seed=1 -runs="$count" -reload=0 "${common[@]}" "$scratch"
             "$root/tests/fuzz/corpus/$name")
  fi
  if ! "${command[@]}" >"$build/fuzz_$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/fuzz_$name.log"
  else
    grep -E '^(#[0-9]+.*DONE|Done [0-9]+ runs)' "$build/fuzz_$name.log" | tail -n 1 || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found failing inputs for: ${failed[*]} (see build-fuzz/failures/)"
  exit 1
fi
if [ "$long" = yes ]; then
  echo "fuzzing: ${#targets[@]} targets ran $seconds s each without a failure"
else
  echo "fuzzing: ${#targets[@]} targets ran their fixed runs from seed 1 without a failure"
fi
