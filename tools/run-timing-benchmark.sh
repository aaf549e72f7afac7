#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The hardware timing mode's figures, printed (no judgement by time): the pacing and the CPU
# time per second of calculator time, at each speed, of abacore-headless --realtime running the
# test firmware's hardware page (a busy loop under the 200 Hz timer, three pictures flipped at
# every interrupt); then the native program's CPU time over the same seconds on a private Xvfb
# display, its LCD repainted at 20 Hz, read from /proc.
#   bash tools/run-timing-benchmark.sh [SECONDS]     (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-bench"
seconds=${1:-10}

bash tools/install-packages.sh
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DABACORE_WERROR=ON >/dev/null
cmake --build "$build" --target abacore-headless abacore test_firmware
rom="$build/tests/firmware/abacore-test.rom"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== abacore-headless --timing hardware --realtime, $seconds s at each speed"
for speed in 1 2 4; do
  "$build/frontend/headless/abacore-headless" --rom "$rom" --ram "$work/state-$speed.bin" \
    --timing hardware --realtime --speed "$speed" --ticks $((seconds * 20)) --timing-report \
    2>&1 >/dev/null | sed "s/^abacore-headless: timing:/${speed}x:/"
done

echo "== abacore (GTK, Xvfb) in the hardware mode at calculator speed, $seconds s"
mkdir -p "$work/config/abacore" "$work/data" "$work/run"
chmod 700 "$work/run"
printf '[timing]\nmode=hardware\nspeed=calculator\n' >"$work/config/abacore/settings.ini"
ticks=$(getconf CLK_TCK)
xvfb-run -a env GDK_BACKEND=x11 GSK_RENDERER=cairo GTK_A11Y=none NO_AT_BRIDGE=1 \
  XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" \
  dbus-run-session -- bash -c '
    "$1" --rom "$2" --ram "$3" & pid=$!
    sleep 2  # start-up: the window, the skin, the power-on
    read -r -a before < "/proc/$pid/stat"
    sleep "$4"
    read -r -a after < "/proc/$pid/stat"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    used=$(( (after[13] + after[14]) - (before[13] + before[14]) ))
    awk -v u="$used" -v t="$5" -v s="$4" \
      "BEGIN { printf \"CPU %.3f s in %d s: %.2f %% of one core\n\", u / t, s, 100 * u / t / s }"
  ' bash "$build/frontend/gtk/abacore" "$rom" "$work/gtk-state.bin" "$seconds" "$ticks"
