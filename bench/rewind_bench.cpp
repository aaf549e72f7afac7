// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// abacore-rewind-bench: what the rewind history (frontend/session/rewind_history.h) costs for a
// minute of the calculator, in memory and in time per step, for three kinds of minute: a quiet
// one (a counter and a column of the LCD change each step, as an idle calculator's timeline),
// a busy one (the whole LCD redrawn and 2 KB of variables changed each step, as a game), and
// the worst (all 32 KB of RAM new each step), where the memory bound decides how far back the
// history reaches. A program that prints figures; it judges nothing.
//   abacore-rewind-bench
#include <chrono>
#include <cstdio>

#include "core/run_loop.h"
#include "core/state_image.h"
#include "frontend/session/rewind_history.h"
#include "hardware/ports.h"

namespace {

uint32_t noise = 12345;
uint8_t nextNoise() {
    noise = noise * 1103515245u + 12345u;
    return uint8_t(noise >> 24);
}

enum class Minute { Quiet, Busy, Worst };

void change(Minute minute, uint32_t step) {
    switch (minute) {
    case Minute::Quiet:
        ram[0] = uint8_t(step);
        ram[0x7C00 + 0x300 + step % 16] ^= uint8_t(1 << (step % 8));
        break;
    case Minute::Busy:
        for (uint32_t i = 0; i < 1024; ++i) ram[0x7C00 + i] = nextNoise();
        for (uint32_t i = 0; i < 2048; ++i) ram[0x1000 + (step * 64 + i) % 0x4000] = nextNoise();
        break;
    case Minute::Worst:
        for (uint8_t& byte : ram) byte = nextNoise();
        break;
    }
}

void measure(const char* name, Minute minute) {
    resetCore();
    resetHardware();
    clearRewindHistory();
    for (uint32_t i = 0; i < ramSize; ++i) ram[i] = uint8_t(i * 7);
    const uint32_t steps = rewindStepCapacity + 1;  // a minute: its first moment and 240 more
    auto start = std::chrono::steady_clock::now();
    for (uint32_t step = 0; step < steps; ++step) {
        change(minute, step);
        recordRewindStep();
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint32_t held = rewindStepsHeld();
    std::printf("%-6s %5.2f MB for %5.1f s of history (%u steps), %6.1f us a step\n", name,
                double(rewindMemoryUsed()) / (1 << 20),
                double(held - 1) * rewindStepTicks * 50 / 1000, held, seconds * 1e6 / steps);
}

}  // namespace

int main() {
    enableRewindHistory(true);
    std::printf("rewind history, a step every %u ticks of 50 ms, bound %.0f MB:\n", rewindStepTicks,
                double(rewindMemoryLimit) / (1 << 20));
    measure("quiet", Minute::Quiet);
    measure("busy", Minute::Busy);
    measure("worst", Minute::Worst);
    return 0;
}
