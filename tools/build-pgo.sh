#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A release build of the programs with GCC's profile-guided optimisation, trained on the
# benchmark's workload (bench/workload.asm) through each of the core's run loops:
#   bash tools/build-pgo.sh [BUILD_DIR]     (default build-pgo/)
# The folder is built twice: once recording the profile, once from it. Measured on the
# development machine the profile paid no more than the noise over the plain -O3 build, so the
# ordinary builds do without it; a package build may use this one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-$root/build-pgo}
profile="$build/profile"

bash tools/install-packages.sh
rm -rf "$profile"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DABACORE_BUILD_BENCH=ON -DABACORE_WERROR=ON -DABACORE_PROFILE=generate \
  -DABACORE_PROFILE_DIR="$profile" >/dev/null
cmake --build "$build" --target abacore-bench
for loop in run count timed; do
  "$build/bench/abacore-bench" --core abacore --loop "$loop" --runs 1 --instructions 50000000
done
cmake -S "$root" -B "$build" -DABACORE_PROFILE=use >/dev/null
cmake --build "$build"
echo "build-pgo: the programs in $build, built from the profile in $profile"
