// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window thread's reads of the picture and the port-3 latch, and its writes of the held
// key, while another thread plays the processor. Built with ThreadSanitizer this shows the
// accesses free of data races; in any build every byte read is one that was written.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/memory.h"
#include "core/run_loop.h"
#include "hardware/lcd.h"
#include "hardware/machine_files.h"
#include "hardware/ports.h"

TEST(LcdThreads, PaintingWhileTheProcessorWrites) {
    resetCore();
    resetHardware();
    resetMachineFiles();
    portOut(3, 0x0B);
    std::atomic<bool> done{false};
    std::thread processor([&] {
        for (int round = 0; round < 200; ++round) {
            const uint8_t value = round % 2 ? 0xFF : 0x00;
            for (uint32_t i = 0; i < lcdBytes; ++i) writeByte(uint16_t(0xFC00 + i), value);
            portOut(3, round % 3 ? 0x0B : 0x03);
            portIn(1);
            portIn(3);
        }
        done = true;
    });
    uint8_t picture[lcdBytes];
    int frames = 0;
    bool mixedValues = false;
    while (!done || frames == 0) {
        copyLcdPicture(picture);
        lcdEnabled();
        pressedKey.exchange(frames % 57);
        for (uint8_t byte : picture) mixedValues |= byte != 0x00 && byte != 0xFF;
        ++frames;
    }
    processor.join();
    EXPECT_FALSE(mixedValues);
}
