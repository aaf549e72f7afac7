/*
 * Runs the illegal pair ED 00 through the run loop; ram[0] is the byte that PC 0x8000 fetches.
 */
#include <gtest/gtest.h>

#include "core/control_word.h"
#include "core/dispatch.h"
#include "core/memory.h"
#include "core/run_loop.h"

TEST(RunLoop, IllegalOpcodeEndsTheRunWithFive) {
    regs = {};
    controlWord = ControlNone;
    ram[0] = 0xED;
    ram[1] = 0x00;
    regs.pc = 0x8000;
    EXPECT_EQ(runCpu(), ControlIllegalOpcode);
    EXPECT_EQ(regs.pc, 0x8002);
}
