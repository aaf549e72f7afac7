#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds abacore-bench (Release, in build-bench/) and runs it: the core and libz80ex side by
# side, then the core alone under callgrind for its host instructions per Z80 instruction.
#   bash tools/run-benchmark.sh            both figures
#   bash tools/run-benchmark.sh --quick    the side-by-side run only
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-bench"

bash tools/install-packages.sh
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DABACORE_WERROR=ON >/dev/null
cmake --build "$build" --target abacore-bench
bench="$build/bench/abacore-bench"

echo "== The core and z80ex on the same workload"
"$bench" --runs 7

if [ "${1:-}" = "--quick" ]; then exit 0; fi

echo "== Host instructions per Z80 instruction (callgrind, the core's run loop only)"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
report=$(valgrind --tool=callgrind --toggle-collect='runCpu*' --callgrind-out-file="$out" \
         "$bench" --core abacore --instructions 2000000 --runs 1 2>&1)
echo "$report" | grep -E '^workload:'
count=$(echo "$report" | sed -n 's/.* \([0-9]*\) Z80 instructions per run/\1/p')
host=$(echo "$report" | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
echo "host instructions in runCpu: $host"
awk -v h="$host" -v n="$count" 'BEGIN { printf "host instructions per Z80 instruction: %.1f\n", h / n }'
echo "== Where they go (callgrind_annotate, top entries)"
callgrind_annotate "$out" 2>/dev/null | sed -n '/file:function/,$p' | sed -n '2,22p'
