#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs every test:
#   1. the Windows program (cross-compiled) for the end-to-end tests under Wine,
#   2. the native build with all unit, reference, firmware and end-to-end tests,
#   3. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
#   4. the thread-protocol tests built with ThreadSanitizer,
#   5. the fuzz targets under libFuzzer, each for a bounded time (FUZZ_SECONDS, default 20).
# Idempotent; warnings are errors. Build trees: build/, build-windows/, build-asan/, build-tsan/,
# build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

bash tools/install-packages.sh

configure() {  # configure DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$root" -B "$root/$dir" -G Ninja -DABACORE_WERROR=ON "$@" >/dev/null
}

echo "== Windows program"
bash tools/build-windows.sh "$root/build-windows"
exe=$(find "$root/build-windows" -name abacore.exe -print -quit)

echo "== Native build and tests"
configure build -DCMAKE_BUILD_TYPE=Release -DABACORE_WINDOWS_EXE="$exe"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DABACORE_SANITIZE="address;undefined"
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE win32-e2e

echo "== ThreadSanitizer: the thread protocol"
configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DABACORE_SANITIZE=thread
cmake --build build-tsan -j "$jobs"
# ThreadSanitizer cannot map its shadow memory with the kernel's full address randomisation.
setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure -L thread-protocol

echo "== Fuzzing (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)"
bash tools/fuzz.sh "${FUZZ_SECONDS:-20}"
