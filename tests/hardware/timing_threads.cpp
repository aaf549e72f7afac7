// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The hardware timing mode with two threads: the processor runs a program that flips the LCD's
// page (port 0), the contrast (port 2) and the interrupts (port 3) from its timer handler and
// reads the keypad, while the window thread holds and releases keys and the ON key and takes
// pictures, the contrast and the LCD's address, then stops the run. Built with ThreadSanitizer
// this shows those accesses free of data races.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/control_word.h"
#include "core/memory.h"
#include "core/run_loop.h"
#include "core/timed_run_loop.h"
#include "hardware/lcd.h"
#include "hardware/ports.h"
#include "hardware/timing.h"

TEST(TimingThreads, TheWindowThreadHoldsKeysAndPaintsWhileTheTimerRuns) {
    resetCore();
    resetHardware();
    setTimingMode(TimingMode::Hardware);
    // 0x0000: IM 1; SP; timer and ON let through; EI; loop: IN A,(1); IN A,(3); JR loop.
    const uint8_t program[] = {0xED, 0x56, 0x31, 0x00, 0xF0, 0x3E, 0x0F, 0xD3,
                               0x03, 0xFB, 0xDB, 0x01, 0xDB, 0x03, 0x18, 0xFA};
    // 0x0038: the LCD page and the contrast follow a count in B; acknowledge both; EI; RET.
    const uint8_t handler[] = {0x04, 0x78, 0xD3, 0x00, 0xD3, 0x02, 0x3E, 0x0A,
                               0xD3, 0x03, 0x3E, 0x0F, 0xD3, 0x03, 0xFB, 0xC9};
    std::copy(std::begin(program), std::end(program), romImage);
    std::copy(std::begin(handler), std::end(handler), romImage + 0x38);
    regs.pc = 0;
    // The window thread goes on until the processor has run a number of periods.
    static std::atomic<unsigned> periods{0};
    periods = 0;
    onTimerPeriod = [] { periods.fetch_add(1, std::memory_order_relaxed); };
    std::atomic<int32_t> result{-1};
    std::thread processor([&] {
        int32_t r = 0;
        while (r == 0) r = runMachineFor(tickTStates);
        result = r;
    });
    uint8_t picture[lcdBytes];
    unsigned frames = 0, contrastSum = 0;
    for (; frames < 2000 || periods.load(std::memory_order_relaxed) < 100; ++frames) {
        setKeyHeld(int32_t(frames % 57), frames % 2 == 0);
        setOnKeyHeld(frames % 5 == 0);
        copyLcdPicture(picture);
        contrastSum += lcdContrast() + lcdBaseAddress() % 7;
    }
    controlWord.exchange(ControlStop);
    processor.join();
    EXPECT_EQ(result.load(), ControlStop);
    EXPECT_GT(tStates, 0u);
    EXPECT_LE(contrastSum, frames * (31u + 6u));
    onTimerPeriod = nullptr;
    resetHardware();
}
