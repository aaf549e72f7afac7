// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// resetCore against the state the program started with: a snapshot of the core's globals taken
// while this file's statics are set up, before any test has run, compared with what the reset
// leaves after every piece of state has been changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/control_word.h"
#include "core/memory.h"
#include "core/run_loop.h"

namespace {

struct CoreState {
    RegisterBlock registers;
    RegisterBlock registerSlot;
    int32_t control;
    const uint8_t* fetchPointer;
    const uint8_t* fetchLimit;
    uintptr_t fetchOrigin;
    bool ramZero;
    bool romZero;
};

bool allZero(const uint8_t* bytes, size_t n) {
    return std::all_of(bytes, bytes + n, [](uint8_t b) { return b == 0; });
}

CoreState currentState() {
    return {
        regs,        stateImage.registerSlot, controlWord.load(),        fetchPointer, fetchLimit,
        fetchOrigin, allZero(ram, ramSize),   allZero(romImage, romSize)};
}

// The core's globals are all constant-initialised, so they hold their start values here.
const CoreState startState = currentState();

TEST(CoreReset, GivesBackTheStateTheProgramStartedWith) {
    std::memset(&regs, 0x5A, sizeof regs);
    std::memset(ram, 0x77, ramSize);
    std::memset(romImage, 0x66, romSize);
    std::memset(&stateImage.registerSlot, 0x33, sizeof stateImage.registerSlot);
    const PortLatches latches{1, 2, 3, 4, 5, 6};
    stateImage.latches = latches;
    regs.pc = 0x9000;
    ram[0x1000] = 0xCB;  // an illegal opcode at 0x9000: the run loop's flag is set
    ram[0x1001] = 0x30;
    jumpTo(regs.pc);
    stepCpu();
    ASSERT_EQ(controlWord.load(), ControlIllegalOpcode);

    resetCore();
    const CoreState after = currentState();
    EXPECT_EQ(std::memcmp(&after.registers, &startState.registers, sizeof after.registers), 0);
    EXPECT_EQ(std::memcmp(&after.registerSlot, &startState.registerSlot, sizeof after.registerSlot),
              0);
    EXPECT_EQ(after.control, startState.control);
    EXPECT_EQ(after.fetchPointer, startState.fetchPointer);
    EXPECT_EQ(after.fetchLimit, startState.fetchLimit);
    EXPECT_EQ(after.fetchOrigin, startState.fetchOrigin);
    EXPECT_TRUE(startState.ramZero && after.ramZero);
    EXPECT_TRUE(startState.romZero && after.romZero);
    EXPECT_EQ(programCounter(), 0);
    // The latches are the hardware's (resetHardware).
    EXPECT_EQ(std::memcmp(&stateImage.latches, &latches, sizeof latches), 0);
}

}  // namespace
