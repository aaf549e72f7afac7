#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sets up a Debian 12 machine, builds everything and runs every test:
#   0. the C++ sources in the style of .clang-format (tools/check-format.sh),
#   1. the Windows program (cross-compiled) for the end-to-end tests under Wine,
#   2. the native build with all unit, reference, firmware and end-to-end tests, the web page
#      (emscripten) end to end in Debian's chromium (tests/web), and the programs alone without
#      GoogleTest, libz80ex and pasmo (tools/check-plain-build.sh),
#   2b. the licence headers (reuse lint) and the packages made from those builds
#      (tools/package.sh): the Debian package checked unpacked and on a desktop, the Windows
#      installer under Wine (tests/packages/),
#   3. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer,
#   4. the thread-protocol tests (and nothing else) built with ThreadSanitizer,
#   5. the fuzz targets under libFuzzer, each its committed corpus and then a fixed number of
#      runs from a fixed seed (tools/fuzz.sh), so that the same commit gives the same result.
# Idempotent; warnings are errors. Build trees: build/, build-windows/, build-plain*/,
# build-web/, build-packages/, build-asan/, build-tsan/, build-fuzz/.
set -Eeuo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${ABACORE_JOBS:-$(nproc)}  # ABACORE_JOBS: fewer parallel jobs on a shared machine

bash tools/install-packages.sh

configure() {  # configure DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$root" -B "$root/$dir" -G Ninja -DABACORE_WERROR=ON "$@" >/dev/null
}

# Each stage's result for the last line; a failure names its stage there instead.
stage=""
passed=()
summary() { local line; printf -v line '%s; ' "${passed[@]}"; echo "${line%; }"; }
trap 'echo "test.sh: FAILED in stage \"$stage\" (before it: $(summary))" >&2' ERR

# The terminal shows what went wrong and the totals; the whole output of each build and test
# run is kept in its build folder (build.log, ctest.log). Filtered out: ninja's progress lines,
# ctest's "Start" lines and the lines of tests that passed.
lean() {
  grep -vE '^\[[0-9]+/[0-9]+\] |^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' || true
}

buildTree() {  # buildTree DIR [cmake --build options...]
  local dir=$1; shift
  echo "building $dir/ (its progress in $dir/build.log)"
  cmake --build "$dir" "$@" 2>&1 | tee "$dir/build.log" | lean
}

# runTests DIR COMMAND...: runs the tests (COMMAND is ctest with its options), keeping ctest's
# output in DIR/ctest.log, and notes how many passed.
runTests() {
  local dir=$1; shift
  "$@" --test-dir "$dir" --output-on-failure 2>&1 | tee "$root/$dir/ctest.log" | lean
  local count wine
  count=$(sed -n 's/.* tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$root/$dir/ctest.log")
  wine=$(grep -cE 'Test +#[0-9]+: win32_e2e_.* Passed' "$root/$dir/ctest.log" || true)
  if [ "$wine" -gt 0 ]; then passed+=("$stage $count tests ($wine under Wine)")
  else passed+=("$stage $count tests"); fi
}

stage="formatting"
echo "== Formatting (clang-format 14)"
bash tools/check-format.sh
passed+=("formatting checked")

stage="Windows program"
echo "== Windows program"
mkdir -p build-windows
echo "building build-windows/ (its progress in build-windows/build.log)"
bash tools/build-windows.sh "$root/build-windows" 2>&1 | tee build-windows/build.log | lean
exe=$(find "$root/build-windows" -name abacore.exe -print -quit)
passed+=("abacore.exe built, $(stat -c %s "$exe") bytes")

stage="native"
echo "== Native build and tests"
configure build -DCMAKE_BUILD_TYPE=Release -DABACORE_WINDOWS_EXE="$exe"
buildTree build -j "$jobs"
runTests build ctest -j "$jobs"

stage="web page"
echo "== The web page in Debian's chromium"
mkdir -p build-web
echo "building build-web/ (its progress in build-web/build.log)"
bash tools/build-web.sh "$root/build-web" 2>&1 | tee build-web/build.log | lean
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/web_e2e.mjs build-web/web build/frontend/headless/abacore-headless \
  build/tests/firmware/abacore-test.rom build-web/e2e 2>&1 | tee build-web/e2e.log
passed+=("web page $(grep -c '^ok ' build-web/e2e.log) cases in chromium")

stage="programs alone"
echo "== The programs alone, without the test tools"
bash tools/check-plain-build.sh 2>&1 | lean
passed+=("the programs built without the test tools")

stage="packages"
echo "== Licence headers and packages"
bash tools/add-spdx-headers.sh --check
reuse lint >build/reuse-lint.log 2>&1 || { cat build/reuse-lint.log >&2; false; }
ABACORE_NATIVE_BUILD=build ABACORE_WINDOWS_BUILD=build-windows ABACORE_JOBS=$jobs \
  bash tools/package.sh build-packages | lean
python3 tests/packages/debian_package.py build-packages/abacore_*.deb \
  tests/link/fixtures/prog1.85p build-packages/check-debian
python3 tests/packages/windows_installer.py build-packages/abacore-*-setup.exe \
  build/tests/firmware/abacore-test.rom tests/link/fixtures build-packages/check-windows
passed+=("licence headers, the Debian package and the Windows installer checked")

stage="ASan+UBSan"
echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
configure build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DABACORE_SANITIZE="address;undefined"
buildTree build-asan -j "$jobs"
runTests build-asan ctest -j "$jobs" -LE win32-e2e

stage="TSan"
echo "== ThreadSanitizer: the thread protocol"
configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DABACORE_SANITIZE=thread -DABACORE_BUILD_BENCH=OFF
# Only what it runs: the target thread-protocol builds the tests of that label (tests/CMakeLists.txt).
buildTree build-tsan -j "$jobs" --target thread-protocol
# ThreadSanitizer cannot map its shadow memory with the kernel's full address randomisation.
runTests build-tsan setarch "$(uname -m)" -R ctest -L thread-protocol

stage="fuzzing"
echo "== Fuzzing (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)"
mkdir -p build-fuzz
# Deterministic: the same commit gives the same result (longer random runs: tools/fuzz.sh --long).
bash tools/fuzz.sh 2>&1 | tee build-fuzz/fuzz-run.log | lean
passed+=("fuzzing: $(sed -n 's/^fuzzing: \([0-9]*\) targets ran .*/\1 targets, fixed runs from seed 1/p' build-fuzz/fuzz-run.log)")

trap - ERR
echo "test.sh: all passed: $(summary)"
